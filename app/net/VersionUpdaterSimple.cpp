/*
 * Drives a short dialogue by result codes: StartUpdater creates a VersionUpdater, puts the window
 * in its status state and starts the check, and VUSAction picks the next step from the code that
 * comes back. That step is a list request, a question with two bound buttons, an error text with a
 * way on, or the exit. An accepted download reports its end through VUSAction as well.
 * StopUpdaterAndLoadTheHomeView is the common exit, and ended_ lets its work run once per
 * StartUpdater.
 */
#include "app/net/VersionUpdaterSimple.h"

#include "app/settings/AppSettings.h"
#include "app/settings/AppSettingsBase.h"
#include "app/widgets/LoadingDots.h"
#include "app/widgets/ThemeColors.h"
#include "app/widgets/Toaster.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <charconv>

namespace guide {

using platform::Log;

namespace {
// Requesting the quit does not end the caller: StartUpdater runs on after this, which is why later
// steps still allow for a missing project or missing translations.
void QuitFor(const std::string& missing) {
    Log::Error("Application update cancelled (the " + missing + " is not set)");
    platform::Platform::Current().RequestQuit();
}

// The text must be a number from its first to its last character: "12" gives 12, while "12a", an
// empty text and a number too large for int give 0, which VUSAction takes as no version.
int ToInt(const std::string& text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}
} // namespace

std::string VersionUpdaterSimple::T(const std::string& key) const {
    return TranslationHandler ? TranslationHandler->Get(key) : key;
}

platform::Element* VersionUpdaterSimple::Part(size_t index) const {
    return GetElement().Child(index);
}

void VersionUpdaterSimple::SetText(platform::Element* part, const std::string& text) const {
    if (auto* label =
            part ? part->GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes) : nullptr) {
        label->SetText(text);
    }
}

void VersionUpdaterSimple::StartUpdater() {
    ended_ = false;
    // Registered under the name that Setup receives below, and before VersionCheck can deliver a
    // result to it.
    SetResultHandler("VUSAction", [this](const Result& result) { VUSAction(result); });
    Updater = std::make_unique<VersionUpdater>(*this);
    if (!TranslationHandler) {
        QuitFor("TranslationHandler");
    }
    if (!SelectedProject) {
        QuitFor("SelectedProject");
    }
    if (!Toast) {
        QuitFor("Toast");
    }
    if (!callbackFunction) {
        QuitFor("callbackFunction");
    }
    auto& prefs = platform::Platform::Current().Prefs();
    // StopUpdaterAndLoadTheHomeView stores this 1, so a later start goes straight to the callback
    // without asking the server.
    if (prefs.HasKey("UpdateChecked") && prefs.GetInt("UpdateChecked", 0) == 1) {
        StopUpdaterAndLoadTheHomeView();
        return;
    }
    SetText(Part(StatusChild), T("ov_download_check"));
    SetText(Part(QuestionChild), "...");
    SetText(Part(DeclineChild), T("ov_download_cancel"));
    SetText(Part(AcceptChild), T("ov_download_ok"));
    for (size_t i = 0; i < GetElement().ChildCount(); ++i) {
        Part(i)->SetActive(i == StatusChild);
    }
    if (SelectedProject) {
        for (auto* dots : GetElement().GetComponentsInChildren<LoadingDots>(platform::IncludeInactive::Yes)) {
            dots->SetColor(HtmlColor(SelectedProject->Color));
        }
    }
    if (!SelectedProject) {
        return; // nothing to check; the quit is on its way
    }
    Updater->Setup(*SelectedProject, "VUSAction");
    Updater->VersionCheck();
}

void VersionUpdaterSimple::Bind(size_t index, void (VersionUpdaterSimple::*action)(),
                                std::optional<platform::Color> colour) {
    platform::CallbackSubscription& click = clicks_[index];
    platform::Element* part = Part(index);
    auto* button = part ? part->GetComponent<platform::Button>() : nullptr;
    if (!button) {
        Log::Error("VersionUpdaterSimple: child " + std::to_string(index) + " of the window is not a button");
        return;
    }
    if (colour) {
        if (auto* image = part->GetComponent<platform::Image>()) {
            image->SetColor(*colour);
        }
        if (auto* label = part->GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes)) {
            // A translucent button lets the paper show through, so the label's colour is chosen
            // against the mix of both: the decline button, at alpha 0.75, is judged by the blended
            // colour, the accept button, at 1, by the project colour itself.
            label->SetColor(TextColorOn(colour->A < 1 ? platform::Mix(Paper, *colour, colour->A) : *colour));
        }
    }
    // A new binding ends the one made before.
    click = button->AddClickHandler([this, action] { (this->*action)(); });
}

