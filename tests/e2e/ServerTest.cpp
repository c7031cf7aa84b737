/*
 * Wires a simulated device to a real server process and tears both down again.
 * StartServerAndDevice has to run before the other helpers, since they use sim and net; RunUntil
 * then drives frames and network together until a condition holds.
 */
#include "tests/e2e/ServerTest.h"

#include "app/settings/AppSettings.h"
#include "app/settings/SiteSettings.h"

#include <fstream>

namespace testing_support {

ServerTest::~ServerTest() {
    // The network was built on sim's instance, so it goes first. The settings are static and would
    // otherwise carry this server's address into the next test.
    net.reset();
    guide::AppSettings::Reset();
    guide::SiteSettings::Set(guide::SiteSettings{});
    sim.reset();
}

void ServerTest::StartServerAndDevice(const std::string& apiPass,
                                      const std::vector<std::string>& serverOptions) {
    server.AddUser(User, ServerProject, Password);
    server.Start(false, serverOptions);
    sim = std::make_unique<platform::SimPlatform>();
    auto reach = std::make_unique<platform::SimReachability>();
    // Taken before the move: the network owns the object, so the pointer is good only as long as
    // net lives.
    reachability = reach.get();
    net = std::make_unique<platform::Network>(*sim->Instance, std::move(reach));
    guide::SiteSettings settings;
    settings.ServerUrl = server.BaseUrl();
    settings.RunningAppId = sim->Instance->Device().ApplicationIdentifier;
    settings.Editions[settings.RunningAppId].ApiPass = apiPass;
    guide::SiteSettings::Set(settings);
    guide::AppSettings::Reset();
    sim->Instance->Prefs().SetString("SelectedLanguage", "en");
}

bool ServerTest::RunUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (condition()) {
            return true;
        }
        net->WaitForActivity(0.005);
        sim->RunFrames(1);
    }
    // Asked once more, so that a change made by the last frame counts. The default 3000 frames are
    // 50 simulated seconds.
    return condition();
}

guide::ProjectData ServerTest::Project(int versionCode) const {
    // A copy, so the new version does not reach the shared list, which must not be empty.
    guide::ProjectData project = guide::AppSettings::Instance().ListOfProjects->front();
    project.VersionCode = versionCode;
    return project;
}

std::filesystem::path ServerTest::ProjectDir() const {
    return sim->Instance->GetPaths().DataDir / std::to_string(Project(0).Id);
}

void ServerTest::PlaceContentDatabase() const {
    std::filesystem::create_directories(ProjectDir());
    std::ofstream(ProjectDir() / "database.db") << "installed before";
}

RecordingCaller::RecordingCaller(const std::string& handlerName) {
    // The handler holds this object's address. The result is stored before Then runs, so Then
    // finds it at the end of Results.
    SetResultHandler(handlerName, [this](const guide::StepCaller::Result& result) {
        Results.push_back(result);
        if (Then) {
            Then(result);
        }
    });
}

std::string Joined(const guide::StepCaller::Result& result) {
    std::string line;
    for (const auto& part : result) {
        // The parts "a" and "b" give "a b"; an empty first part adds no leading space.
        line += (line.empty() ? "" : " ") + part;
    }
    return line;
}

} // namespace testing_support
