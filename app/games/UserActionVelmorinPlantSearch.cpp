/*
 * Runs a search with several tasks: a slider chooses the task, and each task has its own slider of
 * pictures while all tasks share one row of boxes. The boxes show the saved marks of the current
 * task, so changing the task reloads their looks from the preferences. A tap flips one mark and
 * saves it. When the marks of all tasks are set, the boxes are switched off, the marks are cleared
 * and the game finishes.
 */
#include "app/games/UserActionVelmorinPlantSearch.h"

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
#include "platform/ui/Text.h"

namespace guide {

namespace {

// Accepts null, so callers can pass Child(n) of a slide without checking it, and finds texts that
// are inactive too.
platform::Text* TextIn(platform::Element* element) {
    return element ? element->GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes)
                   : nullptr;
}

} // namespace

void UserActionVelmorinPlantSearch::DeclareProperties(
    platform::PropertyList<UserActionVelmorinPlantSearch>& list) {
    list.Inherit<GameController>();
    list.Property("CategorySlider", &UserActionVelmorinPlantSearch::CategorySlider);
    list.Property("SubSliders", &UserActionVelmorinPlantSearch::SubSliders);
    list.Property("ImagesOfGroup1", &UserActionVelmorinPlantSearch::ImagesOfGroup1);
    list.Property("ImagesOfGroup2", &UserActionVelmorinPlantSearch::ImagesOfGroup2);
    list.Property("ImagesOfGroup3", &UserActionVelmorinPlantSearch::ImagesOfGroup3);
    list.Property("TextsOfGroup1", &UserActionVelmorinPlantSearch::TextsOfGroup1);
    list.Property("TextsOfGroup2", &UserActionVelmorinPlantSearch::TextsOfGroup2);
    list.Property("TextsOfGroup3", &UserActionVelmorinPlantSearch::TextsOfGroup3);
    list.Property("Boxes", &UserActionVelmorinPlantSearch::Boxes);
}

// Any index other than 0 or 1 gives the third group, here and in TextsOf, so a fourth entry in
// SubSliders would repeat the third group's pictures and captions.
const std::vector<platform::PicturePtr>& UserActionVelmorinPlantSearch::ImagesOf(int c) const {
    return c == 0 ? ImagesOfGroup1 : c == 1 ? ImagesOfGroup2 : ImagesOfGroup3;
}

const std::vector<std::string>& UserActionVelmorinPlantSearch::TextsOf(int c) const {
    return c == 0 ? TextsOfGroup1 : c == 1 ? TextsOfGroup2 : TextsOfGroup3;
}

// One rule for reading and writing, so a game of any size keeps each mark in its own key (with
// three tasks of three boxes it is the usual 3 × task + box).
int UserActionVelmorinPlantSearch::KeyOf(int categoryIndex, int index) const {
    // With three boxes, box 1 of task 2 has key 2 × 3 + 1 = 7. The box count is the multiplier, so
    // changing it moves the saved marks of every task after the first to other keys.
    return categoryIndex * int(Boxes.size()) + index;
}

// The keys run from 0 to one below this number: three tasks of three boxes give 9 marks, keys 0 to
// 8.
int UserActionVelmorinPlantSearch::MarkCount() const {
    return int(Boxes.size() * SubSliders.size());
}

void UserActionVelmorinPlantSearch::SetupGameUI() {
    SetupPage(ShellBackground::Keep, TitleKey, "");
    if (Slider2* slider = CategorySlider.Get()) {
        // The text keys count from 1 but the tasks from 0, so the slide made for c = 1 belongs to
        // category 0.
        for (int c = 1; c <= 3; ++c) {
            platform::Element* slide = slider->AddCustom(
                CategoryTemplate, Text("game_velmorin_plant_search_category" + std::to_string(c)), false);
            if (slide == nullptr) {
                continue;
            }
            if (platform::Text* task = TextIn(slide->Child(0))) {
                task->SetText(Text("game_velmorin_plant_search_category" + std::to_string(c)));
            }
            if (platform::Text* sub = TextIn(slide->Child(1))) {
                sub->SetText(Text("game_velmorin_plant_search_category_subtext"));
                sub->SetColor(MainColor);
            }
        }
        slider->ImageViewerMode = false;
        slider->ReloadUI(false, {});
        slider->Colorize(MainColor);
        auto self = platform::Component::WeakOf(this);
        // category still holds the old task while the slider moves, so HideCategory switches off
        // the pictures being left; ShowCategory then sets the new one once the slider has settled.
        slider->OnBeforeSlide([self](platform::Element*, int) {
            if (auto* game = self.Get()) {
                game->HideCategory();
            }
        });
        slider->OnAfterSlide([self](platform::Element*, int index) {
            if (auto* game = self.Get()) {
                game->ShowCategory(index, 0);
            }
        });
        platform::OpacityGroup& group = OpacityFader::GroupOf(slider->GetElement());
        group.SetInteractable(true);
        group.SetBlocksRaycasts(true);
    }
    // The first task is shown directly, without waiting for a slide.
    ShowCategory(0, 0.3);
    ShowElementWithAnimation(Logo.Get(), 0);
    ShowElementWithAnimation(Title.Get() ? &Title->GetElement() : nullptr, 0.1);
    ShowElementWithAnimation(CategorySlider.Get() ? &CategorySlider->GetElement() : nullptr, 0.2);
    FadeIn(BackBtn.Get(), 0.3);
    auto self = platform::Component::WeakOf(this);
    for (auto& weak : Boxes) {
        platform::Element* box = weak.Get();
        if (box == nullptr) {
            continue;
        }
        if (auto* image = box->GetComponentInChildren<platform::Image>(platform::IncludeInactive::Yes)) {
            image->SetColor(SecondaryColor);
        }
        if (auto* button = box->GetComponent<platform::Button>()) {
            clicks_.push_back(button->AddClickHandler([self, weakBox = box->Weak()] {
                auto* game = self.Get();
                if (game != nullptr && weakBox.Get() != nullptr) {
                    // The box's place among its siblings serves as its index in Boxes, so the
                    // order in the scene has to match the order of that list. It is read at the
                    // tap, not when the handler is added.
                    game->StartSequence(game->ToggleActiveState(weakBox->SiblingIndex(), false));
                }
            }));
        }
    }
    ShowDialog(DialogKey, 1);
}

