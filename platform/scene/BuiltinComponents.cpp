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
}

} // namespace platform
