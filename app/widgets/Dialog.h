#pragma once

#include "platform/anim/TweenEngine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Component.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/WeakRef.h"

#include <functional>
#include <string>

namespace platform {
class Element;
}

namespace guide {

// A modal message box from the UI template "UIDialog": a message, an accept button, an optional
// decline button and an optional link, faded in over a dimmed background. Set everything, then
// Show; after Close the dialog is inactive and a new one serves the next question.
//
// The template's child order: the dialog element carries an opacity group; child 0 is the
// background (opacity group), child 1 the box (opacity group) whose child 0 is the message text,
// child 1 the link button (with a label text) and child 2 the button bar holding the accept
// (child 0) and decline (child 1) buttons, each with a label text.
class Dialog : public platform::Component {
public:
    using Action = std::function<void()>;

    // A fresh dialog under the element tagged "Canvas" in the tree of anyElement (its root when
    // none is tagged). Throws platform::Failure when the template cannot be made.
    static Dialog* Create(platform::Element& anyElement);

    void SetText(const std::string& text);
    void AcceptText(const std::string& text) { acceptText = text; }
    void DeclineText(const std::string& text) { declineText = text; }
    void AcceptCallback(Action callback) { acceptAction = std::move(callback); }
    void DeclineCallback(Action callback) { declineAction = std::move(callback); }
    void SetLink(const std::string& text, const std::string& url);

    // Lays the dialog out and fades it in; the box starts fading in after delay seconds. The
    // buttons work once the box is fully shown.
    void Show(double delay);
    // Fades the dialog out and deactivates it. The buttons stop working at once.
    void Close();

    // Fade time of the background and the box, and the background's opacity when shown.
    static constexpr double FadeSeconds = 0.3;
    static constexpr float BackgroundOpacity = 0.5f;
    static constexpr float LinkHeight = 30;

    // The link label as shown: the text, a line break and an underline of "_" four shorter.
    static std::string UnderlinedLabel(const std::string& text);

    Action acceptAction;
    platform::WeakRef<platform::Button> acceptButton;
    std::string acceptText = "Ok";
    Action declineAction;
    platform::WeakRef<platform::Button> declineButton;
    std::string declineText;
    platform::WeakRef<platform::OpacityGroup> canvasBg;
    platform::WeakRef<platform::OpacityGroup> canvasDialog;
    platform::WeakRef<platform::Button> linkButton;
    std::string linkText;
    std::string link;

private:
    void Resolve();
    void SetButtonsEnabled(bool enabled);
    void Fade(platform::WeakRef<platform::OpacityGroup> group, float from, float to, double delay,
              std::function<void()> done);

    platform::CallbackSubscription acceptClick_;
    platform::CallbackSubscription declineClick_;
    platform::CallbackSubscription linkClick_;
};

} // namespace guide
