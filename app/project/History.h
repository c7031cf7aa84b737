#pragma once

#include "app/project/HistoryInfo.h"
#include "platform/core/Sequence.h"
#include "platform/ui/Component.h"

#include <string>
#include <vector>

namespace guide {

// The navigation stack of the guide, with the lock that keeps two navigations from overlapping
// and the restore point that rebuilds the view after a scene load. One instance lives for the
// whole process: the first one to wake moves its element below the scene manager's persistent
// root, and a later copy (every load of a scene that carries one) removes itself.
class History : public platform::Component {
public:
    // The process's instance, or null before one has woken.
    static History* Instance();
    // An entry the first instance starts with, marked for restore, so that the project scene
    // opens on it (a page asked for at launch, as the menu's reload does for the list).
    static void OpenAtStart(const HistoryInfo& entry);

    // Pushes an entry (an empty scene means the active scene). In restore mode nothing is pushed:
    // an entry matching the restore point ends restore mode instead. No duplicate goes on top.
    void set(const std::string& name, const std::string& scene = "", int id = 0, int index = 0,
             int categoryId = 0);
    // The entry val places from the end (1 is the top), or the home fallback.
    HistoryInfo get(int val) const;
    // The entry below the top, or the home fallback.
    HistoryInfo getPrev() const;
    // Pops the top, except in restore mode or on an empty stack.
    void removeActive();
    int count() const { return static_cast<int>(history.size()); }
    // Marks the top entry so that a reload of its scene restores it.
    void forceRestore();

    // Locks navigation; with autoUnlockAllowed the lock lifts by itself after AutoUnlockSeconds
    // unless it is unlocked or locked again before.
    void lockIt(bool autoUnlockAllowed);
    void unlockIt();
    bool isLocked() const { return lockedStatus; }

    // Decides, when the project scene has been created, whether it rebuilds a view.
    void setRestoreMode();
    void unsetRestoreMode() { restoreMode = false; }
    bool isInRestoreMode() const { return restoreMode; }
    const HistoryInfo& getRestorePoint() const { return restorePoint; }

    // Logs the stack ("NAME: HOME | LIST0 | SCENEACTION0[game]", "-" when empty) and returns it.
    std::string debug(const std::string& actionName) const;

    static constexpr double AutoUnlockSeconds = 3;

    int historyElementCount = 0;
    std::vector<HistoryInfo> history;
    bool lockedStatus = false;
    bool restoreMode = false;
    HistoryInfo restorePoint = HistoryInfo::HomeFallback();
    platform::SequenceHandle autoUnlockerSequence;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void StopAutoUnlock();
    platform::Sequence AutoUnlock();
    static std::string ActiveScene();
};

} // namespace guide
