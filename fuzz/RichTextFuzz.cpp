// Rich-text parsing and text layout on arbitrary input: the first bytes choose the style and
// the box, the rest is the text. Small inputs are also rasterised.

#include "platform/core/Paths.h"
#include "platform/gfx/RichText.h"
#include "platform/gfx/TextEngine.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace {

// A set GUIDE_FONTS_DIR wins without any check that fonts are there. Otherwise a program in
// /x/build/fuzz tries /x/build/assets/fonts, then /x/assets/fonts, and returns the latter even
// when neither holds the font.
std::filesystem::path FontsDir() {
    if (const char* dir = std::getenv("GUIDE_FONTS_DIR")) {
        return dir;
    }
    const auto bin = platform::ProgramDirectory();
    for (const auto& candidate :
         {bin.parent_path() / "assets" / "fonts", bin.parent_path().parent_path() / "assets" / "fonts"}) {
        if (std::filesystem::exists(candidate / "NotoSans-Regular.ttf")) {
            return candidate;
        }
    }
    return bin.parent_path().parent_path() / "assets" / "fonts";
}

// Built on the first call and kept for the whole process, so its state carries over from one input
// to the next.
platform::TextEngine& Engine() {
    static platform::TextEngine engine = [] {
        platform::TextEngine e(FontsDir());
        e.SetCacheCapacity(8);
        return e;
    }();
    return engine;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exactly four bytes pass: the text is then empty and is still laid out.
    if (size < 4 || size > 4096) {
        return 0;
    }
    const uint8_t flags = data[0], sizeByte = data[1], widthByte = data[2], scaleByte = data[3];
    std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);

    auto runs = platform::RichText::Parse(text, {});
    size_t shown = 0;
    for (const auto& run : runs) {
        if (run.Text.empty()) {
            __builtin_trap(); // runs are never empty
        }
        shown += run.Text.size();
    }
    if (shown > text.size()) {
        __builtin_trap(); // tags only ever remove text
    }

    platform::TextStyle style;
    style.Family = (flags & 1) ? "Serif" : "Sans";
    style.Bold = flags & 2;
    style.Italic = flags & 4;
    // The shifted bits overlap with those of the next two fields; the modulo keeps each value in 0
    // to 2. Flags 0x28 give 5 % 3 = 2 here and 1 for AlignV.
    style.AlignH = platform::TextAlignH((flags >> 3) % 3);
    style.AlignV = platform::TextAlignV((flags >> 5) % 3);
    style.Wrap = (flags & 0x80) ? platform::TextWrap::NoWrap : platform::TextWrap::Wrap;
    style.Markup = (sizeByte & 0x80) ? platform::TextMarkup::Plain : platform::TextMarkup::Rich;
    // Quarter steps from 0 to 31.75, so a zero size is tried too.
    style.Size = float(sizeByte & 0x7F) / 4;
    style.LineSpacing = float(widthByte & 0x0F) / 5;
    // The low four bits also set the scale: 0x83 gives a spacing of 1.5 and a scale of 1.0.
    style.LetterSpacing = (scaleByte & 0x80) ? float(scaleByte & 0x0F) / 2 : 0;
    const float width = float(widthByte) * 1.5f;
    const float scale = 0.25f + float(scaleByte & 0x0F) / 4;

    auto& engine = Engine();
    auto layout = engine.Layout(text, style, width, 100, scale);
    float total = 0;
    for (const auto& line : layout->Lines()) {
        total += line.Height;
    }
    // Even empty text must have a line; half a pixel allows for rounding in the float sum.
    if (layout->LineCount() < 1 || std::abs(total - layout->ContentPixelHeight()) > 0.5f) {
        __builtin_trap();
    }
    engine.PreferredHeight(text, style, width, scale);
    // The size includes the four control bytes, so at most 195 bytes of text are rasterised.
    if (size < 200) {
        layout->Raster();
    }
    return 0;
}
