#pragma once

#include "app/media/SpriteLoader.h"
#include "platform/ui/Component.h"
#include "platform/ui/WeakRef.h"

#include <memory>
#include <string>
#include <vector>

namespace guide {

// Loads packaged pictures into thumbnail frames as the scene starts: each frame gets a new
// "EmptyImage" element, FixedHeight units tall, centred (a clipping frame crops it square).
// One loader per picture, since the loads overlap and each needs its size option.
class GalleryThumbnails : public platform::Component {
public:
    // What scene and template files may set (see platform::PropertyList).
    static void DeclareProperties(platform::PropertyList<GalleryThumbnails>& list);

    std::vector<platform::WeakRef<platform::Element>> Frames;
    std::vector<std::string> Pictures; // below the packaged assets, one per frame (cycled)
    float FixedHeight = 56;

    int Loaded() const;

protected:
    void Start() override;

private:
    std::vector<std::unique_ptr<SpriteLoader>> loaders_;
};

// Registers "GalleryThumbnails" for UI files. Call once at start-up.
void RegisterMediaControllers();

} // namespace guide