// An empty result gives an empty code and, like "NO_INTERNET", "NO_CONTENT_TO_DOWNLOAD" and
// "RESTORE_UI", reaches the last branch, which leaves the window.
void VersionUpdaterSimple::VUSAction(const Result& res) {
    const std::string code = res.empty() ? std::string() : res[0];
    if (code == "UPDATE_NEEDED") {
        Updater->GetUpdateList();
    } else if (code == "REQUEST_MANUAL_DOWNLOAD_START") {
        SetText(Part(QuestionChild), TranslationHandler
                                         ? TranslationHandler->Get("ov_download_size", {"{SIZE}"},
                                                                   {res.size() > 2 ? res[2] : std::string()})
                                         : "ov_download_size");
        platform::Color colour = HtmlColor(SelectedProject ? SelectedProject->Color : std::string());
        Bind(DeclineChild, &VersionUpdaterSimple::StopUpdaterAndLoadTheHomeView, colour.WithAlpha(0.75f));
        Bind(AcceptChild, &VersionUpdaterSimple::StartDownloadProgress, colour.WithAlpha(1));
        Part(StatusChild)->SetActive(false);
        for (size_t i : {QuestionChild, DeclineChild, AcceptChild}) {
            Part(i)->SetActive(true);
        }
    } else if (code == "OK") {
        // The number is stored per application and project, and just when it is above 0, so an
        // "OK" without a readable version leaves the earlier value untouched.
        int version = res.size() > 1 ? ToInt(res[1]) : 0;
        if (version > 0 && SelectedProject) {
            auto& prefs = platform::Platform::Current().Prefs();
            prefs.SetInt("VersionCode" + AppSettings::GetAppID(true) + std::to_string(SelectedProject->Id),
                         version);
            prefs.Save();
        }
        StopUpdaterAndLoadTheHomeView();
    } else if (code == "INTERNAL_ERROR") {
        const std::string error = T("ov_download_internal_error");
        if (Toaster* toast = Toast.Get()) {
            toast->Show(error, true);
        }
        // The line that said what was going on now says why it stopped, after the toast has gone too.
        if (Part(StatusChild)->ActiveSelf()) {
            SetText(Part(StatusChild), error);
        }
        if (platform::Element* progress = Part(ProgressChild); progress && progress->ActiveSelf()) {
            SetText(progress->Child(0), error);
        }
        // The check or download cannot go on; the installed content still can.
        for (auto* dots : GetElement().GetComponentsInChildren<LoadingDots>(platform::IncludeInactive::Yes)) {
            dots->GetElement().SetActive(false);
        }
        if (Part(ContinueChild)) {
            SetText(Part(ContinueChild), T("ov_download_continue"));
            Bind(ContinueChild, &VersionUpdaterSimple::StopUpdaterAndLoadTheHomeView, std::nullopt);
            Part(ContinueChild)->SetActive(true);
        }
    } else {
        StopUpdaterAndLoadTheHomeView();
    }
}

void VersionUpdaterSimple::StartDownloadProgress() {
    platform::Element* progress = Part(ProgressChild);
    platform::Element* bar = progress ? progress->Child(1) : nullptr;
    // Checked before anything is hidden, so an incomplete panel leaves the question and its
    // buttons in place and the visitor can still decline.
    if (!bar || !bar->Child(0) || !bar->Child(1)) {
        Log::Error("VersionUpdaterSimple: the progress panel of the window is incomplete");
        return;
    }
    SetText(progress->Child(0), T("ov_download_wait"));
    for (size_t i : {QuestionChild, DeclineChild, AcceptChild}) {
        Part(i)->SetActive(false);
    }
    progress->SetActive(true);
    auto* fill = bar->Child(0)->GetComponent<platform::Image>();
    if (fill && SelectedProject) {
        fill->SetColor(HtmlColor(SelectedProject->Color));
    }
    Updater->DownloadUpdates(WeakOf(bar->Child(1)->GetComponent<platform::Text>()), WeakOf(fill));
}

void VersionUpdaterSimple::StopUpdaterAndLoadTheHomeView() {
    if (ended_) {
        return;
    }
    // Set before the updater is stopped: a stopped download ends with "RESTORE_UI", which
    // VUSAction sends back to this method, and the flag turns that second call into a no-op
    // instead of a second callback.
    ended_ = true;
    auto& prefs = platform::Platform::Current().Prefs();
    prefs.SetInt("UpdateChecked", 1);
    prefs.Save();
    GetElement().SetActive(false);
    if (Updater) {
        Updater->StopRequest();
        Updater->StopDownloads();
    }
    // The copy keeps the function alive while it runs, even if the callback replaces
    // callbackFunction or destroys this window; the object is not touched afterwards.
    if (auto callback = callbackFunction) {
        callback();
    }
}

} // namespace guide
