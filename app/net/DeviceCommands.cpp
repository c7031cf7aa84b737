/*
 * Runs the update check and the statistics upload from a command line, printing results as lines
 * and returning an exit code. The work itself advances in frames, so both commands start it and
 * then drive the platform's loop with RunFramesUntil. For updates, a result handler moves each
 * project from one step to the next and records the outcome in local variables, which are judged
 * once the frames stop. A run that installed nothing leads to a second request that looks for the
 * cause.
 */
#include "app/net/DeviceCommands.h"

#include "app/data/Database.h"
#include "app/data/InstalledVersion.h"
#include "app/net/CryptService.h"
#include "app/net/LoginToken.h"
#include "app/net/StatPusher.h"
#include "app/net/VersionUpdateResult.h"
#include "app/net/VersionUpdater.h"
#include "app/settings/AppSettings.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/TextHelpers.h"
#include "platform/net/Network.h"

#include <chrono>
#include <iostream>
#include <optional>
#include <thread>

namespace guide {

namespace {

std::string Joined(const StepCaller::Result& result) {
    std::string line;
    for (const auto& part : result) {
        line += (line.empty() ? "" : " ") + part;
    }
    return line;
}

// Repeated text is printed once. Empty text is not printed but is remembered, so the same text
// after it is printed again.
class PrintedProgress : public ProgressDisplay {
public:
    explicit PrintedProgress(std::ostream& out) : out_(out) {}
    void SetText(const std::string& text) override {
        if (!text.empty() && text != last_) {
            out_ << "PROGRESS " << text << std::endl;
        }
        last_ = text;
    }
    void SetFill(float) override {}

private:
    std::ostream& out_;
    std::string last_;
};

// The size is the third part of the result, shown as "?" when absent. End of input counts as a
// refusal.
bool Confirmed(const StepCaller::Result& result, std::ostream& out, std::istream& in) {
    out << "Download about " << (result.size() > 2 ? result[2] : "?") << " MB? [y/N]" << std::endl;
    std::string answer;
    if (!std::getline(in, answer)) {
        return false;
    }
    return answer == "y" || answer == "Y" || answer == "yes";
}

// Why an update run that ended with "OK <version>" without a download installed nothing: asks the
// server for its whole update list (as a device without content would) and compares. Empty when
// the device already has the server's latest version.
std::string WhyNothingInstalled(const ProjectData& project, int version) {
    auto request =
        platform::Network::Current().PostForm(AppSettings::Instance().ServerUrl + "/api/getupdate",
                                              {{"version", "0"}}, {{"LoginToken", LoginToken(project)}}, 15);
    RunFramesUntil([&] { return request->IsDone(); });
    const std::string server = AppSettings::Instance().ServerUrl;
    // The order matters: without a connection there is no status to judge, and 401 has to be
    // tested before the general HTTP error, which would hide the hint about the password.
    if (request->IsNetworkError()) {
        return "the server " + server + " cannot be reached: " + request->Error();
    }
    if (request->StatusCode() == 401) {
        return "the server " + server + " refused the account \"" + project.ApiUser +
               "\": check the API password in the settings";
    }
    if (request->IsHttpError()) {
        return "the server " + server + " answered HTTP " + std::to_string(request->StatusCode());
    }
    const std::string list = CryptService::DecryptFromNum(CryptService::UpdateListSecret, request->Text());
    // An empty list skips the parser and counts as no version.
    const std::optional<VersionUpdateResult> latest =
        platform::Trim(list) == "[]" ? std::nullopt : VersionUpdateResult::FromJson(list);
    if (!latest || latest->newVersion <= 0) {
        return "the server has no content version for the account \"" + project.ApiUser +
               "\"; publish one above " + std::to_string(version);
    }
    if (latest->newVersion < version) {
        return "the server's latest content version " + std::to_string(latest->newVersion) +
               " is not above the device's " + std::to_string(version) + "; publish one above " +
               std::to_string(version);
    }
    return "";
}

} // namespace

// The condition is tested before each frame, so one that already holds runs none. There is no time
// limit: done must come true through the frames or the network.
void RunFramesUntil(const std::function<bool()>& done) {
    auto& platform = platform::Platform::Current();
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    constexpr double frame = 1.0 / 60.0;
    while (!done()) {
        if (platform::Network::HasCurrent()) {
            platform::Network::Current().WaitForActivity(frame);
        } else {
            // Without a network to wait on, the sleep keeps the loop from spinning.
            std::this_thread::sleep_for(std::chrono::duration<double>(frame));
        }
        auto now = Clock::now();
        // The frame gets the real time since the previous one, including the time spent waiting.
        platform.Loop().RunFrame(std::chrono::duration<double>(now - last).count());
        last = now;
    }
}

int RunUpdateCommand(const UpdateCommandOptions& options, std::ostream& out, std::istream& in) {
    auto& platform = platform::Platform::Current();
    // Declared before the callers and updaters in the loop, so it outlives them.
    std::optional<platform::Network> ownNetwork;
    if (!platform::Network::HasCurrent()) {
        ownNetwork.emplace(platform);
    }
    Database db("chronalis.db");
    ProjectList projects = db.GetProjects();
    db.Close();
    int exitCode = 0;
    // A missing project list is treated as an empty one: nothing runs and the exit code stays 0.
    for (const ProjectData& project : projects ? *projects : std::vector<ProjectData>{}) {
        OwnedStepCaller caller;
        VersionUpdater updater(caller);
        PrintedProgress progress(out);
        bool finished = false;
        bool downloaded = false;
        std::optional<int> installedNothing; // the device's version, when the run ended without a download
        std::string lastCode;
        // The handler captures the locals above by reference, so they must live as long as it can
        // be called. "UPDATE_NEEDED" asks for the list, a download request starts or declines the
        // download, and any other code ends the project's run.
        caller.SetResultHandler("DeviceCommand", [&](const StepCaller::Result& result) {
            out << Joined(result) << std::endl;
            const std::string code = result.empty() ? "" : result[0];
            if (code == "UPDATE_NEEDED") {
                updater.GetUpdateList();
            } else if (code == "REQUEST_MANUAL_DOWNLOAD_START") {
                if (options.AssumeYes || Confirmed(result, out, in)) {
                    downloaded = true;
                    updater.DownloadUpdates(&progress);
                } else {
                    out << "DECLINED" << std::endl;
                    // After a refusal installedNothing stays unset, so no cause is looked up and
                    // the exit code is unchanged.
                    updater.StopRequest();
                    finished = true;
                }
            } else {
                // "OK 7" stores 7, while "OK 0" leaves the stored version alone.
                if (code == "OK" && result.size() > 1 && std::stoi(result[1]) > 0) {
                    platform.Prefs().SetInt(InstalledVersionKey(project), std::stoi(result[1]));
                    platform.Prefs().Save();
                }
                if (code == "INTERNAL_ERROR" || code == "NO_INTERNET") {
                    exitCode = 1;
                }
                // "OK" after a download means something was installed. The two error codes count
                // as nothing installed even after a download, and then the project's own version
                // is used for the comparison.
                if ((code == "OK" && !downloaded) || code == "INTERNAL_ERROR" || code == "NO_INTERNET") {
                    installedNothing =
                        code == "OK" && result.size() > 1 ? std::stoi(result[1]) : project.VersionCode;
                    lastCode = code;
                }
                finished = true;
            }
        });
        // The handler has to be in place first, because Setup may already deliver a final result,
        // and the version check is then skipped.
        updater.Setup(project, "DeviceCommand");
        if (!finished) {
            updater.VersionCheck();
        }
        // Waiting also ends when no step is running, so a run that stops without a result is
        // reported below instead of waiting forever.
        RunFramesUntil([&] { return finished || caller.Steps().RunningCount() == 0; });
        if (!finished) {
            out << "INTERNAL_ERROR NO_RESULT" << std::endl;
            exitCode = 1;
        } else if (installedNothing) {
            // The app takes a failed check for "no update" and names no cause; an editor needs to hear why.
            const std::string why = WhyNothingInstalled(project, *installedNothing);
            if (!why.empty()) {
                out << "NOT_UPDATED " << why << std::endl;
                // The exit code is not reset between projects, so one failure marks the whole
                // command.
                exitCode = 1;
            } else if (lastCode == "OK") {
                out << "UP_TO_DATE " << *installedNothing << std::endl;
            }
        }
    }
    return exitCode;
}

int RunSendStatsCommand(std::ostream& out) {
    auto& platform = platform::Platform::Current();
    std::optional<platform::Network> ownNetwork;
    if (!platform::Network::HasCurrent()) {
        ownNetwork.emplace(platform);
    }
    const bool consent = platform.Prefs().GetInt("StatCollectEnabled", 0) != 0;
    if (!consent) {
        out << "CONSENT_OFF" << std::endl;
    }
    Database db("chronalis.db");
    const size_t before = db.GetUnsentStats().size();
    OwnedStepCaller caller;
    StatPusher().Run(caller.Steps());
    RunFramesUntil([&] { return caller.Steps().RunningCount() == 0; });
    const size_t after = db.GetUnsentStats().size();
    db.Close();
    // The number sent is the drop in unsent rows: 5 before and 2 after print "SENT 3" and "UNSENT
    // 2", with exit code 1 given consent. The comparison keeps the unsigned difference from
    // wrapping if rows were added meanwhile.
    out << "SENT " << (before > after ? before - after : 0) << std::endl;
    out << "UNSENT " << after << std::endl;
    return after == 0 || !consent ? 0 : 1;
}

} // namespace guide
