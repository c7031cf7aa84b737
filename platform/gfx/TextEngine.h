#pragma once

#include "platform/gfx/Font.h"
#include "platform/gfx/TextLayout.h"
#include "platform/gfx/TextStyle.h"

#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

// Sets texts with the shipped fonts: rich-text parsing, word wrap (at spaces, explicit "\n",
// long words broken between characters), alignment, line spacing and measuring from the real
// font metrics. Layouts are cached by (text, style, box, scale), so asking again for an
// unchanged text returns the same layout, and the renderer reuses its rasterised glyphs.
// Main thread only.
class TextEngine {
public:
    explicit TextEngine(std::filesystem::path fontsDir);

    // The engine for the current platform's fonts (AssetsDir / "fonts"), made on first use and
    // remade when that folder changes.
    static TextEngine& Default();

    // Lays out text in a box of boxWidth × boxHeight layout units at pixelScale output pixels
    // per unit (the canvas scale). boxWidth <= 0 means no wrap limit; boxHeight only places the
    // text vertically (text taller than the box overflows it).
    std::shared_ptr<const TextLayout> Layout(std::string_view text, const TextStyle& style, float boxWidth,
                                             float boxHeight, float pixelScale = 1);

    // Preferred size in layout units: width of the widest line without wrapping, height when
    // wrapped at boxWidth.
    float PreferredWidth(std::string_view text, const TextStyle& style, float pixelScale = 1);
    float PreferredHeight(std::string_view text, const TextStyle& style, float boxWidth,
                          float pixelScale = 1);

    FontLibrary& Fonts() { return *fonts_; }

    // Cached layouts kept at most (least recently used ones go first).
    void SetCacheCapacity(size_t capacity);
    size_t CacheSize() const { return cache_.size(); }

private:
    std::shared_ptr<const TextLayout> Build(std::string_view text, const TextStyle& style, float boxWidth,
                                            float boxHeight, float pixelScale);

    struct Entry {
        std::string Key;
        std::shared_ptr<const TextLayout> Layout;
    };

    std::shared_ptr<FontLibrary> fonts_;
    std::list<Entry> lru_;
    std::unordered_map<std::string, std::list<Entry>::iterator> cache_;
    size_t capacity_ = 1024;
};

} // namespace platform
