/*
 * Fills a dialog element made from a template, fades it in and out and runs the chosen action. The
 * texts, link and actions are stored first; Show then looks up the parts by child position, wires
 * the clicks, sizes the box and starts two fades. A click on accept or decline goes through Close,
 * whose fade ends by deactivating the element. Both fades carry this object as owner, so Show and
 * Close can each cancel what the other left running.
 */
#include "app/widgets/Dialog.h"

#include "app/widgets/WidgetTemplates.h"
#include "platform/anim/Tween.h"
#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/ui/Element.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <exception>

namespace guide {

namespace {

// A missing child throws with its role, index and parent in the message; SetText and Show catch
// that and log it, so a changed template shows up in the log rather than as a null access.
platform::Element& ChildAt(platform::Element& parent, size_t index, const char* what) {
    platform::Element* child = parent.Child(index);
    if (!child) {
        throw platform::Failure(std::string("the dialog has no ") + what + " (child " +
                                std::to_string(index) + " of " + parent.Name() + ")");
    }
    return *child;
}

template <typename T> T& ComponentOf(platform::Element& element, const char* what) {
    T* component = element.GetComponent<T>();
    if (!component) {
        throw platform::Failure(std::string("the dialog's ") + what + " (" + element.Name() +
                                ") lacks a component");
    }
    return *component;
}

platform::Text& LabelOf(platform::Element& element, const char* what) {
    auto* text = element.GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes);
    if (!text) {
        throw platform::Failure(std::string("the dialog's ") + what + " (" + element.Name() +
                                ") has no label");
    }
    return *text;
}

platform::Element& Box(platform::Element& dialog) {
    return ChildAt(dialog, 1, "box");
}
platform::Element& Message(platform::Element& dialog) {
    return ChildAt(Box(dialog), 0, "message");
}
platform::Element& LinkElement(platform::Element& dialog) {
    return ChildAt(Box(dialog), 1, "link button");
}
platform::Element& Bar(platform::Element& dialog) {
    return ChildAt(Box(dialog), 2, "button bar");
}

// Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10: the two bytes
// C3 A9 of one accented letter count as 1.
size_t CodePoints(const std::string& text) {
    size_t count = 0;
    for (unsigned char c : text) {
        count += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

void SetInput(platform::OpacityGroup* group, bool on) {
    if (group) {
        group->SetInteractable(on);
        group->SetBlocksRaycasts(on);
    }
}

} // namespace

Dialog* Dialog::Create(platform::Element& anyElement) {
    platform::Element* root = anyElement.Root();
    platform::Element* canvas = root->FindWithTag("Canvas");
    platform::Element* element = InstantiateWidgetTemplate("UIDialog", canvas ? *canvas : *root);
    Dialog* dialog = element->GetComponent<Dialog>();
    return dialog ? dialog : element->AddComponent<Dialog>();
}

// Seven characters give three underscores. Four or fewer give none, and the test also keeps the
// unsigned subtraction from wrapping round to a huge length.
std::string Dialog::UnderlinedLabel(const std::string& text) {
    const size_t length = CodePoints(text);
    return text + "\n" + std::string(length > 4 ? length - 4 : 0, '_');
}

void Dialog::SetText(const std::string& text) {
    try {
        LabelOf(Message(GetElement()), "message").SetText(text);
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureText("Dialog.SetText failed: ", e));
    }
}

// Show reads the text, but the address is read at the moment of the click, so a new address takes
// effect on a dialog already shown while a new text waits for the next Show.
void Dialog::SetLink(const std::string& text, const std::string& url) {
    linkText = text;
    link = url;
}

// Throws at the first part that is missing, so once it returns, Show can dereference the button
// references without checking them.
void Dialog::Resolve() {
    platform::Element& dialog = GetElement();
    canvasBg = WeakOf(&ComponentOf<platform::OpacityGroup>(ChildAt(dialog, 0, "background"), "background"));
    canvasDialog = WeakOf(&ComponentOf<platform::OpacityGroup>(Box(dialog), "box"));
    linkButton = WeakOf(&ComponentOf<platform::Button>(LinkElement(dialog), "link button"));
    acceptButton =
        WeakOf(&ComponentOf<platform::Button>(ChildAt(Bar(dialog), 0, "accept button"), "accept button"));
    declineButton =
        WeakOf(&ComponentOf<platform::Button>(ChildAt(Bar(dialog), 1, "decline button"), "decline button"));
}

void Dialog::SetButtonsEnabled(bool enabled) {
    for (auto* button : {acceptButton.Get(), declineButton.Get(), linkButton.Get()}) {
        if (button) {
            button->SetInteractable(enabled);
        }
    }
}

void Dialog::Fade(platform::WeakRef<platform::OpacityGroup> group, float from, float to, double delay,
                  std::function<void()> done) {
    // The starting value is set at once because the tween may be waiting out its delay, during
    // which the group would otherwise keep its previous opacity.
    if (group) {
        group->SetAlpha(from);
    }
    platform::Tween<float>(from, to, FadeSeconds)
        .Delay(delay)
        .Easing(platform::Ease::CubicInOut)
        .OnUpdate([group](float alpha) {
            if (auto* g = group.Get()) {
                g->SetAlpha(alpha);
            }
        })
        .OnComplete(std::move(done))
        .AliveWhile(AliveToken())
        .Owner(this)
        .Start();
}

void Dialog::Show(double delay) {
    try {
        platform::Element& dialog = GetElement();
        dialog.SetActive(true);
        // Close leaves the dialog's own group transparent and without input, so showing the same
        // dialog again has to undo both.
        if (auto* own = dialog.GetComponent<platform::OpacityGroup>()) {
            own->SetAlpha(1);
            SetInput(own, true);
        }
        Resolve();
        // Fades of an earlier Show or Close write to the same groups, and the end of a Close
        // deactivates the dialog, so they are cancelled before new ones start.
        platform::TweenEngine::Current().CancelOwner(this);

        auto weakSelf = WeakOf(this);
        // The action is passed as a pointer to the member and read at the click, so a callback set
        // after Show still counts. The weak reference is checked before that pointer is used,
        // since the member goes away with the dialog.
        auto setUp = [&](platform::Button& button, platform::CallbackSubscription& click,
                         const std::string& label, Action* action, const char* what) {
            LabelOf(button.GetElement(), what).SetText(label);
            button.SetInteractable(false);
            click = button.AddClickHandler([weakSelf, action] {
                Dialog* self = weakSelf.Get();
                if (!self) {
                    return;
                }
                // The action may replace itself (or end the dialog), so it is copied first.
                Action run = *action;
                // Closing comes before the action so that an action which calls Show on this
                // dialog cancels the fade-out; in the other order Close would fade out what the
                // action had just shown.
                self->Close();
                if (run) {
                    run();
                }
            });
        };
        setUp(*acceptButton, acceptClick_, acceptText, &acceptAction, "accept button");
        setUp(*declineButton, declineClick_, declineText, &declineAction, "decline button");
        platform::Text& linkLabel = LabelOf(linkButton->GetElement(), "link button");
        linkLabel.SetText(linkText);
        linkButton->SetInteractable(false);
        linkClick_ = linkButton->AddClickHandler([weakSelf] {
            if (Dialog* self = weakSelf.Get()) {
                platform::Platform::Current().Browser().Open(self->link);
            }
        });

        declineButton->GetElement().SetActive(!declineText.empty());
        linkButton->GetElement().SetActive(!linkText.empty());

        platform::Element& message = Message(dialog);
        // The link label is measured with its plain text, before the underline adds a second line.
        // With a message of 60, a bar of 50 and a link label of 18, the box becomes 60 + 50 + 30 +
        // 40 = 180 high.
        const float h0 = LabelOf(message, "message").PreferredHeight();
        const float h1 = linkLabel.PreferredHeight();
        const float b = Bar(dialog).Height();
        message.SetHeight(h0);
        if (!linkText.empty()) {
            linkButton->GetElement().SetHeight(LinkHeight);
            linkLabel.SetText(UnderlinedLabel(linkText));
        }
        // The link element is LinkHeight high whatever its label measures, so the box holds that.
        Box(dialog).SetHeight(h0 + b + (linkText.empty() ? h1 : std::max(h1, LinkHeight)) + 40);

        // The background takes input from the start, while the box and its buttons stay off until
        // the box's fade has ended, which may be delay seconds later than the background's.
        SetInput(canvasBg.Get(), true);
        SetInput(canvasDialog.Get(), false);
        Fade(canvasBg, 0, BackgroundOpacity, 0, {});
        Fade(canvasDialog, 0, 1, delay, [weakSelf] {
            if (Dialog* self = weakSelf.Get()) {
                SetInput(self->canvasDialog.Get(), true);
                self->SetButtonsEnabled(true);
            }
        });
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureText("Dialog.Activate failed: ", e));
    }
}

