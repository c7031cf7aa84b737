/*
 * Stores the visited views in a vector whose last element is the current one: set pushes,
 * removeActive pops and get counts back from the end. After a scene load setRestoreMode may choose
 * a restore point, and until set receives a matching entry or unsetRestoreMode is called, pushes
 * and pops are ignored. The lock is a separate flag that set and removeActive do not consult, so
 * callers have to ask isLocked themselves.
 */
#include "app/project/History.h"

#include "platform/core/Log.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Element.h"

#include <optional>

namespace guide {

namespace {
History* instance = nullptr;
std::optional<HistoryInfo> startEntry;
} // namespace

void History::OpenAtStart(const HistoryInfo& entry) {
    startEntry = entry;
}

History* History::Instance() {
    return instance;
}

void History::Awake() {
    if (instance != nullptr && instance != this) {
        // The process already has its stack; this copy came with a scene load.
        GetElement().Destroy();
        return;
    }
    instance = this;
    if (auto* scenes = platform::SceneManager::Current()) {
        scenes->DontDestroyOnLoad(GetElement());
    }
    if (startEntry) {
        history.push_back(*startEntry);
        // The mark makes setRestoreMode rebuild this view although the entry is no scene action
        // left in another scene.
        history.back().forceRestore = true;
        historyElementCount = count();
        startEntry.reset();
    }
}

void History::OnDestroy() {
    // A surplus copy passes through here too and must not clear the pointer to the surviving
    // instance.
    if (instance == this) {
        instance = nullptr;
    }
}

std::string History::ActiveScene() {
    auto* scenes = platform::SceneManager::Current();
    return scenes ? scenes->ActiveScene() : std::string();
}

void History::set(const std::string& name, const std::string& scene, int id, int index, int categoryId) {
    const std::string entryScene = scene.empty() ? ActiveScene() : scene;
    if (restoreMode) {
        if (name == restorePoint.name && entryScene == restorePoint.scene && id == restorePoint.id) {
            restoreMode = false;
            restorePoint = HistoryInfo::HomeFallback();
        }
        return;
    }
    if (!history.empty()) {
        const HistoryInfo& top = history.back();
        // A scene action on top absorbs whatever is set for its own scene: above SCENEACTION of
        // "game", a LIST entry for "game" is dropped.
        if (top.name == Modules::SceneAction && top.scene == entryScene) {
            return;
        }
        // Scene and index do not count: DETAILS 7 at index 2, followed by DETAILS 7 at index 5 in
        // the same category, keeps the first entry and its index 2.
        if (top.name == name && top.id == id && top.categoryId == categoryId) {
            return;
        }
    }
    history.push_back(HistoryInfo{name, entryScene, id, index, categoryId, false});
    historyElementCount = count();
}

HistoryInfo History::get(int val) const {
    // With three entries, 1 reads element 2 and 3 reads element 0; 0 and 4 give the fallback.
    if (val < 1 || val > count()) {
        return HistoryInfo::HomeFallback();
    }
    return history[history.size() - static_cast<size_t>(val)];
}

HistoryInfo History::getPrev() const {
    return get(2);
}

void History::removeActive() {
    if (restoreMode || history.empty()) {
        return;
    }
    history.pop_back();
    historyElementCount = count();
}

void History::forceRestore() {
    if (!history.empty()) {
        history.back().forceRestore = true;
    }
}

void History::StopAutoUnlock() {
    if (autoUnlockerSequence.Valid()) {
        StopSequence(autoUnlockerSequence);
        autoUnlockerSequence = {};
    }
}

platform::Sequence History::AutoUnlock() {
    co_await platform::WaitSeconds(AutoUnlockSeconds);
    autoUnlockerSequence = {};
    lockedStatus = false;
}

void History::lockIt(bool autoUnlockAllowed) {
    // The old timer goes first, so a second lock gets its full time: locked at 0 s and again at 2
    // s, it lifts at 5 s, not at 3 s.
    StopAutoUnlock();
    lockedStatus = true;
    if (autoUnlockAllowed && ActiveAndEnabled()) {
        autoUnlockerSequence = StartSequence(AutoUnlock());
    }
}

void History::unlockIt() {
    StopAutoUnlock();
    lockedStatus = false;
}

void History::setRestoreMode() {
    restorePoint = history.empty() ? HistoryInfo::HomeFallback() : history.back();
    const bool fromOtherScene =
        restorePoint.name == Modules::SceneAction && restorePoint.scene != ActiveScene();
    if (!fromOtherScene && !restorePoint.forceRestore) {
        return;
    }
    // The fallback is named HOME, so this name proves that the stack has an entry to pop. From
    // LIST, SCENEACTION the restore point becomes LIST; from SCENEACTION alone it becomes the home
    // fallback.
    if (restorePoint.name == Modules::SceneAction) {
        // Back from a game scene: rebuild the view the visitor left for it.
        history.pop_back();
        historyElementCount = count();
        restorePoint = history.empty() ? HistoryInfo::HomeFallback() : history.back();
    }
    restoreMode = true;
}

std::string History::debug(const std::string& actionName) const {
    std::string line = actionName.empty() ? "" : actionName + ": ";
    if (history.empty()) {
        line += "-";
    } else {
        line += Modules::Home;
        for (const auto& entry : history) {
            line += " | " + entry.name + std::to_string(entry.id);
            if (entry.name == Modules::SceneAction) {
                line += "[" + entry.scene + "]";
            }
        }
    }
    platform::Log::Info(line);
    return line;
}

} // namespace guide
