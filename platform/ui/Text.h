#pragma once

#include "platform/gfx/TextLayout.h"
#include "platform/gfx/TextStyle.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutSource.h"

#include <memory>
#include <string>

namespace platform {

// A text in the element's rectangle, set by the canvas's text engine with the real font metrics
// at the canvas scale. Rich text (<b>, <i>, <size=N>, <color=#rrggbb>) unless the style says
// plain. Its preferred width is the widest line unwrapped; its preferred height the height when
// wrapped at the element's current width. Size is in the text system's size scale (TextStyle.h).
class Text : public Graphic, public LayoutSource {
public:
    LayoutSource* AsLayoutSource() override { return this; }
    // What template files may set (see PropertyList).
    static void DeclareProperties(PropertyList<Text>& list);

    const std::string& GetText() const { return text_; }
    void SetText(std::string text);

    const TextStyle& Style() const { return style_; }
    void SetStyle(const TextStyle& style);
    float FontSize() const { return style_.Size; }
    void SetFontSize(float size);
    void SetFamily(std::string family);
    void SetBold(bool bold);
    void SetItalic(bool italic);
    void SetAlignment(TextAlignH horizontal, TextAlignV vertical);
    void SetLineSpacing(float spacing);
    void SetLetterSpacing(float spacing);
    void SetWrap(TextWrap wrap);
    void SetMarkup(TextMarkup markup);

    // Drop shadow; an alpha of 0 switches it off. Offset in layout units (y up: (1, -1) is
    // right and down).
    Color ShadowColor() const { return shadowColor_; }
    Vec2 ShadowOffset() const { return shadowOffset_; }
    void SetShadow(Color color, Vec2 offset);

    // Preferred sizes in layout units (0 for an empty text or without a canvas).
    float PreferredWidth() const;
    float PreferredHeight() const;

    // The layout drawn in the element's current rectangle (null without a canvas).
    std::shared_ptr<const TextLayout> CurrentLayout() const;

    void Paint(PaintContext& context, const Rect& rect) const override;
    float MinSize(Axis) const override { return 0; }
    float PreferredSize(Axis axis) const override;
    float FlexibleSize(Axis) const override { return -1; }

private:
    void Changed();
    template <typename T> void SetStyleField(T TextStyle::*field, T value);
    void OnRectChanged() override;

    std::string text_;
    TextStyle style_;
    Color shadowColor_ = Color::Clear();
    Vec2 shadowOffset_{1, -1};
    // Measurements, valid while the key they were made for holds.
    mutable std::shared_ptr<const TextLayout> layout_;
    mutable Vec2 layoutBox_{-1, -1};
    mutable float layoutScale_ = 0;
    mutable float preferredWidth_ = -1;
    mutable float preferredHeight_ = -1;
    mutable float preferredHeightWidth_ = -1;
    mutable float measureScale_ = 0;
};

} // namespace platform
