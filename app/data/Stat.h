#pragma once

#include <cstdint>
#include <string>

namespace guide {

// One viewing of a POI or category: a row of the local table "Stat". Times are whole
// seconds since 1970-01-01 00:00:00 UTC; End and ViewTime are 0 while the viewing is open.
struct Stat {
    int Id = 0;
    std::string Module;
    int ViewedId = 0;
    std::int64_t Start = 0;
    std::int64_t End = 0;
    std::int64_t ViewTime = 0;
    int QR = 0;
    int Number = 0;
    int Beacon = 0;
    int ProjectId = 0;
    int ProjectVersionCode = 0;
    int Uploaded = 0;
    std::string DeviceId;

    // "[Stat: Id=.., Module=.., ViewedId=.., Start=.., End=.., ViewTime=.., QR=.., Number=.., Beacon=..]"
    std::string ToString() const;
    // The upload line: Module,ViewedId,Start,End,ViewTime,QR,Number,Beacon,ProjectId,ProjectVersionCode.
    std::string GetPushData() const;
};

} // namespace guide
