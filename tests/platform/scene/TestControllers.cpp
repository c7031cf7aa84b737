#include "TestControllers.h"

#include "platform/core/Platform.h"
#include "platform/scene/Controllers.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Canvas.h"

namespace platform {

int PanelController::Alive = 0;

void BackCounter::Awake() {
    if (Button* button = Target.Get()) {
        click_ = button->AddClickHandler([this] { ++Clicks; });
    }
}

void BackCounter::Update() {
    if (Canvas* canvas = GetElement().GetCanvas(); canvas && canvas->GetInput().BackPressed()) {
        ++Backs;
    }
}

void RegisterTestControllers() {
    Controllers::Register<PanelController>("PanelController")
        .Bind("Panel", &PanelController::Panel)
        .Bind("Title", &PanelController::Title)
        .Bind("Ok", &PanelController::Ok)
        .Bind("Items", &PanelController::Items)
        .Bind("Speed", &PanelController::Speed)
        .Bind("Count", &PanelController::Count)
        .Bind("Flag", &PanelController::Flag)
        .Bind("Label", &PanelController::Label)
        .Bind("Tint", &PanelController::Tint)
        .Bind("Offset", &PanelController::Offset);
    Controllers::Register<BackCounter>("BackCounter").Bind("Target", &BackCounter::Target);
}

} // namespace platform
