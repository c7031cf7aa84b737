#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Component.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/WeakRef.h"

#include <string>

namespace platform {
class Element;
}

namespace guide {

// The native toast request: text, the name of the duration constant, the hosting activity.
struct AndroidToast {
    std::string text;
    std::string length = "LENGTH_SHORT";
    std::string currentActivity;

    // Posts the request to the platform's UI thread, which shows it; nothing waits for it.
    void Post() const;
};

// Short notices: the in-app toast (a tappable banner, tagged "Toast", that hides itself after 5
// or 10 seconds) or, when requested for the next notice and on Android, the platform's toast.
class Toaster : public platform::Component {
public:
    // Shows a notice; temporaryToast (when given) is used instead of the regular toast element
    // for this call only.
    void Show(const std::string& showThisText, bool isLong, platform::Element* temporaryToast = nullptr);
    // Hides the in-app toast at once.
    void Hide();

    static constexpr float ShortSeconds = 5;
    static constexpr float LongSeconds = 10;

    bool UsePlatformSpecificToastMethod = false;
    platform::WeakRef<platform::Element> ToastBTN;
    platform::WeakRef<platform::Button> TBTN;
    platform::WeakRef<platform::OpacityGroup> CG;
    double ShowTime = -1;
    double ElapsedTime = 0;
    float TimeToShow = ShortSeconds;
    platform::WeakRef<platform::Element> SavedToastBtn;

    // The last native request made (for logs and tests).
    const AndroidToast& LastNativeToast() const { return lastNative_; }

protected:
    void FixedUpdate() override;

private:
    void ShowInApp(const std::string& text, bool isLong, platform::Element* temporaryToast);

    AndroidToast lastNative_;
    platform::CallbackSubscription hideOnClick_; // on the toast shown last
};

} // namespace guide
