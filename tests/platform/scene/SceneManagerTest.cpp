/*
 * Checks how SceneManager loads, replaces and reloads scenes. LoadScene returns a SceneLoad at
 * once, and the work happens when the harness runs a frame, so most tests ask, run frames and then
 * look at the result and the element tree. The fixture writes one template and two scenes to a
 * test folder but loads neither, which leaves each test free to start without an active scene.
 * Weak references and the PanelController::Alive count show whether old objects are really gone.
 */
#include "TestControllers.h"
#include "UiTestAssets.h"

#include "platform/core/Failure.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/TemplateLibrary.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Asks for a scene load from inside a frame, the way a controller does.
class SceneSwitcher : public Component {
public:
    // While this is empty the component does nothing, so it can be added first and given its
    // target afterwards.
    std::string Target;
    std::shared_ptr<const SceneLoad> Load;

protected:
    void Update() override {
        // A load already asked for blocks another, so the request is made once and not on each
        // frame.
        if (!Load && !Target.empty()) {
            Load = SceneManager::Current()->LoadScene(Target);
        }
    }
};

class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registered before the scenes that name these types are loaded.
        RegisterTestControllers();
        assets.WriteTemplate("UIHeader",
                             R"({"template": "UIHeader", "root": {"name": "UIHeader", "children": [
            {"name": "Title", "components": [{"type": "Text", "text": "Header"}]},
            {"name": "Back", "components": [{"type": "Image"}, {"type": "Button"}]}]}})");
        // The header comes from the template, and the controller's fields reach into it by path,
        // so links must work across the template's border. The second scene has no controller,
        // which makes the loss of the first one's easy to count.
        assets.WriteScene("01_first", R"({
          "scene": "01_first",
          "elements": [{"name": "Canvas", "tag": "Canvas", "anchors": {"min": [0, 0], "max": [1, 1]}, "sizeDelta": [0, 0],
                        "children": [{"template": "UIHeader"}, {"name": "Body"}]}],
          "controllers": [{"type": "PanelController", "element": "Canvas",
                           "fields": {"Panel": "Canvas/Body", "Title": "Canvas/UIHeader/Title",
                                      "Ok": "Canvas/UIHeader/Back", "Label": "first"}}]
        })");
        assets.WriteScene("02_second", R"({
          "scene": "02_second",
          "elements": [{"name": "Canvas", "children": [{"name": "Other"}]}]
        })");
    }

    SceneManager& Scenes() { return assets.Harness().Scenes(); }

    UiTestAssets assets;
};

TEST_F(SceneManagerTest, ALoadCompletesInALaterFrame) {
    SceneHarness& h = assets.Harness();
    int callbacks = 0;
    auto load = Scenes().LoadScene("01_first", [&](const SceneLoad& l) {
        ++callbacks;
        EXPECT_TRUE(l.Succeeded());
    });
    // Nothing has been built yet: the request waits until a frame runs, and the callback with it.
    EXPECT_FALSE(load->Done());
    EXPECT_TRUE(Scenes().Loading());
    EXPECT_EQ(h.Find("Canvas"), nullptr);
    h.RunFrames(1);
    ASSERT_TRUE(load->Succeeded());
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(Scenes().ActiveScene(), "01_first");
    EXPECT_FALSE(Scenes().Loading());

    Element* canvas = h.Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->Tag(), "Canvas");
    EXPECT_EQ(h.State("Canvas/UIHeader/Title").Text, "Header");
    auto* controller = canvas->GetComponent<PanelController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->AwokeWithFields);
    EXPECT_EQ(controller->Label, "first");
    EXPECT_EQ(controller->Title, h.Get("Canvas/UIHeader/Title").GetComponent<Text>());
    // One more frame is run before Starts is read, as the load itself took up the first.
    h.RunFrames(1);
    EXPECT_EQ(controller->Starts, 1);
    EXPECT_EQ(Scenes().FindComponent<PanelController>(), controller);
}

TEST_F(SceneManagerTest, ALoadAskedForInsideAFrameWaitsForTheNextOne) {
    SceneHarness& h = assets.Harness();
    // The switcher lives under the persistent root, outside the scene being replaced, so it can
    // still be read after the load.
    Element* holder = Scenes().PersistentRoot().AddChild("Switcher");
    auto* switcher = holder->AddComponent<SceneSwitcher>();
    switcher->Target = "02_second";
    h.RunFrames(1);
    ASSERT_NE(switcher->Load, nullptr);
    // The first frame's Update makes the request, and that same frame must not carry it out; the
    // second one does.
    EXPECT_FALSE(switcher->Load->Done());
    h.RunFrames(1);
    EXPECT_TRUE(switcher->Load->Succeeded());
    EXPECT_NE(h.Find("Canvas/Other"), nullptr);
}

TEST_F(SceneManagerTest, SceneExistsAnswersForFilesOnly) {
    EXPECT_TRUE(Scenes().SceneExists("01_first"));
    EXPECT_TRUE(Scenes().SceneExists("02_second"));
    // A scene is known by its bare name. An empty name, an added extension or a folder in front is
    // turned down, even where the scene itself exists.
    for (const char* name : {"03_missing", "", "../scenes/01_first", "01_first.json", "ui/scenes/01_first"}) {
        EXPECT_FALSE(Scenes().SceneExists(name)) << name;
    }
}

