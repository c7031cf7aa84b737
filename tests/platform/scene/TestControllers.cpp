/*
 * Gives scene tests two components whose public fields and counters show what was done to them.
 * DeclareProperties ties field names to members, and RegisterTestControllers makes both types
 * known to ComponentTypes.
 */
#include "TestControllers.h"

#include "platform/core/Platform.h"
#include "platform/scene/ComponentTypes.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PropertyList.h"

namespace platform {

int PanelController::Alive = 0;

void BackCounter::Awake() {
    // Without a button no handler is added, and Clicks stays 0.
    if (Button* button = Target.Get()) {
        // The handler captures this, so the subscription is held in a member that goes away
        // together with the component.
        click_ = button->AddClickHandler([this] { ++Clicks; });
    }
}

void BackCounter::Update() {
    // The canvas is checked first because its input is read through it.
    if (Canvas* canvas = GetElement().GetCanvas(); canvas && canvas->GetInput().BackPressed()) {
        ++Backs;
    }
}

void PanelController::DeclareProperties(PropertyList<PanelController>& list) {
    list.Property("Panel", &PanelController::Panel);
    list.Property("Title", &PanelController::Title);
    list.Property("Ok", &PanelController::Ok);
    list.Property("Items", &PanelController::Items);
    list.Property("Speed", &PanelController::Speed);
    list.Property("Count", &PanelController::Count);
    list.Property("Flag", &PanelController::Flag);
    list.Property("Label", &PanelController::Label);
    list.Property("Tint", &PanelController::Tint);
    list.Property("Offset", &PanelController::Offset);
}

void BackCounter::DeclareProperties(PropertyList<BackCounter>& list) {
    list.Property("Target", &BackCounter::Target);
}

void RegisterTestControllers() {
    ComponentTypes::Register<PanelController>("PanelController", ListedIn::Controllers);
    ComponentTypes::Register<BackCounter>("BackCounter", ListedIn::Controllers);
}

} // namespace platform
