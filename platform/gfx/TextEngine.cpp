/*
 * Turns a styled string into placed lines of text, measured with the fonts at output pixel size.
 * Layout looks for a finished result in an LRU cache and calls Build on a miss. Build parses the
 * text into runs, lets Setter split them into atoms and wrap these into lines, then shifts the
 * lines to suit the alignment. Box sizes arrive in layout units and are multiplied by the scale;
 * widths and positions after that are in output pixels. The cache's map points into its list, so
 * both must change together.
 */
#include "platform/gfx/TextEngine.h"

#include "platform/core/Failure.h"
#include "platform/core/Paths.h"
#include "platform/core/Platform.h"
#include "platform/gfx/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform {

namespace {

// A stretch of text in one style that is either all breaking spaces or has none, so wrapping can
// move whole atoms. "ab cd" in one style gives three: "ab", " " and "cd".
struct Atom {
    size_t Style = 0; // index into the layout's styles
    std::string Text;
    bool Space = false;
    float Width = 0;
};

struct Paragraph {
    size_t Style = 0; // style of an empty paragraph's line
    std::vector<Atom> Atoms;
};

// Filters NaN and infinity before clamping or rounding, as std::clamp is no guard against NaN.
float Finite(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

// The no-break space U+00A0 is not listed, so it stays inside a word and no line ends at it.
bool IsBreakingSpace(char32_t c) {
    return c == U' ' || c == U'\u2002' || c == U'\u2003' || c == U'\u2009';
}

// Everything about one style the layout needs: its fonts and their metrics.
struct StyleFonts {
    TextRunStyle Style;
    int PixelSize = 0;
    std::shared_ptr<const Font> Face;
};

// Working state of one layout. Split must run before Lines, since it fills styles_ and measures
// the atoms that Lines wraps. The fonts and the TextStyle are held by reference and must outlive
// the Setter.
class Setter {
public:
    Setter(FontLibrary& fonts, const TextStyle& style, float scale, float maxWidth)
        : fonts_(fonts), style_(style), maxWidth_(maxWidth), spacing_(Finite(style.LetterSpacing, 0) * scale),
          scale_(scale) {}

    // Finds the entry for a style or adds one, loading its font. Callers keep the index rather
    // than a reference, because styles_ may reallocate as it grows; entries are never removed, so
    // an index stays valid.
    size_t StyleIndex(const TextRunStyle& runStyle) {
        for (size_t i = 0; i < styles_.size(); ++i) {
            if (styles_[i].Style == runStyle) {
                return i;
            }
        }
        // A size that is not finite counts as 10. Bounding it before the multiplication keeps the
        // value given to lround in range, and the outer clamp gives a size of 0 a font of 1 pixel.
        const float size = std::clamp(Finite(runStyle.Size, 10), 0.0f, 10000.0f);
        int pixels = int(std::clamp(std::lround(size * LayoutUnitsPerFontSize * scale_), 1L,
                                    long(FontLibrary::MaxPixelSize)));
        styles_.push_back(
            {runStyle, pixels, fonts_.Get(style_.Family, runStyle.Bold, runStyle.Italic, pixels)});
        return styles_.size() - 1;
    }

    // Splits runs into paragraphs (at "\n") of space and non-space atoms; control characters
    // other than the line break are dropped and malformed UTF-8 becomes U+FFFD.
    std::vector<Paragraph> Split(const std::vector<TextRun>& runs, const TextRunStyle& base) {
        std::vector<Paragraph> paragraphs(1);
        paragraphs.back().Style = StyleIndex(runs.empty() ? base : runs.front().Style);
        for (const auto& run : runs) {
            const size_t styleIndex = StyleIndex(run.Style);
            for (size_t at = 0; at < run.Text.size();) {
                char32_t c = utf8::Next(run.Text, at);
                if (c == U'\n') {
                    // The new paragraph takes the style of the run holding the line break, which
                    // sets the line's height if nothing follows. "a\n" gives two paragraphs, the
                    // second one empty.
                    paragraphs.emplace_back().Style = styleIndex;
                    continue;
                }
                // Must come before the control character test, which would otherwise drop the tab
                // and join the words around it.
                if (c == U'\t') {
                    c = U' ';
                }
                if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
                    continue;
                }
                const bool space = IsBreakingSpace(c);
                auto& atoms = paragraphs.back().Atoms;
                // Neighbouring runs of equal style share an atom, so a run boundary alone does not
                // split a word.
                if (atoms.empty() || atoms.back().Style != styleIndex || atoms.back().Space != space) {
                    atoms.push_back({styleIndex, {}, space, 0});
                }
                utf8::Append(atoms.back().Text, c);
            }
        }
        // Measured once the atoms are complete, because the width of a string can differ from the
        // sum of its letters.
        for (auto& paragraph : paragraphs) {
            for (auto& atom : paragraph.Atoms) {
                atom.Width = Measure(atom.Style, atom.Text);
            }
        }
        return paragraphs;
    }

    // Each paragraph gives at least one line, and Split returns at least one paragraph, so even an
    // empty text has a line with a height.
    std::vector<TextLine> Lines(const std::vector<Paragraph>& paragraphs) {
        std::vector<TextLine> lines;
        for (const auto& paragraph : paragraphs) {
            Wrap(paragraph, lines);
        }
        return lines;
    }

private:
    float Measure(size_t style, const std::string& text) const {
        if (spacing_ == 0) {
            return float(styles_[style].Face->MeasureWidth(text));
        }
        // Spaced letters are set one by one, so they measure by their advances.
        float width = 0;
        // The spacing follows each letter, the last one too: three letters of advance 10 with
        // spacing 2 measure 36.
        for (size_t at = 0; at < text.size();) {
            width += float(styles_[style].Face->Advance(utf8::Next(text, at))) + spacing_;
        }
        return width;
    }

    // Greedy wrap: each word goes on the current line if it fits, else on a new one. lineWidth
    // counts all atoms in line, trailing spaces included. With a limit of 100, spaces of 5 and
    // words of 60, 30 and 40, the first two reach 95, or 100 with the space; the third would make
    // 140 and starts the next line.
    void Wrap(const Paragraph& paragraph, std::vector<TextLine>& lines) {
        std::vector<Atom> line;
        float lineWidth = 0;
        const auto& atoms = paragraph.Atoms;
        size_t i = 0;
        bool emitted = false;
        auto flush = [&] {
            lines.push_back(Finish(line, paragraph.Style));
            line.clear();
            lineWidth = 0;
            emitted = true;
        };
        while (i < atoms.size()) {
            // A word: non-space atoms (possibly of several styles) and the spaces after them.
            size_t bodyEnd = i;
            float body = 0;
            while (bodyEnd < atoms.size() && !atoms[bodyEnd].Space) {
                body += atoms[bodyEnd].Width;
                ++bodyEnd;
            }
            size_t wordEnd = bodyEnd;
            float spaces = 0;
            while (wordEnd < atoms.size() && atoms[wordEnd].Space) {
                spaces += atoms[wordEnd].Width;
                ++wordEnd;
            }
            // The spaces after the word are left out of the test, so a word may end exactly at the
            // limit: at 65 of 100, a word of 35 still fits and one of 36 does not.
            if (!line.empty() && body > 0 && lineWidth + body > maxWidth_) {
                flush();
            }
            // Tested after the flush, so a word is split only when it has a line to itself and is
            // still too wide.
            if (line.empty() && body > maxWidth_) {
                BreakLongWord(atoms, i, bodyEnd, line, lineWidth, paragraph.Style, lines);
            } else {
                line.insert(line.end(), atoms.begin() + long(i), atoms.begin() + long(bodyEnd));
                lineWidth += body;
            }
            // Spaces may run past the limit here; Finish drops them if they end the line.
            line.insert(line.end(), atoms.begin() + long(bodyEnd), atoms.begin() + long(wordEnd));
            lineWidth += spaces;
            i = wordEnd;
        }
        // Without the second test a paragraph with no atoms would give no line, and blank lines
        // would vanish.
        if (!line.empty() || !emitted) {
            flush();
        }
    }

    // Puts a word wider than a whole line on as many lines as it needs, breaking between code
    // points; the last part stays in `line` for what follows.
    void BreakLongWord(const std::vector<Atom>& atoms, size_t begin, size_t end, std::vector<Atom>& line,
                       float& lineWidth, size_t paragraphStyle, std::vector<TextLine>& lines) {
        // With a limit of 25 and letters of 10, "abcde" becomes "ab" and "cd" as finished lines,
        // while "e" stays in line with lineWidth 10, so the next word can follow it.
        for (size_t k = begin; k < end; ++k) {
            const Atom& atom = atoms[k];
            Atom part{atom.Style, {}, false, 0};
            for (size_t at = 0; at < atom.Text.size();) {
                size_t start = at;
                char32_t c = utf8::Next(atom.Text, at);
                float advance = float(styles_[atom.Style].Face->Advance(c)) + spacing_;
                // A line takes at least one code point even if that alone exceeds the limit;
                // otherwise a blank line would come before it. Testing part.Text as well covers
                // negative letter spacing, which can hold lineWidth at 0 or below.
                if (lineWidth + advance > maxWidth_ && (lineWidth > 0 || !part.Text.empty())) {
                    if (!part.Text.empty()) {
                        part.Width = Measure(part.Style, part.Text);
                        line.push_back(std::move(part));
                        // The move left part in an unspecified state, so it is built anew in the
                        // same style.
                        part = Atom{atom.Style, {}, false, 0};
                    }
                    lines.push_back(Finish(line, paragraphStyle));
                    line.clear();
                    lineWidth = 0;
                }
                part.Text.append(atom.Text, start, at - start);
                lineWidth += advance;
            }
            if (!part.Text.empty()) {
                part.Width = Measure(part.Style, part.Text);
                line.push_back(std::move(part));
            }
        }
    }

    // Merges a line's atoms into pieces of one style each, drops the trailing spaces and sets
    // the line's metrics; positions are relative to the line's left end and top.
    TextLine Finish(const std::vector<Atom>& atoms, size_t paragraphStyle) {
        // Trailing spaces must not count towards the width, or centred and right-aligned lines
        // would sit too far left.
        size_t end = atoms.size();
        while (end > 0 && atoms[end - 1].Space) {
            --end;
        }
        TextLine line;
        std::vector<size_t> pieceStyles;
        for (size_t i = 0; i < end; ++i) {
            // Words and the spaces between them join into one piece while the style stays the
            // same. pieceStyles runs parallel to line.Pieces and keeps each piece's index for the
            // font lookups below.
            if (!line.Pieces.empty() && pieceStyles.back() == atoms[i].Style) {
                line.Pieces.back().Text += atoms[i].Text;
            } else {
                TextPiece piece;
                piece.Text = atoms[i].Text;
                piece.Style = styles_[atoms[i].Style].Style;
                piece.PixelSize = styles_[atoms[i].Style].PixelSize;
                piece.LetterSpacing = spacing_;
                line.Pieces.push_back(std::move(piece));
                pieceStyles.push_back(atoms[i].Style);
            }
        }
        int ascent = 0, descent = 0, skip = 0;
        // The line takes the largest value of each metric among its fonts, so mixed sizes share
        // one baseline.
        auto take = [&](size_t style) {
            const Font& font = *styles_[style].Face;
            ascent = std::max(ascent, font.Ascent());
            descent = std::max(descent, font.Descent());
            skip = std::max(skip, font.LineSkip());
        };
        // A line without pieces still needs a height: one of spaces takes the font of its first
        // atom, an empty one that of its paragraph.
        if (pieceStyles.empty()) {
            take(atoms.empty() ? paragraphStyle : atoms.front().Style);
        }
        float x = 0;
        for (size_t i = 0; i < line.Pieces.size(); ++i) {
            take(pieceStyles[i]);
            line.Pieces[i].X = x;
            // The merged text is measured afresh, since its width need not equal the sum of its
            // atoms.
            line.Pieces[i].Width = Measure(pieceStyles[i], line.Pieces[i].Text);
            x += line.Pieces[i].Width;
        }
        line.Width = x;
        // Line spacing scales the line skip, and ascent plus descent are centred in the result.
        // Ascent 16, descent 4, skip 24 and spacing 1.5 give a height of 36 and a baseline at (36
        // - 20) / 2 + 16 = 24.
        line.Height = float(skip) * std::clamp(Finite(style_.LineSpacing, 1), 0.0f, 10.0f);
        const float baseline = (line.Height - float(ascent + descent)) / 2 + float(ascent);
        for (auto& piece : line.Pieces) {
            piece.Baseline = baseline;
        }
        return line;
    }

    FontLibrary& fonts_;
    const TextStyle& style_;
    float maxWidth_;
    // In output pixels; exactly 0 selects measuring whole strings instead of single letters.
    float spacing_;
    float scale_;
    std::vector<StyleFonts> styles_;
};

// Compares floats by their bytes: a NaN matches itself, and 0 and -0 merely get separate cache
// entries.
void AppendBits(std::string& key, float value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    key.append(bytes, sizeof value);
}

// Family ends with a zero byte and the fields after it have fixed lengths, so the text can go last
// without a separator. A style field that affects the layout has to be in the key, or a layout
// made for another style would be returned.
std::string CacheKey(std::string_view text, const TextStyle& s, float w, float h, float scale) {
    std::string key = s.Family;
    key += '\0';
    key += char('0' + s.Bold);
    key += char('0' + s.Italic);
    key += char('0' + int(s.AlignH));
    key += char('0' + int(s.AlignV));
    key += char('0' + int(s.Wrap));
    key += char('0' + int(s.Markup));
    for (float f : {s.Size, s.LineSpacing, s.LetterSpacing, w, h, scale}) {
        AppendBits(key, f);
    }
    key.append(text);
    return key;
}

} // namespace

