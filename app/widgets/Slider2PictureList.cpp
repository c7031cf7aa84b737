/*
 * Hands a list of packaged pictures to a slider once, at start. A missing slider or a refused
 * folder is logged and ends the start with nothing added.
 */
#include "app/widgets/Slider2PictureList.h"

#include "platform/ui/PropertyList.h"

#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/scene/ElementPath.h"
#include "platform/ui/Element.h"

namespace guide {

void Slider2PictureList::Start() {
    Slider2* slider = Slider.Get();
    if (!slider) {
        platform::Log::Error("Slider2PictureList on " + GetElement().Path() + ": no slider to fill");
        return;
    }
    // An empty Folder skips this check and stands for the assets folder itself.
    if (!Folder.empty() && !platform::IsSafeAssetPath(Folder)) {
        platform::Log::Error("Slider2PictureList on " + GetElement().Path() + ": \"" + Folder +
                             "\" is not a folder below the assets");
        return;
    }
    const auto folder = platform::Platform::Current().GetPaths().AssetsDir / Folder;
    // The sequence runs on the slider, not on this component, and takes its lists by value, so it
    // works on copies.
    slider->StartSequence(slider->AddMultipleImages(Images, Texts, folder.string(), 0));
}

void Slider2PictureList::DeclareProperties(platform::PropertyList<Slider2PictureList>& list) {
    list.Property("Slider", &Slider2PictureList::Slider);
    list.Property("Folder", &Slider2PictureList::Folder);
    list.Property("Images", &Slider2PictureList::Images);
    list.Property("Texts", &Slider2PictureList::Texts);
}

} // namespace guide
