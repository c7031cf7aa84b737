#pragma once

#include "app/widgets/Slider2.h"
#include "platform/ui/Component.h"
#include "platform/ui/WeakRef.h"

#include <string>
#include <vector>

namespace guide {

// Fills a content slider with packaged pictures named in a scene or template file: when it
// starts, the slider reads Images (with the subtitles Texts) from Folder below the assets folder,
// one after another, as a gallery does with a project's pictures.
class Slider2PictureList : public platform::Component {
public:
    // What scene and template files may set (see platform::PropertyList).
    static void DeclareProperties(platform::PropertyList<Slider2PictureList>& list);

    platform::WeakRef<Slider2> Slider;
    std::string Folder;
    std::vector<std::string> Images;
    std::vector<std::string> Texts;

protected:
    void Start() override;
};

} // namespace guide
