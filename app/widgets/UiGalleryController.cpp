/*
 * Sets up a gallery of UI samples and answers its taps. Awake adds the animation and toast helpers
 * to the controller's own element, then Start puts pages, tabs, ring and map into their first
 * state and connects the buttons. From then on each tap runs a lambda that leads to ShowPage,
 * OpenDialog, Zoom or the toaster. ShowPage depends on current_, the index of the page shown, and
 * updates it after starting the fades. Scene references may be missing, so they are checked before
 * use.
 */
#include "app/widgets/UiGalleryController.h"

#include "platform/ui/PropertyList.h"

#include "app/widgets/AnimHelper.h"
#include "app/widgets/Dialog.h"
#include "app/widgets/Toaster.h"
#include "platform/anim/Tween.h"
#include "platform/ui/Element.h"
#include "platform/ui/OpacityGroup.h"

#include <cmath>
#include <limits>

namespace guide {

namespace {

// Channels are the hex bytes divided by 255: 0x26 is 38, and 38 / 255 gives 0.149.
const platform::Color ActiveTab{0.149f, 0.137f, 0.125f, 1};   // #262320
const platform::Color InactiveTab{0.435f, 0.416f, 0.388f, 1}; // #6f6a63

// Switches a page at once, without a fade. A page without an OpacityGroup is left as it is.
void SetPageShown(platform::Element& page, bool shown) {
    if (auto* group = page.GetComponent<platform::OpacityGroup>()) {
        group->SetAlpha(shown ? 1 : 0);
        group->SetInteractable(shown);
        group->SetBlocksRaycasts(shown);
    }
}

// Rounds to the nearest whole percent: 0.296 gives "30%", where a plain cast would give "29%".
std::string Percent(float share) {
    return std::to_string(int(std::lround(share * 100))) + "%";
}

} // namespace

// Does nothing for a null button, so a scene may leave out any of them.
void UiGalleryController::OnClick(platform::Button* button, std::function<void()> action) {
    // The subscriptions end with the controller, so the actions may use it freely.
    if (button) {
        clicks_.push_back(button->AddClickHandler(std::move(action)));
    }
}

// The click handlers and ShowPage use both pointers without a null check, so they must be set
// before the first tap.
void UiGalleryController::Awake() {
    anim_ = GetElement().AddComponent<AnimHelper>();
    toaster_ = GetElement().AddComponent<Toaster>();
}

void UiGalleryController::Start() {
    for (size_t i = 0; i < Pages.size(); ++i) {
        if (platform::Element* page = Pages[i].Get()) {
            SetPageShown(*page, i == current_);
        }
    }
    for (size_t i = 0; i < Tabs.size(); ++i) {
        // The index is captured by value, so each handler keeps the number of its own tab.
        OnClick(Tabs[i].Get(), [this, i] { ShowPage(i); });
        if (i < TabLabels.size() && TabLabels[i]) {
            TabLabels[i]->SetColor(i == current_ ? ActiveTab : InactiveTab);
        }
    }
    if (auto* ring = Ring.Get()) {
        ring->SetFillAmount(0);
    }
    if (auto* label = RingLabel.Get()) {
        label->SetText(Percent(0));
    }
    OnClick(DialogButton.Get(), [this] { OpenDialog(); });
    OnClick(ToastButton.Get(), [this] {
        toaster_->Show("A hangos kalauz letöltve · Audio guide downloaded · Audioführer geladen", false);
    });
    OnClick(ZoomIn.Get(), [this] { Zoom(1.5f); });
    OnClick(ZoomOut.Get(), [this] { Zoom(1 / 1.5f); });
    for (size_t i = 0; i < Markers.size(); ++i) {
        // Names pair with markers by index. With two names and three markers, the third marker
        // shows "3".
        std::string name = i < MarkerNames.size() ? MarkerNames[i] : std::to_string(i + 1);
        OnClick(Markers[i].Get(), [this, name] { toaster_->Show(name, false); });
    }
    if (auto* map = Map.Get()) {
        map->SetZoom(map->MinZoom, map->GetElement().WorldRect().Center());
    }
    // current_ starts at 0 and only ShowPage changes it, so this holds only if page 1 was chosen
    // before Start. ringFilled_ keeps a fill that has already begun from starting twice.
    if (current_ == 1) {
        FillRing();
    }
}

void UiGalleryController::ShowPage(size_t index) {
    if (index >= Pages.size() || index == current_) {
        return;
    }
    // current_ is 0 or an index that passed the test above, so this stays in range as long as
    // Pages does not shrink.
    platform::Element* from = Pages[current_].Get();
    platform::Element* to = Pages[index].Get();
    if (from) {
        anim_->Get(from).Alpha(0, false).AlphaSpeed(PageFadeSeconds).Run(0);
    }
    if (to) {
        anim_->Get(to).Alpha(1, false).AlphaSpeed(PageFadeSeconds).Run(0.1);
    }
    if (platform::Element* indicator = Indicator.Get(); indicator && index < Tabs.size() && Tabs[index]) {
        // Tabs share the bar equally, so the indicator goes under the tab's centre.
        const platform::Rect tab = Tabs[index]->GetElement().WorldRect();
        // The indicator moves in its parent's coordinates, so the tab's world centre is converted
        // to them first. The indicator must have a parent.
        const float x = indicator->Parent()->WorldToLocal(tab.Center()).X;
        anim_->Get(indicator).LocalGoTo(x, std::numeric_limits<float>::infinity(), 0).Run(0);
    }
    for (size_t i = 0; i < TabLabels.size(); ++i) {
        if (TabLabels[i]) {
            TabLabels[i]->SetColor(i == index ? ActiveTab : InactiveTab);
        }
    }
    current_ = index;
    if (index == 1) {
        FillRing();
    }
}

void UiGalleryController::FillRing() {
    // The flag is set only when a ring exists, so a call without one does not use up the single
    // fill.
    if (ringFilled_ || !Ring) {
        return;
    }
    ringFilled_ = true;
    // The update handler captures copies of the weak references instead of this, and looks both up
    // again at each step. A share of 0.36 sets the ring to 0.36 and the label to "36%".
    auto ring = Ring;
    auto label = RingLabel;
    platform::Tween<float>(0.f, RingTarget, RingSeconds)
        .Delay(0.2)
        .OnUpdate([ring, label](float share) {
            if (auto* r = ring.Get()) {
                r->SetFillAmount(share);
            }
            if (auto* l = label.Get()) {
                l->SetText(Percent(share));
            }
        })
        .AliveWhile(AliveToken())
        .Start();
}

void UiGalleryController::OpenDialog() {
    // A dialog serves one question; the previous one (closed by now) goes.
    platform::Element::Destroy(lastDialog_.Get());
    Dialog* dialog = Dialog::Create(GetElement());
    // Only a weak reference is kept, so the dialog may be destroyed elsewhere before the next one
    // is opened.
    lastDialog_ = dialog->GetElement().Weak();
    dialog->SetText(
        "<b>Statisztika</b>\nSegíthet a múzeumnak? Névtelenül rögzítjük, mely termeket nézte meg. "
        "<i>Help the museum: we record anonymously which rooms you visited.</i>");
    dialog->AcceptText("Igen, segítek");
    dialog->DeclineText("Nem");
    dialog->SetLink("Adatvédelem", "https://example.org/privacy");
    // With a weak reference to the controller, an answer that arrives after it is gone shows no
    // toast.
    auto self = WeakOf(this);
    dialog->AcceptCallback([self] {
        if (auto* c = self.Get()) {
            c->toaster_->Show("Köszönjük! Thank you! Dankeschön!", false);
        }
    });
    dialog->Show(0.1);
}

void UiGalleryController::Zoom(float factor) {
    if (auto* map = Map.Get()) {
        map->ZoomBy(factor, map->GetElement().WorldRect().Center());
    }
}

void UiGalleryController::DeclareProperties(platform::PropertyList<UiGalleryController>& list) {
    // The strings are the names that scene files use: a member can be renamed freely, but a
    // changed string no longer matches those files.
    list.Property("Pages", &UiGalleryController::Pages);
    list.Property("Tabs", &UiGalleryController::Tabs);
    list.Property("TabLabels", &UiGalleryController::TabLabels);
    list.Property("Indicator", &UiGalleryController::Indicator);
    list.Property("Ring", &UiGalleryController::Ring);
    list.Property("RingLabel", &UiGalleryController::RingLabel);
    list.Property("RingTarget", &UiGalleryController::RingTarget);
    list.Property("DialogButton", &UiGalleryController::DialogButton);
    list.Property("ToastButton", &UiGalleryController::ToastButton);
    list.Property("Map", &UiGalleryController::Map);
    list.Property("ZoomIn", &UiGalleryController::ZoomIn);
    list.Property("ZoomOut", &UiGalleryController::ZoomOut);
    list.Property("Markers", &UiGalleryController::Markers);
    list.Property("MarkerNames", &UiGalleryController::MarkerNames);
}

} // namespace guide
