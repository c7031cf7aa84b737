#pragma once

#include "platform/core/FrameLoop.h"
#include "platform/ui/Element.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Canvas;
class TemplateLibrary;

// The state of one asynchronous scene load, for polling (Done) or a completion callback.
class SceneLoad {
public:
    const std::string& Scene() const { return scene_; }
    bool Done() const { return done_; }
    bool Succeeded() const { return done_ && error_.empty(); }
    // Ended by a later load asked for before it was done (the caller's choice, not a fault).
    bool Replaced() const { return replaced_; }
    // Why it failed; empty while running and after success.
    const std::string& Error() const { return error_; }

private:
    friend class SceneManager;
    std::string scene_;
    bool done_ = false;
    std::string error_;
    bool replaced_ = false;
    std::uint64_t requestFrame_ = 0;
    std::function<void(const SceneLoad&)> callback_;
};

// Scenes of a canvas. The canvas root holds two elements that fill it: the scene root (named
// "Scene"), whose children are the active scene's top-level elements, and the persistent root
// (named "DontDestroyOnLoad"), whose children live across scene loads. A load completes in a
// later frame: in that frame's end-of-frame phase the old scene's elements are destroyed, the
// new scene is built (controllers bound) and woken, and the load reports done; its components
// start before their first update in the next frame. The preferences store is not touched.
class SceneManager {
public:
    // On the current platform's frame loop. With no library given, scenes come from
    // TemplateLibrary::Current().
    explicit SceneManager(Canvas& canvas, TemplateLibrary* library = nullptr);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // The most recently made manager that still lives; null when there is none.
    static SceneManager* Current();

    bool SceneExists(std::string_view name) const;

    // Starts loading a scene; a load requested while another waits replaces it (the earlier one
    // fails). An unknown or broken scene fails in the same later frame, logged, and the active
    // scene stays.
    std::shared_ptr<const SceneLoad> LoadScene(std::string name,
                                               std::function<void(const SceneLoad&)> done = {});
    // Loads the active scene again (fails when none has been loaded).
    std::shared_ptr<const SceneLoad> ReloadActiveScene(std::function<void(const SceneLoad&)> done = {});
    // Empty before the first load.
    const std::string& ActiveScene() const { return active_; }
    bool Loading() const { return pending_ != nullptr; }

    Element& SceneRoot() const { return *sceneRoot_; }
    Element& PersistentRoot() const { return *persistentRoot_; }
    Canvas& GetCanvas() const { return *canvas_; }

    // Moves an element (with its subtree) under the persistent root, keeping where it is drawn.
    void DontDestroyOnLoad(Element& element);

    // An element by path: from the scene root, or from the persistent root when the path starts
    // with "DontDestroyOnLoad/". Null when missing.
    Element* Find(std::string_view path) const;

    // The first component of a type below the persistent root, then below the scene root.
    template <typename T> T* FindComponent(IncludeInactive include = IncludeInactive::Yes) const {
        if (T* t = persistentRoot_->GetComponentInChildren<T>(include)) {
            return t;
        }
        return sceneRoot_->GetComponentInChildren<T>(include);
    }

    static constexpr std::string_view PersistentRootName = "DontDestroyOnLoad";

private:
    void EndOfFrame();
    void Finish(SceneLoad& load, std::string error);
    TemplateLibrary& Library() const;

    Canvas* canvas_;
    TemplateLibrary* library_;
    FrameLoop* loop_ = nullptr;
    Element* sceneRoot_ = nullptr;
    Element* persistentRoot_ = nullptr;
    std::string active_;
    std::shared_ptr<SceneLoad> pending_;
    SceneManager* previous_ = nullptr;
    FrameLoop::Subscription endOfFrame_;
};

} // namespace platform
