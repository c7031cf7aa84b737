/*
 * Runs the page around a tile puzzle: it sets the texts, tints the tray, fits the frame to the
 * board and brings the parts in one after another. The board is run by the GameVelmorinPuzzle
 * component on the same element, which is looked up when needed and may be absent. The end of the
 * game goes through Finish of the base class.
 */
#include "app/games/UserActionVelmorinPuzzle.h"

#include "app/games/GameVelmorinPuzzle.h"
#include "app/widgets/Slider2.h"
#include "platform/ui/Element.h"
#include "platform/ui/PropertyList.h"

namespace guide {

void UserActionVelmorinPuzzle::DeclareProperties(platform::PropertyList<UserActionVelmorinPuzzle>& list) {
    list.Inherit<GameController>();
    list.Property("TargetOuterBoxOfPuzzle", &UserActionVelmorinPuzzle::TargetOuterBoxOfPuzzle);
    list.Property("Slider", &UserActionVelmorinPuzzle::Slider);
    list.Property("TitleTranslationVariable", &UserActionVelmorinPuzzle::TitleTranslationVariable);
    list.Property("InfoTranslationVariable", &UserActionVelmorinPuzzle::InfoTranslationVariable);
    list.Property("SuccessTranslationVariable", &UserActionVelmorinPuzzle::SuccessTranslationVariable);
}

void UserActionVelmorinPuzzle::SetupGameUI() {
    SetupPage(ShellBackground::FadeOut, TitleTranslationVariable, InfoTranslationVariable);
    if (Slider2* tray = Slider.Get(); tray != nullptr && SelectedProject) {
        tray->Colorize(SelectedProject->Color);
    }
    // The frame's other parts (its card and shadow) hug the board, whose size the pictures decide.
    auto* puzzle = GetElement().GetComponent<GameVelmorinPuzzle>();
    platform::Element* board = puzzle ? puzzle->Target.Get() : nullptr;
    if (platform::Element* frame = TargetOuterBoxOfPuzzle.Get(); frame != nullptr && board != nullptr) {
        for (platform::Element* part : frame->Children()) {
            // The board can be a child of the frame too; it is the measure for the others, so it
            // is passed over.
            if (part != board) {
                part->SetSize(board->Size());
                part->SetLocalPosition(board->LocalPosition());
            }
        }
    }
    // The delays rise from 0.1 for the logo to 0.6 for the back button, so the dialog at 1 comes
    // after every part has started.
    ShowElementWithAnimation(Logo.Get(), 0.1);
    ShowElementWithAnimation(Title.Get() ? &Title->GetElement() : nullptr, 0.2);
    ShowElementWithAnimation(Info.Get() ? &Info->GetElement() : nullptr, 0.3);
    ShowElementWithAnimation(TargetOuterBoxOfPuzzle.Get(), 0.4);
    ShowElementWithAnimation(Slider.Get() ? &Slider->GetElement() : nullptr, 0.5);
    FadeIn(BackBtn.Get(), 0.6);
    ShowDialog(DialogKey, DialogDelay);
}

void UserActionVelmorinPuzzle::StackActionHandler() {
    // A drag under way is dropped before the base class handles the action, so no tile is still
    // held at that point.
    if (auto* puzzle = GetElement().GetComponent<GameVelmorinPuzzle>()) {
        puzzle->CancelDrag();
    }
    GameController::StackActionHandler();
}

platform::Sequence UserActionVelmorinPuzzle::PuzzleFinished() {
    co_await Finish(SuccessTranslationVariable, true, std::nullopt);
}

} // namespace guide
