#include "app/net/StatPusher.h"

#include "app/net/LoginToken.h"
#include "app/settings/AppSettings.h"
#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"
#include "platform/core/Hash.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/net/Network.h"
#include "platform/net/RequestWait.h"

#include <algorithm>
#include <set>

namespace guide {

using platform::Log;

namespace {

bool ConsentGiven() {
    return platform::Platform::Current().Prefs().GetInt("StatCollectEnabled", 0) != 0;
}

bool Online() {
    return platform::Network::HasCurrent() && platform::Network::Current().IsOnline();
}

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

void LogFailure(const std::exception& e) {
    platform::Log::Error(platform::FailureLine("StatPusher error: ", e));
}

// The highest row id of the batch that the server has not confirmed yet; 0 when there is none.
constexpr const char* PendingBatchKey = "StatBatchLastRow";

// The same rows of the same device give the same id, so a batch sent again is known to the server.
// The start times tell the rows apart from those of a local database made anew with the same ids.
std::string BatchId(const std::string& device, const std::vector<Stat>& rows) {
    std::string identity = device;
    for (const Stat& row : rows) {
        identity += "|" + std::to_string(row.Id) + ":" + std::to_string(row.Start) + ":" + row.Module + ":" +
                    std::to_string(row.ViewedId);
    }
    return platform::Md5Hex(identity);
}

} // namespace

void StatPusher::Run(platform::SequenceHost& mbh) {
    if (!ConsentGiven()) {
        return;
    }
    try {
        DB = std::make_shared<Database>("chronalis.db");
        if (!DB->IsConnected()) {
            throw platform::Failure("Database connection failed!");
        }
        if (!Online()) {
            throw platform::Failure("No internet!");
        }
        if (!DB->GetUnsentStats().empty()) {
            mbh.Start(StatUploader(DB));
        }
    } catch (const std::exception& e) {
        LogFailure(e);
    }
}

platform::Sequence StatPusher::StatUploader(std::shared_ptr<Database> database) {
    if (!ConsentGiven()) {
        co_return;
    }
    if (!Online()) {
        Log::Warning("StatPusher stopped: no internet!");
        co_return;
    }
    if (!database || !database->IsConnected()) {
        Log::Warning("StatPusher stopped: db connection data is not valid!");
        co_return;
    }
    std::shared_ptr<platform::WebRequest> request;
    // The rows this upload settles: the lines sent, and the rows without a viewed item, which
    // are never sent. Only these are marked, so rows written meanwhile go with the next upload.
    std::set<int> settled;
    auto& prefs = platform::Platform::Current().Prefs();
    try {
        std::string lines;
        std::string deviceId;
        std::optional<ProjectData> project;
        std::set<int> inactive;
        std::vector<Stat> sent;
        for (const Stat& row : database->GetUnsentStats()) {
            if (row.ViewedId == 0) {
                settled.insert(row.Id);
                continue;
            }
            auto rowProject = database->FindProject(row.ProjectId);
            if (!rowProject) {
                inactive.insert(row.ProjectId);
                continue;
            }
            // The first row stays in the batch in any case, so its project is the batch's.
            if (!project) {
                project = rowProject;
            }
            sent.push_back(row);
        }
        // A batch that the server has not confirmed goes again, alone and unchanged; the rows
        // written since wait for the next upload.
        const std::int64_t pending = prefs.GetInt64(PendingBatchKey, 0);
        if (pending > 0 &&
            std::any_of(sent.begin(), sent.end(), [&](const Stat& r) { return r.Id <= pending; })) {
            std::erase_if(sent, [&](const Stat& r) { return r.Id > pending; });
        }
        const int last = sent.empty() ? 0 : sent.back().Id;
        for (const Stat& row : sent) {
            if (deviceId.empty()) {
                deviceId = row.DeviceId;
            }
            lines += (lines.empty() ? "" : "|") + row.GetPushData();
            settled.insert(row.Id);
        }
        for (int id : inactive) {
            Log::Warning("StatPusher: the rows of project #" + std::to_string(id) +
                         ", which is not an active project, stay unsent");
        }
        if (!project) {
            Log::Error("StatPusher error: can not get any project to send the statistics.");
            co_return;
        }
        const bool android = platform::Platform::Current().Device().Kind == platform::PlatformKind::Android;
        const std::string device = deviceId + (android ? "A" : "I");
        prefs.SetInt(PendingBatchKey, last);
        prefs.Save();
        request =
            platform::Network::Current().PostForm(AppSettings::Instance().ServerUrl + "/api/savestat",
                                                  {{"s", lines}, {"d", device}, {"b", BatchId(device, sent)}},
                                                  {{"cache-control", "no-cache"},
                                                   {"Content-type", "application/x-www-form-urlencoded"},
                                                   {"LoginToken", LoginToken(*project)}},
                                                  TimeLimitSeconds);
    } catch (const std::exception& e) {
        LogFailure(e);
        co_return;
    }

    co_await platform::UntilDone(request);

    try {
        if (request->HasError()) {
            Log::Error("StatPusher WWW error! Code:" + std::to_string(request->StatusCode()) +
                       ", Network error: " + TrueFalse(request->IsNetworkError()) + ", HTTP error: " +
                       TrueFalse(request->IsHttpError()) + ", Message: " + request->Error());
        } else if (request->Text() == "OK") {
            // Read again, so that a viewing closed meanwhile keeps its end.
            for (Stat row : database->GetUnsentStats()) {
                if (settled.contains(row.Id)) {
                    row.Uploaded = 1;
                    database->UpdateStat(row);
                }
            }
            prefs.SetInt(PendingBatchKey, 0);
            prefs.Save();
        } else {
            Log::Error("StatPusher WWW error: " + request->Text());
        }
    } catch (const std::exception& e) {
        LogFailure(e);
    }
    database->Close();
}

} // namespace guide
