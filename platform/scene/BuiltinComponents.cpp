#include "platform/scene/BuiltinComponents.h"

#include "platform/scene/ComponentTypes.h"
#include "platform/ui/Button.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/PinchZoomScrollView.h"
#include "platform/ui/PointerListener.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "platform/world2d/Body2D.h"
#include "platform/world2d/Camera2D.h"
#include "platform/world2d/Shape2D.h"
#include "platform/world2d/Sprite2D.h"
#include "platform/world2d/World2D.h"

namespace platform {

// An explicit list rather than self-registering objects in each component's file: the linker
// drops objects of a static library that nothing references, and their registrations with them.
// The properties are declared in each component's own file (DeclareProperties).
void RegisterBuiltinComponents() {
    ComponentTypes::Register<Image>("Image");
    ComponentTypes::Register<RawImage>("RawImage");
    ComponentTypes::Register<Text>("Text");
    ComponentTypes::Register<Button>("Button");
    ComponentTypes::Register<OpacityGroup>("OpacityGroup");
    ComponentTypes::Register<LayoutElement>("LayoutElement");
    ComponentTypes::Register<VerticalLayoutGroup>("VerticalLayoutGroup");
    ComponentTypes::Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    ComponentTypes::Register<ContentSizeFitter>("ContentSizeFitter");
    ComponentTypes::Register<ScrollRect>("ScrollRect");
    ComponentTypes::Register<PinchZoomScrollView>("PinchZoomScrollView");
    ComponentTypes::Register<PointerListener>("PointerListener");
    ComponentTypes::Register<World2D>("World2D");
    ComponentTypes::Register<Camera2D>("Camera2D");
    ComponentTypes::Register<Body2D>("Body2D");
    ComponentTypes::Register<CircleShape2D>("CircleShape2D");
    ComponentTypes::Register<BoxShape2D>("BoxShape2D");
    ComponentTypes::Register<Sprite2D>("Sprite2D");
}

} // namespace platform
