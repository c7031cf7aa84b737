/*
 * Keeps a tally as an unbroken run of lit boxes. SetupGameUI shows the stored marks and connects
 * the buttons to BoxTapped, which starts ToggleActiveState; that stores the new tally, repaints
 * the boxes in a ripple and goes on to Finished when all are found. toggleActiveStateIsInProgress
 * links the two: while it is set, taps are dropped.
 */
#include "app/games/UserActionVelmorinSnail.h"

#include "app/games/FoundMarks.h"
#include "app/games/SearchBoxes.h"
#include "app/widgets/AnimHelper.h"
#include "app/widgets/OpacityFader.h"
#include "app/widgets/Slider2.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/PropertyList.h"

namespace guide {

void UserActionVelmorinSnail::DeclareProperties(platform::PropertyList<UserActionVelmorinSnail>& list) {
    list.Inherit<GameController>();
    list.Property("ImageSlider", &UserActionVelmorinSnail::ImageSlider);
    list.Property("Boxes", &UserActionVelmorinSnail::Boxes);
}

void UserActionVelmorinSnail::SetupGameUI() {
    SetupPage(ShellBackground::Keep, TitleKey, InfoKey);
    if (Slider2* slider = ImageSlider.Get()) {
        slider->ReloadUI(true, {});
        platform::OpacityGroup& group = OpacityFader::GroupOf(slider->GetElement());
        group.SetInteractable(true);
        group.SetBlocksRaycasts(true);
    }
    ShowElementWithAnimation(Logo.Get(), 0);
    ShowElementWithAnimation(Title.Get() ? &Title->GetElement() : nullptr, 0.1);
    ShowElementWithAnimation(Info.Get() ? &Info->GetElement() : nullptr, 0.2);
    ShowElementWithAnimation(ImageSlider.Get() ? &ImageSlider->GetElement() : nullptr, 0.3);
    FoundMarks marks(platform::Platform::Current().Prefs(), KeyPrefix, int(Boxes.size()));
    // The click handlers hold weak references only: when the game is gone a click does nothing,
    // and a box that is gone reaches BoxTapped as null, which ignores it.
    auto self = platform::Component::WeakOf(this);
    for (size_t i = 0; i < Boxes.size(); ++i) {
        // Each box has its own try, so one that is missing or has no button is logged and the rest
        // are still set up.
        try {
            platform::Element* box = Boxes[i].Get();
            if (box == nullptr) {
                throw platform::Failure("box " + std::to_string(i) + " is missing");
            }
            if (auto* image = box->GetComponentInChildren<platform::Image>(platform::IncludeInactive::Yes)) {
                image->SetColor(SecondaryColor);
            }
            auto* button = box->GetComponent<platform::Button>();
            if (button == nullptr) {
                throw platform::Failure("box " + std::to_string(i) + " has no button");
            }
            auto weakBox = box->Weak();
            clicks_.push_back(button->AddClickHandler([self, weakBox] {
                if (auto* game = self.Get()) {
                    game->BoxTapped(weakBox.Get());
                }
            }));
            // The boxes come in from left to right of the list: box 0 after 0.3 seconds, box 4
            // after 0.3 + 0.4 = 0.7.
            ShowFoundLook(Anim, *box, marks.Found(int(i)), 0.3 + 0.1 * double(i), true);
        } catch (const std::exception& e) {
            platform::Log::Error(platform::FailureText("UserActionVelmorinSnail.SetupGameUI error: ", e));
        }
    }
    FadeIn(BackBtn.Get(), 0.3);
    ShowDialog(DialogKey, 1);
}

void UserActionVelmorinSnail::BoxTapped(platform::Element* box) {
    if (toggleActiveStateIsInProgress || box == nullptr) {
        return;
    }
    try {
        // The place among the siblings serves as the box number, so the boxes must be the first
        // children of their parent and stand there in the order of Boxes.
        StartSequence(ToggleActiveState(box->SiblingIndex(), 0, false));
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureText("UserActionVelmorinSnail box click failed: ", e));
    }
}

platform::Sequence UserActionVelmorinSnail::ToggleActiveState(int selectedValue, int index, bool) {
    // Every way out has to clear this again, or BoxTapped would ignore all later taps.
    toggleActiveStateIsInProgress = true;
    const int count = int(Boxes.size());
    if (count == 0 || index < 0 || index >= count) {
        platform::Log::Error("UserActionVelmorinSnail.ToggleActiveState error: invalid index value (index: " +
                             std::to_string(index) + ", length: " + std::to_string(count) + ")");
        toggleActiveStateIsInProgress = false;
        co_return;
    }
    // The whole tally is stored before the ripple shows it, so leaving the game mid-ripple keeps
    // a tally that the boxes can show (boxes 0 to selectedValue found).
    FoundMarks marks(platform::Platform::Current().Prefs(), KeyPrefix, count);
    // With 5 boxes and selectedValue 2, boxes 0 to 2 are set and 3 and 4 cleared. The tapped box
    // itself stays lit, so a tap can lower the tally to one but not to none.
    for (int i = 0; i < count; ++i) {
        marks.Set(i, i <= selectedValue);
    }
    marks.Save();
    // index only decides where the repainting begins; the marks above were written for all boxes.
    for (int i = index; i < count; ++i) {
        if (platform::Element* box = Boxes[size_t(i)].Get()) {
            ShowFoundLook(Anim, *box, i <= selectedValue, 0, false);
        }
        // There is no wait after the last box: 5 boxes take 4 x 0.05 = 0.2 seconds.
        if (i + 1 < count) {
            co_await platform::WaitSeconds(RippleSeconds);
        }
    }
    if (marks.AllFound()) {
        co_await Finished();
    }
    toggleActiveStateIsInProgress = false;
}

platform::Sequence UserActionVelmorinSnail::Finished() {
    FoundMarks marks(platform::Platform::Current().Prefs(), KeyPrefix, int(Boxes.size()));
    // The marks are emptied and saved before the finish is awaited, so leaving during it still
    // makes the next visit start from nothing.
    marks.Clear();
    marks.Save();
    DisableBoxes(Boxes);
    co_await Finish(SuccessKey, false, std::nullopt);
}

} // namespace guide
