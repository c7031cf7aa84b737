/*
 * Fills a slider with the book's labels in random order and tracks which one the visitor can
 * place. The current label is emptied when a slide begins and set again when the slider settles,
 * so a tap in between has nothing to place. Placing a label empties it too, takes its slide out
 * and, once no slides are left, starts the finish. The slider's callbacks hold the controller
 * weakly and do nothing once it is gone.
 */
#include "app/games/UserActionVelmorinBookPuzzle.h"

#include "app/games/GameRandom.h"
#include "app/games/GameVelmorinPuzzlePiece.h"
#include "app/widgets/OpacityFader.h"
#include "app/widgets/Slider2.h"
#include "platform/core/TextHelpers.h"
#include "platform/ui/Element.h"
#include "platform/ui/PropertyList.h"
#include "platform/ui/Text.h"
#include "platform/world2d/Camera2D.h"
#include "platform/world2d/Sprite2D.h"

namespace guide {

void UserActionVelmorinBookPuzzle::DeclareProperties(
    platform::PropertyList<UserActionVelmorinBookPuzzle>& list) {
    list.Inherit<GameController>();
    list.Property("PuzzleSlider", &UserActionVelmorinBookPuzzle::PuzzleSlider);
    list.Property("SliderFont", &UserActionVelmorinBookPuzzle::SliderFont);
    list.Property("Cam", &UserActionVelmorinBookPuzzle::Cam);
    list.Property("BookBackground", &UserActionVelmorinBookPuzzle::BookBackground);
}

void UserActionVelmorinBookPuzzle::SceneStarted() {
    FrameBook();
}

// Without a camera or a sprite on the book's element the view stays as it was.
void UserActionVelmorinBookPuzzle::FrameBook() {
    platform::Element* book = BookBackground.Get();
    auto* sprite = book ? book->GetComponent<platform::Sprite2D>() : nullptr;
    if (Cam != nullptr && sprite != nullptr) {
        Cam->Frame(sprite->Bounds(), FramingMargin, {0, 1});
    }
}

void UserActionVelmorinBookPuzzle::SetCurrent(const CurrentLabel& label) {
    sliderCurrentIndex = label.ListIndex;
    sliderItemCurrentIndex = label.SliderIndex;
    sliderCurrentText = label.Text;
}

void UserActionVelmorinBookPuzzle::SetupGameUI() {
    SetupPage(ShellBackground::Hide, TitleKey, InfoKey);
    Slider2* slider = PuzzleSlider.Get();
    if (slider != nullptr) {
        std::vector<std::string> labels = SplitLabels(Text(LabelsKey));
        GameRandom random = GameRandom::ForGame();
        // position is the label's place in the unshuffled list, while the loop's order is the
        // order of the slides.
        for (int position : DrawOrder(int(labels.size()), random)) {
            const std::string& label = labels[size_t(position)];
            // The first label drawn becomes current at slide 0, so it can be placed before the
            // slider has moved. With the order 2, 0, 1 the visitor starts with label 2.
            if (Current().Empty()) {
                SetCurrent({position, 0, label});
            }
            platform::Element* slide =
                slider->AddSimpleCenterText(platform::UpperLetters(label), LabelTextSize);
            if (slide == nullptr) {
                continue;
            }
            if (auto* text = slide->GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes)) {
                text->SetColor(MainColor);
                text->SetFamily(SliderFont);
            }
            // The shuffle loses the list position, so the slide carries it in a record;
            // OnAfterSlide reads it back from there.
            slide->AddComponent<GameVelmorinPuzzlePiece>()->index = position;
        }
        slider->ReloadUI(false, {});
        slider->Colorize(MainColor);
        auto self = platform::Component::WeakOf(this);
        slider->OnBeforeSlide([self](platform::Element*, int) {
            if (auto* game = self.Get()) {
                game->SetCurrent({});
            }
        });
        slider->OnAfterSlide([self](platform::Element* slide, int index) {
            auto* game = self.Get();
            auto* record = slide ? slide->GetComponent<GameVelmorinPuzzlePiece>() : nullptr;
            if (game == nullptr || record == nullptr) {
                return;
            }
            auto* text = slide->GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes);
            // The list position comes from the slide's record but the slider position from the
            // callback's argument, as the record's sliderIndex is not filled in here.
            game->SetCurrent({record->index, index, text ? text->GetText() : std::string()});
        });
    }
    ShowElementWithAnimation(Logo.Get(), 0);
    ShowElementWithAnimation(Title.Get() ? &Title->GetElement() : nullptr, 0.1);
    ShowElementWithAnimation(Info.Get() ? &Info->GetElement() : nullptr, 0.2);
    FadeCurrentBackground(0, 0.3);
    FadeIn(slider ? &slider->GetElement() : nullptr, 0.5);
    FadeIn(BackBtn.Get(), 0.6);
    ShowDialog(DialogKey, 1);
}

void UserActionVelmorinBookPuzzle::RemoveCurrentIndex() {
    Slider2* slider = PuzzleSlider.Get();
    // Copied first, because SetCurrent({}) below resets the member and the removal still needs the
    // position.
    const int index = sliderItemCurrentIndex;
    // The placed label is no longer the visitor's: until the slider settles on the next one, a
    // tap places nothing (it would place the same label twice and take the wrong slide out).
    SetCurrent({});
    if (slider == nullptr || index < 0) {
        return;
    }
    auto self = platform::Component::WeakOf(this);
    // The test for an empty slider sits in the removal's callback. The removal runs as the
    // slider's sequence but the finish as the controller's, and both are looked up again because
    // either may have gone in the meantime.
    slider->StartSequence(slider->RemoveFromIndex(index, [self] {
        auto* game = self.Get();
        Slider2* s = game ? game->PuzzleSlider.Get() : nullptr;
        if (s == nullptr) {
            return;
        }
        s->Colorize(game->MainColor);
        if (s->Slides().empty()) {
            game->StartSequence(game->BookFinished());
        }
    }));
}

platform::Sequence UserActionVelmorinBookPuzzle::BookFinished() {
    co_await Finish(SuccessKey, true, 0.01f);
}

} // namespace guide