TextEngine::TextEngine(std::filesystem::path fontsDir)
    : fonts_(std::make_shared<FontLibrary>(std::move(fontsDir))) {}

// Remaking the engine ends the life of the one returned before, so fetch it again instead of
// keeping the reference. Layouts already handed out share ownership of their font library and
// remain usable.
TextEngine& TextEngine::Default() {
    static std::unique_ptr<TextEngine> engine;
    // With no current platform the fonts are looked for beside the program's folder: a program in
    // app/bin uses app/assets/fonts.
    std::filesystem::path dir = Platform::HasCurrent()
                                    ? Platform::Current().GetPaths().AssetsDir / "fonts"
                                    : ProgramDirectory().parent_path() / "assets" / "fonts";
    if (!engine || engine->Fonts().Dir() != dir) {
        engine = std::make_unique<TextEngine>(dir);
    }
    return *engine;
}

void TextEngine::SetCacheCapacity(size_t capacity) {
    capacity_ = std::max<size_t>(capacity, 1);
    while (cache_.size() > capacity_) {
        // The map entry goes first, as its key is read from the list node that pop_back destroys.
        cache_.erase(lru_.back().Key);
        lru_.pop_back();
    }
}

std::shared_ptr<const TextLayout> TextEngine::Layout(std::string_view text, const TextStyle& style,
                                                     float boxWidth, float boxHeight, float pixelScale) {
    std::string key = CacheKey(text, style, boxWidth, boxHeight, pixelScale);
    if (auto it = cache_.find(key); it != cache_.end()) {
        // splice moves the node to the front without invalidating the iterators held in cache_.
        lru_.splice(lru_.begin(), lru_, it->second);
        return it->second->Layout;
    }
    auto layout = Build(text, style, boxWidth, boxHeight, pixelScale);
    // The node needs its own copy of the key to find its map entry on eviction, so the key is
    // moved only in the next step.
    lru_.push_front({key, layout});
    cache_.emplace(std::move(key), lru_.begin());
    if (cache_.size() > capacity_) {
        cache_.erase(lru_.back().Key);
        lru_.pop_back();
    }
    return layout;
}

