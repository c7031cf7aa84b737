/*
 * Starts a picture load for the frames that still exist when the component starts, and keeps the
 * loaders so Loaded() can add up their progress. It also registers the media components by name
 * and declares which fields scene files may set.
 */
#include "app/media/GalleryThumbnails.h"

#include "app/media/VideoHandler.h"
#include "app/media/YoutubePlayer.h"

#include "platform/ui/PropertyList.h"

#include "platform/scene/ComponentTypes.h"
#include "platform/ui/Element.h"

namespace guide {

void GalleryThumbnails::Start() {
    // Also keeps the modulo below from dividing by zero.
    if (Pictures.empty()) {
        return;
    }
    // A missing frame still uses up its index, so the other frames keep their pictures.
    for (size_t i = 0; i < Frames.size(); ++i) {
        platform::Element* frame = Frames[i].Get();
        if (!frame) {
            continue;
        }
        auto loader = std::make_unique<SpriteLoader>(*this);
        loader->AutoCreateImageMode(-1);
        loader->SetFixedHeight(FixedHeight);
        // Pictures repeat: with three of them, the frame at index 4 gets picture 4 % 3 = 1.
        loader->Load(frame, Pictures[i % Pictures.size()], 0, true);
        loaders_.push_back(std::move(loader));
    }
}

int GalleryThumbnails::Loaded() const {
    int count = 0;
    for (const auto& loader : loaders_) {
        count += loader->Completed();
    }
    return count;
}

void RegisterMediaControllers() {
    platform::ComponentTypes::Register<GalleryThumbnails>("GalleryThumbnails",
                                                          platform::ListedIn::Controllers);
    platform::ComponentTypes::Register<VideoHandler>("VideoHandler", platform::ListedIn::Controllers);
    platform::ComponentTypes::Register<YoutubePlayer>("YoutubePlayer", platform::ListedIn::Controllers);
}

void GalleryThumbnails::DeclareProperties(platform::PropertyList<GalleryThumbnails>& list) {
    list.Property("Frames", &GalleryThumbnails::Frames);
    list.Property("Pictures", &GalleryThumbnails::Pictures);
    list.Property("FixedHeight", &GalleryThumbnails::FixedHeight);
}

} // namespace guide
