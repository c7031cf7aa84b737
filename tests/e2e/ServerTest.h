#pragma once

#include "app/net/StepCaller.h"
#include "app/settings/ProjectData.h"
#include "platform/net/Network.h"
#include "platform/net/SimReachability.h"
#include "platform/sim/SimPlatform.h"
#include "tests/e2e/GuideServerProcess.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// A device on the simulated platform (real web requests, reachability that tests switch)
// talking to a guide-server of its own on loopback, with the first edition's account.
class ServerTest : public ::testing::Test {
protected:
    static constexpr const char* User = "VelmorinMonasteryGuideAccountUsr";
    static constexpr const char* Password = "0123456789abcdef0123456789abcdef";
    static constexpr const char* ServerProject = "velmorin";

    explicit ServerTest(Store store = Store::Sqlite) : server(store) {}
    ~ServerTest() override;

    // Adds the account, starts the server (with the options) and the device, and points the
    // settings at the server.
    void StartServerAndDevice(const std::string& apiPass = Password,
                              const std::vector<std::string>& serverOptions = {});

    // Frames of 1/60 s with a short real wait each, until the condition holds or the frames run out.
    bool RunUntil(const std::function<bool()>& condition, int maxFrames = 3000);

    // The edition's project with another declared version.
    guide::ProjectData Project(int versionCode) const;
    std::filesystem::path ProjectDir() const;
    // A content database file, so that the check asks the server.
    void PlaceContentDatabase() const;

    GuideServerProcess server;
    std::unique_ptr<platform::SimPlatform> sim;
    platform::SimReachability* reachability = nullptr;
    std::unique_ptr<platform::Network> net;
};

// A caller that records what its handler received.
class RecordingCaller : public guide::OwnedStepCaller {
public:
    explicit RecordingCaller(const std::string& handlerName = "VUSAction");
    std::vector<guide::StepCaller::Result> Results;
    std::function<void(const guide::StepCaller::Result&)> Then;
};

std::string Joined(const guide::StepCaller::Result& result);

} // namespace testing_support