float TextEngine::PreferredWidth(std::string_view text, const TextStyle& style, float pixelScale) {
    TextStyle single = style;
    // The zero box width already lifts the limit; setting NoWrap lets wrapping and non-wrapping
    // styles share one cache entry.
    single.Wrap = TextWrap::NoWrap;
    return Layout(text, single, 0, 0, pixelScale)->PreferredWidth();
}

float TextEngine::PreferredHeight(std::string_view text, const TextStyle& style, float boxWidth,
                                  float pixelScale) {
    return Layout(text, style, boxWidth, 0, pixelScale)->PreferredHeight();
}

std::shared_ptr<const TextLayout> TextEngine::Build(std::string_view text, const TextStyle& style,
                                                    float boxWidth, float boxHeight, float pixelScale) {
    const float scale = std::clamp(Finite(pixelScale, 1), 0.05f, 20.0f);
    boxWidth = Finite(boxWidth, 0);
    boxHeight = Finite(boxHeight, 0);
    const TextRunStyle base{style.Bold, style.Italic, style.Size, std::nullopt};
    auto runs = style.Markup == TextMarkup::Rich ? RichText::Parse(text, base) : RichText::Plain(text, base);

    // An infinite limit makes the width tests in Setter fail, so only explicit line breaks end a
    // line.
    const float maxWidth = style.Wrap == TextWrap::Wrap && boxWidth > 0
                               ? boxWidth * scale
                               : std::numeric_limits<float>::infinity();
    Setter setter(*fonts_, style, scale, maxWidth);
    auto lines = setter.Lines(setter.Split(runs, base));

    float contentWidth = 0, contentHeight = 0;
    for (const auto& line : lines) {
        contentWidth = std::max(contentWidth, line.Width);
        contentHeight += line.Height;
    }
    // Without a box width the widest line sets it, so alignment still places shorter lines against
    // that one.
    const float boxPixelWidth = boxWidth > 0 ? boxWidth * scale : contentWidth;
    const float boxPixelHeight = boxHeight > 0 ? boxHeight * scale : contentHeight;
    float y = 0;
    switch (style.AlignV) {
    case TextAlignV::Top:
        break;
    case TextAlignV::Middle:
        // Rounded to start on a whole pixel. Content taller than the box gives a negative offset:
        // 60 in a box of 40 starts at -10 and overflows equally above and below.
        y = std::round((boxPixelHeight - contentHeight) / 2);
        break;
    case TextAlignV::Bottom:
        y = std::round(boxPixelHeight - contentHeight);
        break;
    }
    for (auto& line : lines) {
        float x = 0;
        switch (style.AlignH) {
        case TextAlignH::Left:
            break;
        case TextAlignH::Center:
            x = std::round((boxPixelWidth - line.Width) / 2);
            break;
        case TextAlignH::Right:
            x = std::round(boxPixelWidth - line.Width);
            break;
        }
        line.Top = y;
        for (auto& piece : line.Pieces) {
            // Setter left the positions relative to the line; this makes them relative to the box.
            // Each line has its own x: a width of 151 centred in 200 gives 24.5, rounded to 25.
            piece.X += x;
            piece.Baseline += y;
        }
        y += line.Height;
    }
    return std::make_shared<const TextLayout>(std::move(lines), boxPixelWidth, boxPixelHeight, scale, fonts_,
                                              style.Family);
}

} // namespace platform
