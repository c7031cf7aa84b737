/*
 * Finds, opens and caches font files through SDL_ttf. FontLibrary starts SDL_ttf and stops it
 * again; Get looks in the cache first, then lets FileFor choose a file and say which styles must
 * be synthesised. A Font owns its open handle and closes it when the last shared pointer goes.
 * Callers must therefore let go of their fonts before the library is destroyed, as a font has to
 * be closed while SDL_ttf is still running.
 */
#include "platform/gfx/Font.h"

#include "platform/core/Failure.h"
#include "platform/core/Log.h"

#include <SDL_ttf.h>

#include <algorithm>

namespace platform {

Font::Font(_TTF_Font* font) : font_(font) {}

Font::~Font() {
    TTF_CloseFont(font_);
}

int Font::Ascent() const {
    return TTF_FontAscent(font_);
}
int Font::Descent() const {
    // SDL_ttf gives the descent as a negative offset from the baseline; the sign is turned so that
    // callers get a positive distance.
    return -TTF_FontDescent(font_);
}
int Font::LineSkip() const {
    return TTF_FontLineSkip(font_);
}

int Font::MeasureWidth(const std::string& utf8) const {
    if (utf8.empty()) {
        return 0;
    }
    int w = 0, h = 0;
    // Text that cannot be measured counts as having no width, the same as empty text.
    if (TTF_SizeUTF8(font_, utf8.c_str(), &w, &h) != 0) {
        return 0;
    }
    return w;
}

int Font::Advance(char32_t codePoint) const {
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(font_, Uint32(codePoint), &minX, &maxX, &minY, &maxY, &advance) != 0) {
        return 0;
    }
    return advance;
}

bool Font::HasGlyph(char32_t codePoint) const {
    return TTF_GlyphIsProvided32(font_, Uint32(codePoint)) != 0;
}

namespace {

std::string FilePrefix(const std::string& family) {
    if (family == "Sans") {
        return "NotoSans";
    }
    if (family == "Serif") {
        return "NotoSerif";
    }
    return family;
}

} // namespace

FontLibrary::FontLibrary(std::filesystem::path fontsDir) : dir_(std::move(fontsDir)) {
    if (TTF_Init() != 0) {
        throw Failure(std::string("FontLibrary: cannot start SDL_ttf: ") + TTF_GetError());
    }
    std::error_code ec;
    // The regular Sans face is required at the start because FileFor falls back to it for unknown
    // families.
    if (!std::filesystem::exists(dir_ / (FilePrefix("Sans") + "-Regular.ttf"), ec)) {
        // A destructor does not run for an object whose constructor throws, so SDL_ttf is stopped
        // here.
        TTF_Quit();
        throw Failure("FontLibrary: no Sans font (" + FilePrefix("Sans") + "-Regular.ttf) in " +
                      dir_.string());
    }
}

FontLibrary::~FontLibrary() {
    // The cached fonts must close before SDL_ttf stops, and member destruction would come too late
    // for that.
    fonts_.clear();
    TTF_Quit();
}

std::filesystem::path FontLibrary::FileFor(const std::string& family, bool bold, bool italic,
                                           bool& synthItalic, bool& synthBold) {
    std::string prefix = FilePrefix(family);
    std::error_code ec;
    // The regular file alone decides whether a family exists: one with only a bold file is
    // replaced by Sans, with one warning per family.
    if (!std::filesystem::exists(dir_ / (prefix + "-Regular.ttf"), ec)) {
        if (!warnedFamilies_[family]) {
            warnedFamilies_[family] = true;
            Log::Warning("FontLibrary: no font family \"" + family + "\" in " + dir_.string() +
                         ", using Sans");
        }
        prefix = FilePrefix("Sans");
    }
    // Preferred files for the face, best first; a missing style is synthesised.
    struct Candidate {
        const char* Suffix;
        bool HasBold, HasItalic;
    };
    std::vector<Candidate> candidates;
    if (bold && italic) {
        candidates = {{"-BoldItalic", true, true}, {"-Bold", true, false}, {"-Italic", false, true}};
    } else if (bold) {
        candidates = {{"-Bold", true, false}};
    } else if (italic) {
        candidates = {{"-Italic", false, true}};
    }
    candidates.push_back({"-Regular", false, false});
    for (const auto& c : candidates) {
        auto file = dir_ / (prefix + c.Suffix + ".ttf");
        if (std::filesystem::exists(file, ec)) {
            // Only what the file lacks is synthesised. For bold italic with just "-Bold" and
            // "-Regular" present, "-Bold" is chosen, synthBold is false and synthItalic is true.
            synthBold = bold && !c.HasBold;
            synthItalic = italic && !c.HasItalic;
            return file;
        }
    }
    return dir_ / (prefix + "-Regular.ttf");
}

std::shared_ptr<const Font> FontLibrary::Get(const std::string& family, bool bold, bool italic,
                                             int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, MaxPixelSize);
    // The key holds the family as asked for, so an unknown family gets its own entry beside Sans
    // even though both open the same file.
    auto key = std::make_tuple(family, bold, italic, pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        it->second.LastUse = ++uses_;
        return it->second.Opened;
    }
    bool synthItalic = false, synthBold = false;
    auto file = FileFor(family, bold, italic, synthItalic, synthBold);
    TTF_Font* handle = TTF_OpenFont(file.string().c_str(), pixelSize);
    if (!handle) {
        throw Failure("FontLibrary: cannot open " + file.string() + ": " + TTF_GetError());
    }
    // The style is set before the font is shared, since the cached handle serves every caller with
    // the same key.
    TTF_SetFontStyle(handle, (synthBold ? TTF_STYLE_BOLD : 0) | (synthItalic ? TTF_STYLE_ITALIC : 0));
    auto font = std::make_shared<const Font>(handle);
    // Texts use a handful of sizes; a bounded cache keeps odd sizes from piling up open fonts.
    constexpr size_t capacity = 48;
    // At 48 entries the one with the lowest use number makes room for the new one, so the cache
    // never grows past 48. A caller still holding the removed font keeps it open.
    if (fonts_.size() >= capacity) {
        auto oldest = std::min_element(fonts_.begin(), fonts_.end(), [](const auto& a, const auto& b) {
            return a.second.LastUse < b.second.LastUse;
        });
        fonts_.erase(oldest);
    }
    fonts_.emplace(key, Entry{font, ++uses_});
    return font;
}

} // namespace platform