TEST_F(SceneManagerTest, ChangingScenesEndsTheOldSceneAndReloadBuildsAfresh) {
    SceneHarness& h = assets.Harness();
    h.LoadScene("01_first");
    // Taken with one copy of the scene loaded. Loading it again ends one controller and makes
    // another, so the count stays; the second scene has none, which gives alive - 1.
    int alive = PanelController::Alive;
    WeakRef<Element> oldCanvas = h.Get("Canvas").Weak();
    h.App().LoadScene("01_first");
    EXPECT_FALSE(oldCanvas);
    ASSERT_NE(h.Find("Canvas"), nullptr);
    EXPECT_EQ(PanelController::Alive, alive);

    auto reload = Scenes().ReloadActiveScene();
    // The reload is only waiting at this point, so this still refers to the old canvas, which the
    // next frame destroys.
    WeakRef<Element> beforeReload = h.Get("Canvas").Weak();
    h.RunFrames(1);
    EXPECT_TRUE(reload->Succeeded());
    EXPECT_FALSE(beforeReload);
    EXPECT_NE(h.Find("Canvas/UIHeader"), nullptr);

    h.LoadScene("02_second");
    EXPECT_EQ(PanelController::Alive, alive - 1);
    EXPECT_EQ(h.Find("Canvas/UIHeader"), nullptr);
    EXPECT_NE(h.Find("Canvas/Other"), nullptr);
    // Just the new Canvas is left under the scene root.
    EXPECT_EQ(Scenes().SceneRoot().ChildCount(), 1u);
}

TEST_F(SceneManagerTest, PersistentObjectsAndPreferencesSurviveASceneLoad) {
    SceneHarness& h = assets.Harness();
    h.LoadScene("01_first");
    h.GetPlatform().Prefs().SetInt("Project", 7);
    Element* history = h.Get("Canvas").AddChild("History");
    auto* counter = history->AddComponent<BackCounter>();
    // The element starts inside the scene's canvas and is moved out. The same pointer is found
    // later under DontDestroyOnLoad, so it was kept and not rebuilt.
    Scenes().DontDestroyOnLoad(*history);
    WeakRef<Element> kept = history->Weak();
    h.LoadScene("02_second");
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->ActiveInHierarchy());
    EXPECT_EQ(Scenes().FindComponent<BackCounter>(), counter);
    EXPECT_EQ(h.Find("DontDestroyOnLoad/History"), history);
    EXPECT_EQ(h.GetPlatform().Prefs().GetInt("Project", 0), 7);
    h.Back();
    EXPECT_EQ(counter->Backs, 1);
}

TEST_F(SceneManagerTest, AMissingOrBrokenSceneFailsAndKeepsTheActiveOne) {
    SceneHarness& h = assets.Harness();
    h.LoadScene("01_first");
    // This is well-formed JSON with an unknown component type, so it fails later than a missing
    // file does. In both cases the first scene has to stay as it was.
    assets.WriteScene("03_broken", R"({"scene": "03_broken", "elements": [{"name": "Canvas", "children": [
        {"name": "Box", "components": [{"type": "Imag"}]}]}]})");
    for (const char* name : {"04_missing", "03_broken"}) {
        auto load = Scenes().LoadScene(name);
        h.RunFrames(1);
        EXPECT_TRUE(load->Done());
        EXPECT_FALSE(load->Succeeded());
        EXPECT_EQ(Scenes().ActiveScene(), "01_first");
        EXPECT_NE(h.Find("Canvas/UIHeader"), nullptr);
    }
    EXPECT_TRUE(
        h.Log().Contains(LogLevel::Error, "loading scene \"04_missing\" failed: no scene of this name"));
    EXPECT_TRUE(h.Log().Contains(LogLevel::Error,
                                 "ui/scenes/03_broken.json: Canvas/Box: unknown component \"Imag\""));
    // The app's own LoadScene throws, where the manager reports the failure through the returned
    // load.
    EXPECT_THROW(h.App().LoadScene("04_missing"), Failure);
}

TEST_F(SceneManagerTest, ALaterLoadReplacesAWaitingOne) {
    SceneHarness& h = assets.Harness();
    auto first = Scenes().LoadScene("01_first");
    auto second = Scenes().LoadScene("02_second");
    // The replaced load is finished as failed straight away, before any frame runs, so whoever
    // holds it is not left waiting.
    EXPECT_TRUE(first->Done());
    EXPECT_FALSE(first->Succeeded());
    h.RunFrames(1);
    EXPECT_TRUE(second->Succeeded());
    EXPECT_EQ(Scenes().ActiveScene(), "02_second");
}

TEST_F(SceneManagerTest, ReloadWithoutAnActiveSceneFails) {
    // The fixture has only written files, so there is no active scene to reload. The call still
    // returns a load, which ends as failed.
    auto load = Scenes().ReloadActiveScene();
    assets.Harness().RunFrames(1);
    EXPECT_TRUE(load->Done());
    EXPECT_FALSE(load->Succeeded());
}

} // namespace
} // namespace platform
