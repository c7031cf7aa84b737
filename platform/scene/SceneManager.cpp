/*
 * Keeps two sibling roots on the canvas, one for the active scene and one for elements that
 * outlive it. LoadScene only records a request; EndOfFrame carries it out in a later frame by
 * fetching the document, clearing the old scene and building the new one under an inactive root.
 * Each request ends in Finish, which stores the result, logs an error and runs the callback.
 */
#include "platform/scene/SceneManager.h"

#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/scene/ElementPath.h"
#include "platform/scene/Instantiator.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

namespace platform {

namespace {
// The newest manager is current; each remembers the one before it in previous_ and puts it back
// when destroyed.
SceneManager*& CurrentManager() {
    static SceneManager* current = nullptr;
    return current;
}

Element* AddFillingChild(Element& parent, const std::string& name) {
    Element* element = parent.AddChild(name);
    element->SetAnchors({0, 0}, {1, 1});
    element->SetSizeDelta({0, 0});
    element->SetAnchoredPosition({0, 0});
    return element;
}
} // namespace

SceneManager::SceneManager(Canvas& canvas, TemplateLibrary* library) : canvas_(&canvas), library_(library) {
    sceneRoot_ = AddFillingChild(canvas.Root(), "Scene");
    persistentRoot_ = AddFillingChild(canvas.Root(), std::string(PersistentRootName));
    previous_ = CurrentManager();
    CurrentManager() = this;
    loop_ = &Platform::Current().Loop();
    endOfFrame_ = loop_->Subscribe(FramePhase::EndOfFrame, [this] { EndOfFrame(); });
}

SceneManager::~SceneManager() {
    if (CurrentManager() == this) {
        CurrentManager() = previous_;
    }
}

SceneManager* SceneManager::Current() {
    return CurrentManager();
}

TemplateLibrary& SceneManager::Library() const {
    return library_ ? *library_ : TemplateLibrary::Current();
}

bool SceneManager::SceneExists(std::string_view name) const {
    return Library().SceneExists(name);
}

std::shared_ptr<const SceneLoad> SceneManager::LoadScene(std::string name,
                                                         std::function<void(const SceneLoad&)> done) {
    if (pending_) {
        auto replaced = pending_;
        pending_.reset();
        // Set before Finish, which reads it to choose the log level.
        replaced->replaced_ = true;
        Finish(*replaced, "replaced by a load of \"" + name + "\"");
    }
    auto load = std::make_shared<SceneLoad>();
    load->scene_ = std::move(name);
    load->callback_ = std::move(done);
    load->requestFrame_ = loop_->FrameCount();
    pending_ = load;
    return load;
}

std::shared_ptr<const SceneLoad> SceneManager::ReloadActiveScene(std::function<void(const SceneLoad&)> done) {
    return LoadScene(active_, std::move(done));
}

// The persistent root lies beside the scene root, so clearing the scene does not touch what is
// moved here.
void SceneManager::DontDestroyOnLoad(Element& element) {
    if (&element == persistentRoot_ || element.IsDescendantOf(*persistentRoot_)) {
        return;
    }
    element.SetParent(persistentRoot_, WorldPositionStays::Yes);
}

Element* SceneManager::Find(std::string_view path) const {
    // The slash is part of the prefix: the bare root name is looked up in the scene like any other
    // path.
    std::string prefix = std::string(PersistentRootName) + "/";
    if (path.starts_with(prefix)) {
        return FindByPath(*persistentRoot_, path.substr(prefix.size()));
    }
    if (path.empty()) {
        return nullptr;
    }
    return FindByPath(*sceneRoot_, path);
}

void SceneManager::Finish(SceneLoad& load, std::string error) {
    load.done_ = true;
    load.error_ = std::move(error);
    if (!load.error_.empty()) {
        // A load replaced by a later one is the caller's choice, not a fault.
        Log::Write(load.replaced_ ? LogLevel::Info : LogLevel::Error,
                   "SceneManager: loading scene \"" + load.scene_ + "\" failed: " + load.error_);
    }
    // Moved out first, so it runs at most once and its captures are released after the call. The
    // load is already marked done, with its error set, when the callback sees it.
    if (auto callback = std::move(load.callback_)) {
        load.callback_ = nullptr;
        try {
            callback(load);
        } catch (const std::exception& e) {
            Log::Error(FailureText("SceneManager: a scene load callback failed: ", e));
        }
    }
}

void SceneManager::EndOfFrame() {
    // A load requested at frame count 10 waits for an end of frame where the count is at least 11.
    if (!pending_ || loop_->FrameCount() <= pending_->requestFrame_) {
        return;
    }
    auto load = pending_;
    // Cleared before any callback runs, so a load requested from a callback becomes a new request
    // and does not replace this one.
    pending_.reset();
    // Reached when ReloadActiveScene is called before any scene has become active.
    if (load->scene_.empty()) {
        Finish(*load, "no scene is active");
        return;
    }
    std::shared_ptr<const UiDocument> document;
    try {
        if (!Library().SceneExists(load->scene_)) {
            Finish(*load, "no scene of this name");
            return;
        }
        // Fetched before the old scene is touched, so a missing or faulty document leaves the
        // current scene running.
        document = Library().LoadScene(load->scene_);
    } catch (const std::exception& e) {
        Finish(*load, e.what());
        return;
    }

    for (Element* child : sceneRoot_->Children()) {
        child->Destroy();
    }
    if (UiSystem* system = UiSystem::Current()) {
        system->FlushDestroyed();
    }
    // Set before the build, so after a failed build ReloadActiveScene tries this scene again.
    active_ = load->scene_;
    // Keeps the new elements inactive while they are built, so they become active together with
    // links and fields set.
    sceneRoot_->SetActive(false);
    std::string error;
    try {
        Instantiator::InstantiateScene(*document, *sceneRoot_);
    } catch (const std::exception& e) {
        error = e.what();
        // InstantiateScene does not take back what it had built, so the partial scene is cleared
        // here.
        for (Element* child : sceneRoot_->Children()) {
            child->Destroy();
        }
    }
    // Done after a failure too, so the root is active for the callback and for the next load.
    sceneRoot_->SetActive(true);
    Finish(*load, error);
}

} // namespace platform