void Dialog::Close() {
    // This also drops the end step of a fade-in that is still running, which would switch the
    // buttons back on.
    platform::TweenEngine::Current().CancelOwner(this);
    // Nothing may be chosen twice while the dialog fades out.
    SetButtonsEnabled(false);
    auto weakSelf = WeakOf(this);
    // From where they stand: the shown values, unless the dialog closes while fading in.
    Fade(canvasBg, canvasBg ? canvasBg->Alpha() : BackgroundOpacity, 0, 0, {});
    // The end step hangs on the box's fade alone and cleans up for both groups, so the background
    // keeps taking input until then. If Show never resolved the groups, the fade still runs
    // without one and deactivates the dialog.
    Fade(canvasDialog, canvasDialog ? canvasDialog->Alpha() : 1, 0, 0, [weakSelf] {
        Dialog* self = weakSelf.Get();
        if (!self) {
            return;
        }
        SetInput(self->canvasBg.Get(), false);
        SetInput(self->canvasDialog.Get(), false);
        self->SetButtonsEnabled(false);
        platform::Element& dialog = self->GetElement();
        if (auto* own = dialog.GetComponent<platform::OpacityGroup>()) {
            own->SetAlpha(0);
            SetInput(own, false);
        }
        dialog.SetActive(false);
    });
}

} // namespace guide
