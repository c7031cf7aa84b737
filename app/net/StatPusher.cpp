#include "app/net/StatPusher.h"

#include "app/net/LoginToken.h"
#include "app/settings/AppSettings.h"
#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/net/Network.h"
#include "platform/net/RequestWait.h"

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
    try {
        std::string lines;
        std::string deviceId;
        std::optional<ProjectData> project;
        for (const Stat& row : database->GetUnsentStats()) {
            if (row.ViewedId == 0) {
                continue;
            }
            if (deviceId.empty()) {
                deviceId = row.DeviceId;
            }
            if (!project) {
                project = database->GetProject(row.ProjectId);
            }
            lines += (lines.empty() ? "" : "|") + row.GetPushData();
        }
        if (!project) {
            Log::Error("StatPusher error: can not get any project to send the statistics.");
            co_return;
        }
        const bool android = platform::Platform::Current().Device().Kind == platform::PlatformKind::Android;
        request =
            platform::Network::Current().PostForm(AppSettings::Instance().ServerUrl + "/api/savestat",
                                                  {{"s", lines}, {"d", deviceId + (android ? "A" : "I")}},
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
            // Read again: rows written while the request ran are marked as well.
            for (Stat row : database->GetUnsentStats()) {
                row.Uploaded = 1;
                database->UpdateStat(row);
            }
        } else {
            Log::Error("StatPusher WWW error: " + request->Text());
        }
    } catch (const std::exception& e) {
        LogFailure(e);
    }
    database->Close();
}

} // namespace guide
