#pragma once

#include "platform/core/Sequence.h"
#include "platform/gfx/Picture.h"
#include "platform/ui/WeakRef.h"

#include <string>

namespace platform {
class Element;
}

namespace guide {

// The result of one picture load, with the loader's counters after it.
struct SpriteLoaderCallback {
    bool Status = false;                         // true on success
    platform::WeakRef<platform::Element> Object; // the element that shows or was to show the picture
    platform::PicturePtr Texture;                // empty on failure
    int Count = 0;
    int Handled = 0;
    int Completed = 0;
    float Height = 0; // the height given to the element; 0 on failure
};

// A component that takes loader results by routine name (OnComplete(method)) implements this.
class SpriteLoaderRoutines {
public:
    virtual ~SpriteLoaderRoutines() = default;
    // The named routine's step sequence for one result; an empty (invalid) Sequence when the
    // component has no routine of that name.
    virtual platform::Sequence SpriteLoaderRoutine(const std::string& method,
                                                   SpriteLoaderCallback result) = 0;
};

// The rich-text layout's side of OnComplete(parseHTMLClass): one step per result.
class SpriteLoaderParser {
public:
    virtual ~SpriteLoaderParser() = default;
    virtual platform::Sequence parserSpriteLoaded(SpriteLoaderCallback result) = 0;
};

} // namespace guide
