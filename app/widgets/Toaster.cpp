/*
 * Shows short notices, either as a native Android request or on an in-app element that fades
 * nothing but switches between shown and hidden. Show picks the route, and ShowInApp fills the
 * label and starts the timing. Hide ends a notice, called by a click or by FixedUpdate once the
 * time is up. A ShowTime of -1 means that no notice is showing.
 */
#include "app/widgets/Toaster.h"

#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/ui/Element.h"
#include "platform/ui/Text.h"

namespace guide {

namespace {

// Opacity alone would leave a hidden toast catching clicks, so all three settings change together.
// The element itself stays active.
void SetShown(platform::OpacityGroup& group, bool shown) {
    group.SetAlpha(shown ? 1 : 0);
    group.SetInteractable(shown);
    group.SetBlocksRaycasts(shown);
}

} // namespace

void AndroidToast::Post() const {
    // The platform shows it from its own UI thread; this side only hands the request over.
    platform::Log::Info("Running on UI thread");
    platform::Log::Info("Toast (" + length + "): " + text);
}

void Toaster::Show(const std::string& showThisText, bool isLong, platform::Element* temporaryToast) {
    auto& platform = platform::Platform::Current();
    if (UsePlatformSpecificToastMethod && platform.Device().Kind == platform::PlatformKind::Android) {
        AndroidToast request;
        request.text = showThisText;
        request.length = isLong ? "LENGTH_LONG" : "LENGTH_SHORT";
        request.currentActivity = platform.Device().ApplicationIdentifier;
        lastNative_ = request;
        request.Post();
    } else {
        if (UsePlatformSpecificToastMethod) {
            platform::Log::Info("Toaster: native toasts exist on Android only; showing the in-app toast");
        }
        ShowInApp(showThisText, isLong, temporaryToast);
    }
    // The native choice holds for one call, so a caller sets it again before each notice that
    // wants it.
    UsePlatformSpecificToastMethod = false;
}

void Toaster::ShowInApp(const std::string& text, bool isLong, platform::Element* temporaryToast) {
    try {
        platform::Element* element = temporaryToast;
        if (!element) {
            if (!ToastBTN) {
                // The tag search runs only while ToastBTN is empty; its result is kept for later
                // notices.
                platform::Element* found = GetElement().Root()->FindWithTag("Toast");
                ToastBTN = found ? found->Weak() : platform::WeakRef<platform::Element>();
            }
            element = ToastBTN.Get();
        } else {
            SavedToastBtn = ToastBTN;
        }
        platform::Button* button = element ? element->GetComponent<platform::Button>() : nullptr;
        platform::OpacityGroup* group = element ? element->GetComponent<platform::OpacityGroup>() : nullptr;
        // The label may still be inactive here, because the element is activated further down.
        platform::Text* label =
            element ? element->GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes)
                    : nullptr;
        // Checked before the current notice is touched, so a bad setup leaves that one showing.
        // The exception ends in the catch below as a log line.
        if (!element || !button || !group || !label) {
            throw platform::Failure("Invalid Toaster setup...");
        }
        // One toast at a time: a notice on another element hides the one still showing.
        if (platform::OpacityGroup* previous = CG.Get(); previous && previous != group && ShowTime >= 0) {
            SetShown(*previous, false);
        }
        TBTN = WeakOf(button);
        CG = WeakOf(group);
        label->SetText(text);
        hideOnClick_ = button->AddClickHandler([this] { Hide(); });
        element->SetActive(true);
        SetShown(*group, true);
        ShowTime = Sequences().Scheduler().Loop().Time();
        TimeToShow = isLong ? LongSeconds : ShortSeconds;
        if (temporaryToast) {
            ToastBTN = SavedToastBtn;
        }
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureLine("Toast Show error: ", e));
    }
}

void Toaster::Hide() {
    if (platform::OpacityGroup* group = CG.Get()) {
        SetShown(*group, false);
    }
    ShowTime = -1;
}

void Toaster::FixedUpdate() {
    ElapsedTime = Sequences().Scheduler().Loop().FixedTime();
    // With ShowTime 10 and TimeToShow 2, the first step at 12 or later hides the notice.
    if (ShowTime >= 0 && CG && ElapsedTime - ShowTime >= TimeToShow) {
        Hide();
    }
}

} // namespace guide
