/*
 * Gives a viewing row two text forms: a labelled one, and a bare comma-separated line whose fields
 * are told apart by position alone.
 */
#include "app/data/Stat.h"

namespace guide {

std::string Stat::ToString() const {
    return "[Stat: Id=" + std::to_string(Id) + ", Module=" + Module +
           ", ViewedId=" + std::to_string(ViewedId) + ", Start=" + std::to_string(Start) +
           ", End=" + std::to_string(End) + ", ViewTime=" + std::to_string(ViewTime) +
           ", QR=" + std::to_string(QR) + ", Number=" + std::to_string(Number) +
           ", Beacon=" + std::to_string(Beacon) + "]";
}

std::string Stat::GetPushData() const {
    // The order is the format. POI 12 viewed from 100 to 160 with Number 7 in project 1, version
    // 3, gives "POI,12,100,160,60,0,7,0,1,3".
    return Module + "," + std::to_string(ViewedId) + "," + std::to_string(Start) + "," + std::to_string(End) +
           "," + std::to_string(ViewTime) + "," + std::to_string(QR) + "," + std::to_string(Number) + "," +
           std::to_string(Beacon) + "," + std::to_string(ProjectId) + "," +
           std::to_string(ProjectVersionCode);
}

} // namespace guide
