/*
 * Brings in the parts of the maze page one after another, with the delays rising from 0 for the
 * logo to 0.8 for the dialog, and ends the game through Finish.
 */
#include "app/games/UserActionVelmorinMaze.h"

namespace guide {

void UserActionVelmorinMaze::SetupGameUI() {
    SetupPage(ShellBackground::Hide, TitleKey, InfoKey);
    ShowElementWithAnimation(Logo.Get(), 0);
    ShowElementWithAnimation(Title.Get() ? &Title->GetElement() : nullptr, 0.1);
    ShowElementWithAnimation(Info.Get() ? &Info->GetElement() : nullptr, 0.2);
    FadeCurrentBackground(0, 0.3);
    FadeIn(BackBtn.Get(), 0.4);
    ShowDialog(DialogKey, DialogDelay);
}

platform::Sequence UserActionVelmorinMaze::MazeFinished() {
    co_await Finish(SuccessKey, true, 0.1f);
}

} // namespace guide
