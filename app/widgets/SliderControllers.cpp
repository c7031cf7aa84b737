#include "app/widgets/SliderControllers.h"

#include "app/widgets/ScrollDirectionCalculator.h"
#include "app/widgets/Slider.h"
#include "app/widgets/Slider2.h"
#include "app/widgets/Slider2PictureList.h"
#include "platform/scene/Controllers.h"

namespace guide {

void RegisterSliderControllers() {
    using platform::Controllers;
    Controllers::Register<Slider>("Slider")
        .Bind("AutoInitialize", &Slider::AutoInitialize)
        .Bind("MouseMoveAllowed", &Slider::MouseMoveAllowed)
        .Bind("UseFadeAnimation", &Slider::UseFadeAnimation)
        .Bind("FullScreenMouseMoveNeeded", &Slider::FullScreenMouseMoveNeeded)
        .Bind("AutoSlideInterval", &Slider::AutoSlideInterval)
        .Bind("SetUIColorTo", &Slider::SetUIColorTo)
        .Bind("CircleContainer", &Slider::CircleContainer)
        .Bind("SlideCountContainer", &Slider::SlideCountContainer)
        .Bind("PrevButton", &Slider::PrevButton)
        .Bind("NextButton", &Slider::NextButton)
        .Bind("CircleWidth", &Slider::CircleWidth)
        .Bind("InactiveUIButtonAlpha", &Slider::InactiveUIButtonAlpha);
    Controllers::Register<Slider2>("Slider2")
        .Bind("ImageViewerMode", &Slider2::ImageViewerMode)
        .Bind("ShowCircles", &Slider2::ShowCircles)
        .Bind("DraggableByMouse", &Slider2::DraggableByMouse)
        .Bind("UIButtons", &Slider2::UIButtons)
        .Bind("VisibleSlides", &Slider2::VisibleSlides)
        .Bind("fixSlideSize", &Slider2::fixSlideSize)
        .Bind("AutoSlideInterval", &Slider2::AutoSlideInterval)
        .Bind("SetUIColorTo", &Slider2::SetUIColorTo)
        .Bind("InitialTexts", &Slider2::InitialTexts)
        .Bind("imageViewerPaddingOnSide", &Slider2::imageViewerPaddingOnSide)
        .Bind("imageViewerSlideMinus", &Slider2::imageViewerSlideMinus)
        .Bind("imageViewerPaddingSum", &Slider2::imageViewerPaddingSum);
    Controllers::Register<ScrollDirectionCalculator>("ScrollDirectionCalculator");
    Controllers::Register<Slider2PictureList>("Slider2PictureList")
        .Bind("Slider", &Slider2PictureList::Slider)
        .Bind("Folder", &Slider2PictureList::Folder)
        .Bind("Images", &Slider2PictureList::Images)
        .Bind("Texts", &Slider2PictureList::Texts);
}

} // namespace guide
