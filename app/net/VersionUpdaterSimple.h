#pragma once

#include "app/net/StepCaller.h"
#include "app/net/VersionUpdater.h"
#include "app/settings/ProjectData.h"
#include "app/shell/Translations.h"
#include "platform/core/CallbackList.h"
#include "platform/ui/Component.h"
#include "platform/ui/WeakRef.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Element;
}

namespace guide {

class Toaster;

// The small window between opening an online project and entering it (template
// "UIUpdaterWindow"): asks the content server whether newer content exists, asks the visitor
// whether to download it, shows the download's progress, and in every case hands back to the
// caller. Runs once per application run ("UpdateChecked"). Children, by position:
//   0 status text, 1 question text, 2 decline button, 3 accept button (each with a label),
//   4 progress panel (child 0 wait text; child 1 holds the fill image (0) and the percentage (1)),
//   5 continue button: shown after an internal error so the visitor can go on to the installed
//     content.
class VersionUpdaterSimple : public platform::Component, public StepCaller {
public:
    using Result = StepCaller::Result;

    std::shared_ptr<const Translations> TranslationHandler;
    std::optional<ProjectData> SelectedProject;
    platform::WeakRef<Toaster> Toast;
    std::unique_ptr<VersionUpdater> Updater;
    std::function<void()> callbackFunction;

    void Callback(std::function<void()> func) { callbackFunction = std::move(func); }
    void StartUpdater();
    void VUSAction(const Result& res);
    void StartDownloadProgress();
    void StopUpdaterAndLoadTheHomeView();

    platform::SequenceHost& Steps() override { return Sequences(); }

    static constexpr size_t StatusChild = 0, QuestionChild = 1, DeclineChild = 2, AcceptChild = 3,
                            ProgressChild = 4, ContinueChild = 5;

private:
    std::string T(const std::string& key) const;
    platform::Element* Part(size_t index) const;
    // A child's first text (for buttons, the label inside).
    void SetText(platform::Element* part, const std::string& text) const;
    void Bind(size_t button, void (VersionUpdaterSimple::*action)(), std::optional<platform::Color> colour);

    bool ended_ = false;
    std::map<size_t, platform::CallbackSubscription> clicks_; // by child position
};

} // namespace guide
