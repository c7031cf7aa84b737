#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

struct _TTF_Font;

namespace platform {

// One font file opened at one pixel size (an SDL2_ttf font). Main thread only.
class Font {
public:
    // Takes ownership of an opened font.
    explicit Font(_TTF_Font* font);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    _TTF_Font* Handle() const { return font_; }
    int Ascent() const;   // pixels above the baseline
    int Descent() const;  // pixels below the baseline (positive)
    int LineSkip() const; // recommended distance between baselines
    // Advance width of UTF-8 text in pixels (kerning included).
    int MeasureWidth(const std::string& utf8) const;
    // Advance of one code point in pixels (0 when the font cannot give it).
    int Advance(char32_t codePoint) const;
    // Whether the font has a glyph for the code point.
    bool HasGlyph(char32_t codePoint) const;

private:
    _TTF_Font* font_;
};

// The shipped fonts of a folder, by family name and face. Files follow the pattern
// <Prefix>-Regular.ttf / -Bold.ttf / -Italic.ttf / -BoldItalic.ttf; "Sans" maps to NotoSans and
// "Serif" to NotoSerif. A missing face falls back to the regular file with a synthesised style;
// an unknown family falls back to "Sans" (logged once). Opened fonts are kept in a bounded cache
// (least recently used ones are closed once no one holds them). Main thread only.
class FontLibrary {
public:
    // Initialises SDL2_ttf; throws platform::Failure when the folder has no usable "Sans" font.
    explicit FontLibrary(std::filesystem::path fontsDir);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    const std::filesystem::path& Dir() const { return dir_; }

    // Largest pixel size a font is opened at (glyph caches grow with the square of it).
    static constexpr int MaxPixelSize = 512;

    // The font of a family and face at a pixel size (clamped to 1..MaxPixelSize); opened on first use.
    // Throws platform::Failure when the file cannot be opened.
    std::shared_ptr<const Font> Get(const std::string& family, bool bold, bool italic, int pixelSize);

    size_t OpenFontCount() const { return fonts_.size(); }

private:
    std::filesystem::path FileFor(const std::string& family, bool bold, bool italic, bool& synthItalic,
                                  bool& synthBold);

    std::filesystem::path dir_;
    struct Entry {
        std::shared_ptr<const platform::Font> Opened;
        uint64_t LastUse = 0;
    };
    std::map<std::tuple<std::string, bool, bool, int>, Entry> fonts_;
    uint64_t uses_ = 0;
    std::map<std::string, bool> warnedFamilies_;
};

} // namespace platform
