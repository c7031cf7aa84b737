#include "platform/ui/Text.h"

#include "platform/core/Log.h"
#include "platform/gfx/TextEngine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"

namespace platform {

namespace {
// The engine of the text's canvas; null (logged once per process) when fonts are missing.
TextEngine* EngineFor(const Element& element) {
    Canvas* canvas = element.GetCanvas();
    if (!canvas) {
        return nullptr;
    }
    try {
        return &canvas->Texts();
    } catch (const std::exception& e) {
        static bool logged = false;
        if (!logged) {
            logged = true;
            Log::Error(std::string("Texts cannot be set: ") + e.what());
        }
        return nullptr;
    }
}
} // namespace

void Text::Changed() {
    layout_.reset();
    preferredWidth_ = -1;
    preferredHeight_ = -1;
    GetElement().MarkVisualDirty();
    GetElement().MarkLayoutDirty();
}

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

void Text::SetFontSize(float size) {
    TextStyle s = style_;
    s.Size = size;
    SetStyle(s);
}

void Text::SetFamily(std::string family) {
    TextStyle s = style_;
    s.Family = std::move(family);
    SetStyle(s);
}

void Text::SetBold(bool bold) {
    TextStyle s = style_;
    s.Bold = bold;
    SetStyle(s);
}

void Text::SetItalic(bool italic) {
    TextStyle s = style_;
    s.Italic = italic;
    SetStyle(s);
}

void Text::SetAlignment(TextAlignH horizontal, TextAlignV vertical) {
    TextStyle s = style_;
    s.AlignH = horizontal;
    s.AlignV = vertical;
    SetStyle(s);
}

void Text::SetLineSpacing(float spacing) {
    TextStyle s = style_;
    s.LineSpacing = spacing;
    SetStyle(s);
}

void Text::SetWrap(TextWrap wrap) {
    TextStyle s = style_;
    s.Wrap = wrap;
    SetStyle(s);
}

void Text::SetMarkup(TextMarkup markup) {
    TextStyle s = style_;
    s.Markup = markup;
    SetStyle(s);
}

void Text::SetShadow(Color color, Vec2 offset) {
    if (shadowColor_ != color || shadowOffset_ != offset) {
        shadowColor_ = color;
        shadowOffset_ = offset;
        GetElement().MarkVisualDirty();
    }
}

float Text::PreferredWidth() const {
    if (text_.empty()) {
        return 0;
    }
    TextEngine* engine = EngineFor(GetElement());
    if (!engine) {
        return 0;
    }
    float scale = GetElement().GetCanvas()->Scale();
    if (preferredWidth_ < 0 || measureScale_ != scale) {
        preferredWidth_ = engine->PreferredWidth(text_, style_, scale);
        preferredHeight_ = -1;
        measureScale_ = scale;
    }
    return preferredWidth_;
}

float Text::PreferredHeight() const {
    if (text_.empty()) {
        return 0;
    }
    TextEngine* engine = EngineFor(GetElement());
    if (!engine) {
        return 0;
    }
    float scale = GetElement().GetCanvas()->Scale();
    float width = GetElement().Width();
    if (preferredHeight_ < 0 || measureScale_ != scale || preferredHeightWidth_ != width) {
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
    float pixelScale = canvas->Scale() * std::fabs(worldScale.X);
    if (layout_ && layoutBox_ == size && layoutScale_ == pixelScale) {
        return layout_;
    }
    TextEngine* engine = EngineFor(GetElement());
    if (!engine || pixelScale <= 0) {
        return nullptr;
    }
    layout_ = engine->Layout(text_, style_, size.X, size.Y, pixelScale);
    layoutBox_ = size;
    layoutScale_ = pixelScale;
    return layout_;
}

void Text::Paint(PaintContext& context, const Rect& rect) const {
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
    command.ShadowOffsetY = -shadowOffset_.Y * context.Scale;
    context.List.AddText(std::move(command));
}

} // namespace platform
