/*
 * Holds a string with its style and shadow, measures it for layout and draws it through the
 * canvas's text engine. Setters that alter the text or style end in Changed, which drops the
 * cached results and marks the element dirty; measuring and layout happen again only when asked
 * for. The caches are kept with the box and scale they were made for, so a changed canvas scale is
 * noticed without a setter call.
 */
#include "platform/ui/Text.h"

#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/gfx/TextEngine.h"
#include "platform/ui/Alignment.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"
#include "platform/ui/PropertyList.h"

namespace platform {

namespace {
// The engine of the text's canvas; null (logged once per process) when fonts are missing.
TextEngine* EngineFor(const Element& element) {
    Canvas* canvas = element.GetCanvas();
    if (!canvas) {
        return nullptr;
    }
    // A failure to get the engine becomes null, so callers measure 0 or draw nothing instead of
    // passing the exception on to layout and painting.
    try {
        return &canvas->Texts();
    } catch (const std::exception& e) {
        static bool logged = false;
        if (!logged) {
            logged = true;
            Log::Error(FailureText("Texts cannot be set: ", e));
        }
        return nullptr;
    }
}

// The engine that measures a text; null for an empty text, which measures 0 without one.
TextEngine* MeasuringEngineFor(const Element& element, const std::string& text) {
    return text.empty() ? nullptr : EngineFor(element);
}
} // namespace

void Text::Changed() {
    layout_.reset();
    // Negative means not measured yet; 0 could be a real result.
    preferredWidth_ = -1;
    preferredHeight_ = -1;
    GetElement().MarkVisualDirty();
    GetElement().MarkLayoutDirty();
}

// The preferred height needs no reset either, as it is stored with the width it was wrapped at and
// is measured again when that differs.
void Text::OnRectChanged() {
    // The box changed: the drawn layout is remade, the preferred width still holds.
    layout_.reset();
}

void Text::SetText(std::string text) {
    if (text_ != text) {
        text_ = std::move(text);
        Changed();
    }
}

void Text::SetStyle(const TextStyle& style) {
    if (!(style_ == style)) {
        style_ = style;
        Changed();
    }
}

template <typename T> void Text::SetStyleField(T TextStyle::*field, T value) {
    // Works on a copy because SetStyle compares it with style_; changing style_ in place would
    // make the two equal and Changed would not run.
    TextStyle s = style_;
    s.*field = std::move(value);
    SetStyle(s);
}

void Text::SetFontSize(float size) {
    SetStyleField(&TextStyle::Size, size);
}

void Text::SetFamily(std::string family) {
    SetStyleField(&TextStyle::Family, std::move(family));
}

void Text::SetBold(bool bold) {
    SetStyleField(&TextStyle::Bold, bold);
}

void Text::SetItalic(bool italic) {
    SetStyleField(&TextStyle::Italic, italic);
}

void Text::SetAlignment(TextAlignH horizontal, TextAlignV vertical) {
    // Both directions go into one SetStyle call, so the caches are dropped once at most.
    TextStyle s = style_;
    s.AlignH = horizontal;
    s.AlignV = vertical;
    SetStyle(s);
}

void Text::SetLineSpacing(float spacing) {
    SetStyleField(&TextStyle::LineSpacing, spacing);
}

void Text::SetLetterSpacing(float spacing) {
    SetStyleField(&TextStyle::LetterSpacing, spacing);
}

void Text::SetWrap(TextWrap wrap) {
    SetStyleField(&TextStyle::Wrap, wrap);
}

void Text::SetMarkup(TextMarkup markup) {
    SetStyleField(&TextStyle::Markup, markup);
}

void Text::SetShadow(Color color, Vec2 offset) {
    if (shadowColor_ != color || shadowOffset_ != offset) {
        shadowColor_ = color;
        shadowOffset_ = offset;
        // The shadow takes no part in measuring or in the layout and is only added in Paint, so a
        // repaint is enough.
        GetElement().MarkVisualDirty();
    }
}

float Text::PreferredWidth() const {
    TextEngine* engine = MeasuringEngineFor(GetElement(), text_);
    if (!engine) {
        return 0;
    }
    // An engine was found, so the canvas is known to exist here.
    float scale = GetElement().GetCanvas()->Scale();
    if (preferredWidth_ < 0 || measureScale_ != scale) {
        preferredWidth_ = engine->PreferredWidth(text_, style_, scale);
        // Width and height share measureScale_. Once it holds the new scale, a height measured at
        // the old one would pass as valid, so it is dropped.
        preferredHeight_ = -1;
        measureScale_ = scale;
    }
    return preferredWidth_;
}

float Text::PreferredHeight() const {
    TextEngine* engine = MeasuringEngineFor(GetElement(), text_);
    if (!engine) {
        return 0;
    }
    float scale = GetElement().GetCanvas()->Scale();
    // The height depends on the element's present width, so a caller that sizes both axes must set
    // the width before asking for the height.
    float width = GetElement().Width();
    if (preferredHeight_ < 0 || measureScale_ != scale || preferredHeightWidth_ != width) {
        // The same guard the other way round: a width measured at scale 1 must not pass as valid
        // once measureScale_ becomes 2. A change of width alone leaves the preferred width
        // standing.
        if (measureScale_ != scale) {
            preferredWidth_ = -1;
        }
        preferredHeight_ = engine->PreferredHeight(text_, style_, width, scale);
        preferredHeightWidth_ = width;
        measureScale_ = scale;
    }
    return preferredHeight_;
}

float Text::PreferredSize(Axis axis) const {
    return axis == Axis::Horizontal ? PreferredWidth() : PreferredHeight();
}

std::shared_ptr<const TextLayout> Text::CurrentLayout() const {
    Canvas* canvas = GetElement().GetCanvas();
    if (!canvas || text_.empty()) {
        return nullptr;
    }
    Vec2 size = GetElement().Size();
    Vec2 worldScale = GetElement().WorldScale();
    // Includes the element's own world scale, so enlarged text is laid out at its final pixel
    // size. The absolute value keeps a mirrored element's scale positive; a scale of 0 gives no
    // layout.
    float pixelScale = canvas->Scale() * std::fabs(worldScale.X);
    if (layout_ && layoutBox_ == size && layoutScale_ == pixelScale) {
        return layout_;
    }
    TextEngine* engine = EngineFor(GetElement());
    if (!engine || pixelScale <= 0) {
        return nullptr;
    }
    // Shared ownership lets a draw command keep its layout after a later change resets layout_.
    layout_ = engine->Layout(text_, style_, size.X, size.Y, pixelScale);
    layoutBox_ = size;
    layoutScale_ = pixelScale;
    return layout_;
}

void Text::Paint(PaintContext& context, const Rect& rect) const {
    // The colour is taken at full opacity because the command carries the opacity separately;
    // using context.Opacity here would apply it twice. A text colour with alpha 0 also leaves out
    // the shadow.
    Color color = PaintColor(1);
    if (color.A <= 0 || context.Opacity <= 0 || text_.empty()) {
        return;
    }
    std::shared_ptr<const TextLayout> layout = CurrentLayout();
    if (!layout || !layout->HasInk()) {
        return;
    }
    PixelRect box = context.ToPixels(rect);
    DrawTextCommand command;
    command.Layout = std::move(layout);
    command.X = box.X;
    command.Y = box.Y;
    command.TextColor = color;
    command.Opacity = context.Opacity;
    command.ShadowColor = shadowColor_;
    command.ShadowOffsetX = shadowOffset_.X * context.Scale;
    // Layout units have y up and pixels have y down, hence the sign: an offset of (1, -1) at scale
    // 2 becomes 2 pixels right and 2 down.
    command.ShadowOffsetY = -shadowOffset_.Y * context.Scale;
    context.List.AddText(std::move(command));
}

void Text::DeclareProperties(PropertyList<Text>& list) {
    list.Inherit<Graphic>();
    list.Property("text", &Text::GetText, &Text::SetText);
    // The limits belong to the property; SetFontSize itself accepts any size.
    list.Property("size", &Text::FontSize, &Text::SetFontSize)
        .Check([](float size) { return size > 0 && size <= 1000; }, "must be above 0 and at most 1000");
    list.Property<std::string>(
        "family", [](const Text& t) { return t.Style().Family; }, &Text::SetFamily);
    list.Property<bool>(
        "bold", [](const Text& t) { return t.Style().Bold; }, &Text::SetBold);
    list.Property<bool>(
        "italic", [](const Text& t) { return t.Style().Italic; }, &Text::SetItalic);
    // One named alignment stands for both directions. The casts need TextAlignH and TextAlignV to
    // number their values in the order of the columns and rows.
    list.Property<Alignment>(
            "alignment",
            [](const Text& t) { return AlignmentAt(int(t.Style().AlignH), int(t.Style().AlignV)); },
            [](Text& t, Alignment a) { t.SetAlignment(TextAlignH(ColumnOf(a)), TextAlignV(RowOf(a))); })
        .Choices(AlignmentNames());
    list.Property<float>(
            "lineSpacing", [](const Text& t) { return t.Style().LineSpacing; }, &Text::SetLineSpacing)
        .Check([](float spacing) { return spacing > 0 && spacing <= 100; },
               "must be above 0 and at most 100");
    list.Property<float>(
        "letterSpacing", [](const Text& t) { return t.Style().LetterSpacing; }, &Text::SetLetterSpacing);
    list.Property<bool>(
        "wrap", [](const Text& t) { return t.Style().Wrap == TextWrap::Wrap; },
        [](Text& t, bool on) { t.SetWrap(on ? TextWrap::Wrap : TextWrap::NoWrap); });
    list.Property<bool>(
        "richText", [](const Text& t) { return t.Style().Markup == TextMarkup::Rich; },
        [](Text& t, bool on) { t.SetMarkup(on ? TextMarkup::Rich : TextMarkup::Plain); });
    // Each shadow property passes on the other's current value, so the two can be set in either
    // order.
    list.Property<Color>("shadowColor", &Text::ShadowColor,
                         [](Text& t, Color c) { t.SetShadow(c, t.ShadowOffset()); });
    list.Property<Vec2>("shadowOffset", &Text::ShadowOffset,
                        [](Text& t, Vec2 o) { t.SetShadow(t.ShadowColor(), o); });
    // The shadow colour starts out clear, so an offset on its own would have no visible effect; it
    // is reported instead.
    list.Check([](const PropertyValues& values) -> std::string {
        return values.Has("shadowOffset") && !values.Has("shadowColor")
                   ? "Text property \"shadowOffset\" needs \"shadowColor\""
                   : "";
    });
}

} // namespace platform