// An index out of range changes nothing. The category is set before its slider is looked up, so
// later taps count for the new task even if that slider is missing.
void UserActionVelmorinPlantSearch::ShowCategory(int setCategoryTo, double delay) {
    if (setCategoryTo < 0 || setCategoryTo >= int(SubSliders.size())) {
        return;
    }
    category = setCategoryTo;
    Slider2* slider = SubSliders[size_t(category)].Get();
    if (slider == nullptr) {
        return;
    }
    slider->GetElement().SetActive(true);
    slider->ImageViewerMode = false;
    // The slides are added on the first visit and reused afterwards; a container that already has
    // children is left as it is.
    if (slider->Slides().empty() && slider->SlidesContainer() &&
        slider->SlidesContainer()->ChildCount() == 0) {
        const auto& images = ImagesOf(category);
        const auto& texts = TextsOf(category);
        for (size_t i = 0; i < images.size(); ++i) {
            platform::Element* slide = slider->AddCustom(ImageTemplate, "", false);
            if (slide == nullptr) {
                continue;
            }
            if (platform::Element* picture = slide->Child(0)) {
                if (auto* image = picture->GetComponent<platform::Image>()) {
                    image->SetPicture(images[i]);
                }
            }
            if (platform::Text* caption = TextIn(slide->Child(1))) {
                // Captions count from 1, and a picture without a text keeps its bare number: with
                // two texts, the third picture shows "3. ".
                caption->SetText(std::to_string(i + 1) + ". " +
                                 (i < texts.size() ? texts[i] : std::string()));
            }
        }
    }
    slider->ReloadUI(false, {});
    slider->Colorize(MainColor);
    if (Anim != nullptr) {
        OpacityFader::GroupOf(slider->GetElement());
        Anim->Get(&slider->GetElement()).Alpha(1, false).Run(delay);
    }
    // Read afresh on each call, so marks saved in an earlier session show up as well.
    FoundMarks marks(platform::Platform::Current().Prefs(), KeyPrefix, MarkCount());
    for (size_t i = 0; i < Boxes.size(); ++i) {
        // The try is inside the loop so that one missing box is logged and the others still get
        // their look.
        try {
            platform::Element* box = Boxes[i].Get();
            if (box == nullptr) {
                throw platform::Failure("box " + std::to_string(i) + " is missing");
            }
            // The boxes start 0.1 after the pictures and react while they fade, so the visitor
            // need not wait after changing the task.
            ShowFoundLook(Anim, *box, marks.Found(KeyOf(category, int(i))), delay + 0.1, true);
        } catch (const std::exception& e) {
            platform::Log::Error(
                platform::FailureText("UserActionVelmorinPlantSearch.SetupGameUI error: ", e));
        }
    }
}

// Switches the pictures off at once without a fade; ShowCategory makes the element active again.
void UserActionVelmorinPlantSearch::HideCategory() {
    if (category >= 0 && category < int(SubSliders.size())) {
        if (Slider2* slider = SubSliders[size_t(category)].Get()) {
            slider->GetElement().SetActive(false);
        }
    }
}

platform::Sequence UserActionVelmorinPlantSearch::ToggleActiveState(int index, bool) {
    if (index < 0 || index >= int(Boxes.size())) {
        co_return;
    }
    FoundMarks marks(platform::Platform::Current().Prefs(), KeyPrefix, MarkCount());
    // The key uses the task shown at the tap, so the same box has a separate mark in each task.
    const int key = KeyOf(category, index);
    // A second tap on a found box takes its mark away again.
    const bool wasFound = marks.Found(key);
    if (platform::Element* box = Boxes[size_t(index)].Get()) {
        ShowFoundLook(Anim, *box, !wasFound, 0, false);
    }
    marks.Set(key, !wasFound);
    marks.Save();
    // Counts the marks of all tasks, not just the current one: with three tasks of three boxes the
    // game goes on until all 9 are set.
    if (!marks.AllFound()) {
        co_return;
    }
    // The boxes go off before the marks are cleared; otherwise a tap during the finish would store
    // a new mark in the emptied set.
    DisableBoxes(Boxes);
    // Cleared and saved ahead of the finish, so the next game starts without marks even if the
    // page is left before Finish is done.
    marks.Clear();
    marks.Save();
    co_await Finish(SuccessKey, false, std::nullopt);
}

} // namespace guide
