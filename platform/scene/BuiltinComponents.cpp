#include "platform/scene/BuiltinComponents.h"

#include "platform/scene/BuildContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Element.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/PinchZoomScrollView.h"
#include "platform/ui/PointerListener.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace platform {

namespace {

// Sets a property only when the file gave it, so unset ones keep the component's default.
template <typename V, typename F> void IfSet(const std::optional<V>& value, F&& apply) {
    if (value) {
        apply(*value);
    }
}

struct GraphicData {
    std::optional<Color> Colour;
    std::optional<bool> RaycastTarget;

    static GraphicData Read(ComponentData& data) {
        return {data.Colour("color"), data.Bool("raycastTarget")};
    }
    void Apply(Graphic& graphic) const {
        IfSet(Colour, [&](Color c) { graphic.SetColor(c); });
        IfSet(RaycastTarget, [&](bool b) { graphic.SetRaycastTarget(b); });
    }
};

std::optional<std::pair<TextAlignH, TextAlignV>> ReadTextAlignment(ComponentData& data) {
    using P = std::pair<TextAlignH, TextAlignV>;
    return data.Choice<P>("alignment", {
                                           {"UpperLeft", {TextAlignH::Left, TextAlignV::Top}},
                                           {"UpperCenter", {TextAlignH::Center, TextAlignV::Top}},
                                           {"UpperRight", {TextAlignH::Right, TextAlignV::Top}},
                                           {"MiddleLeft", {TextAlignH::Left, TextAlignV::Middle}},
                                           {"MiddleCenter", {TextAlignH::Center, TextAlignV::Middle}},
                                           {"MiddleRight", {TextAlignH::Right, TextAlignV::Middle}},
                                           {"LowerLeft", {TextAlignH::Left, TextAlignV::Bottom}},
                                           {"LowerCenter", {TextAlignH::Center, TextAlignV::Bottom}},
                                           {"LowerRight", {TextAlignH::Right, TextAlignV::Bottom}},
                                       });
}

std::optional<Alignment> ReadAlignment(ComponentData& data, const std::string& key) {
    return data.Choice<Alignment>(key, {
                                           {"UpperLeft", Alignment::UpperLeft},
                                           {"UpperCenter", Alignment::UpperCenter},
                                           {"UpperRight", Alignment::UpperRight},
                                           {"MiddleLeft", Alignment::MiddleLeft},
                                           {"MiddleCenter", Alignment::MiddleCenter},
                                           {"MiddleRight", Alignment::MiddleRight},
                                           {"LowerLeft", Alignment::LowerLeft},
                                           {"LowerCenter", Alignment::LowerCenter},
                                           {"LowerRight", Alignment::LowerRight},
                                       });
}

ComponentBuilder ReadImage(ComponentData& data) {
    auto graphic = GraphicData::Read(data);
    PicturePtr picture = data.Picture("picture");
    auto type = data.Choice<ImageType>(
        "imageType",
        {{"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced}, {"Filled", ImageType::Filled}});
    auto fillMethod = data.Choice<FillMethod>(
        "fillMethod", {{"Horizontal", FillMethod::Horizontal}, {"Radial360", FillMethod::Radial360}});
    auto fillOrigin =
        data.Choice<FillOrigin>("fillOrigin", {{"Left", FillOrigin::Left}, {"Right", FillOrigin::Right}});
    auto fillAmount = data.Float("fillAmount");
    auto preserveAspect = data.Bool("preserveAspect");
    auto border = data.Numbers("border", 4);
    auto pixelsPerUnit = data.Float("pixelsPerUnit");
    if (pixelsPerUnit && *pixelsPerUnit <= 0) {
        data.Fail("Image property \"pixelsPerUnit\" must be above 0");
    }
    auto cornerRadius = data.Float("cornerRadius");
    bool nativeSize = data.Bool("nativeSize", false);
    if (nativeSize && !picture) {
        data.Fail("Image property \"nativeSize\" needs a picture");
    }
    return [=](Element& element, BuildContext&) {
        auto* image = element.AddComponent<Image>();
        graphic.Apply(*image);
        if (picture) {
            image->SetPicture(picture);
        }
        IfSet(type, [&](ImageType t) { image->SetType(t); });
        IfSet(fillMethod, [&](FillMethod m) { image->SetFillMethod(m); });
        IfSet(fillOrigin, [&](FillOrigin o) { image->SetFillOrigin(o); });
        IfSet(fillAmount, [&](float a) { image->SetFillAmount(a); });
        IfSet(preserveAspect, [&](bool p) { image->SetPreserveAspect(p); });
        IfSet(border, [&](const std::vector<float>& b) { image->SetBorder({b[0], b[1], b[2], b[3]}); });
        IfSet(pixelsPerUnit, [&](float p) { image->SetPixelsPerUnit(p); });
        IfSet(cornerRadius, [&](float r) { image->SetCornerRadius(r); });
        if (nativeSize) {
            image->SetNativeSize();
        }
    };
}

ComponentBuilder ReadRawImage(ComponentData& data) {
    auto graphic = GraphicData::Read(data);
    PicturePtr picture = data.Picture("picture");
    auto uv = data.Numbers("uvRect", 4);
    return [=](Element& element, BuildContext&) {
        auto* image = element.AddComponent<RawImage>();
        graphic.Apply(*image);
        if (picture) {
            image->SetPicture(picture);
        }
        IfSet(uv, [&](const std::vector<float>& r) { image->SetUvRect({r[0], r[1], r[2], r[3]}); });
    };
}

ComponentBuilder ReadText(ComponentData& data) {
    auto graphic = GraphicData::Read(data);
    std::string text = data.String("text").value_or("");
    TextStyle style;
    if (auto size = data.Float("size")) {
        if (*size <= 0 || *size > 1000) {
            data.Fail("Text property \"size\" must be above 0 and at most 1000");
        }
        style.Size = *size;
    }
    IfSet(data.String("family"), [&](const std::string& f) { style.Family = f; });
    IfSet(data.Bool("bold"), [&](bool b) { style.Bold = b; });
    IfSet(data.Bool("italic"), [&](bool i) { style.Italic = i; });
    IfSet(ReadTextAlignment(data), [&](const std::pair<TextAlignH, TextAlignV>& a) {
        style.AlignH = a.first;
        style.AlignV = a.second;
    });
    if (auto spacing = data.Float("lineSpacing")) {
        if (*spacing <= 0 || *spacing > 100) {
            data.Fail("Text property \"lineSpacing\" must be above 0 and at most 100");
        }
        style.LineSpacing = *spacing;
    }
    IfSet(data.Float("letterSpacing"), [&](float s) { style.LetterSpacing = s; });
    IfSet(data.Bool("wrap"), [&](bool w) { style.Wrap = w ? TextWrap::Wrap : TextWrap::NoWrap; });
    IfSet(data.Bool("richText"), [&](bool r) { style.Markup = r ? TextMarkup::Rich : TextMarkup::Plain; });
    auto shadowColor = data.Colour("shadowColor");
    auto shadowOffset = data.Vector("shadowOffset");
    if (shadowOffset && !shadowColor) {
        data.Fail("Text property \"shadowOffset\" needs \"shadowColor\"");
    }
    return [=](Element& element, BuildContext&) {
        auto* t = element.AddComponent<Text>();
        graphic.Apply(*t);
        t->SetStyle(style);
        t->SetText(text);
        if (shadowColor) {
            t->SetShadow(*shadowColor, shadowOffset.value_or(t->ShadowOffset()));
        }
    };
}

ComponentBuilder ReadButton(ComponentData& data) {
    auto interactable = data.Bool("interactable");
    auto target = data.ElementLink("target");
    auto normal = data.Colour("normalTint");
    auto pressed = data.Colour("pressedTint");
    auto disabled = data.Colour("disabledTint");
    std::string where = data.ElementPath();
    return [=](Element& element, BuildContext& context) {
        auto* button = element.AddComponent<Button>();
        IfSet(interactable, [&](bool i) { button->SetInteractable(i); });
        IfSet(normal, [&](Color c) { button->NormalTint = c; });
        IfSet(pressed, [&](Color c) { button->PressedTint = c; });
        IfSet(disabled, [&](Color c) { button->DisabledTint = c; });
        if (target) {
            context.Defer([&element, &context, button, target, where] {
                Element& e = context.Resolve(element, *target, where, "Button target");
                auto* graphic = e.GetComponent<Graphic>();
                if (graphic == nullptr) {
                    context.Fail(where,
                                 "Button target \"" + *target + "\" has no graphic (Image, RawImage, Text)");
                }
                button->SetTargetGraphic(graphic);
            });
        }
    };
}

ComponentBuilder ReadOpacityGroup(ComponentData& data) {
    auto alpha = data.Float("alpha");
    auto interactable = data.Bool("interactable");
    auto blocks = data.Bool("blocksRaycasts");
    auto ignoreParents = data.Bool("ignoreParentGroups");
    return [=](Element& element, BuildContext&) {
        auto* group = element.AddComponent<OpacityGroup>();
        IfSet(alpha, [&](float a) { group->SetAlpha(a); });
        IfSet(interactable, [&](bool i) { group->SetInteractable(i); });
        IfSet(blocks, [&](bool b) { group->SetBlocksRaycasts(b); });
        IfSet(ignoreParents, [&](bool i) { group->SetIgnoreParentGroups(i); });
    };
}

ComponentBuilder ReadLayoutElement(ComponentData& data) {
    auto minWidth = data.Float("minWidth");
    auto minHeight = data.Float("minHeight");
    auto preferredWidth = data.Float("preferredWidth");
    auto preferredHeight = data.Float("preferredHeight");
    auto flexibleWidth = data.Float("flexibleWidth");
    auto flexibleHeight = data.Float("flexibleHeight");
    auto ignore = data.Bool("ignoreLayout");
    auto priority = data.Int("priority");
    return [=](Element& element, BuildContext&) {
        auto* layout = element.AddComponent<LayoutElement>();
        IfSet(minWidth, [&](float v) { layout->SetMinWidth(v); });
        IfSet(minHeight, [&](float v) { layout->SetMinHeight(v); });
        IfSet(preferredWidth, [&](float v) { layout->SetPreferredWidth(v); });
        IfSet(preferredHeight, [&](float v) { layout->SetPreferredHeight(v); });
        IfSet(flexibleWidth, [&](float v) { layout->SetFlexibleWidth(v); });
        IfSet(flexibleHeight, [&](float v) { layout->SetFlexibleHeight(v); });
        IfSet(ignore, [&](bool i) { layout->SetIgnoreLayout(i); });
        IfSet(priority, [&](int p) { layout->SetLayoutPriority(p); });
    };
}

std::optional<Padding> ReadPadding(ComponentData& data) {
    const nlohmann::json* raw = data.Raw("padding");
    if (raw == nullptr) {
        return std::nullopt;
    }
    if (raw->is_number()) {
        float all = data.Float("padding").value_or(0);
        return Padding{all, all, all, all};
    }
    Properties sides(*raw, data.File(), data.ElementPath(), "padding");
    Padding padding;
    padding.Left = sides.Float("left", 0);
    padding.Right = sides.Float("right", 0);
    padding.Top = sides.Float("top", 0);
    padding.Bottom = sides.Float("bottom", 0);
    sides.Finish();
    return padding;
}

template <typename Group> ComponentBuilder ReadStackGroup(ComponentData& data) {
    auto padding = ReadPadding(data);
    auto spacing = data.Float("spacing");
    auto alignment = ReadAlignment(data, "childAlignment");
    auto controlWidth = data.Bool("childControlWidth");
    auto controlHeight = data.Bool("childControlHeight");
    auto expandWidth = data.Bool("childForceExpandWidth");
    auto expandHeight = data.Bool("childForceExpandHeight");
    return [=](Element& element, BuildContext&) {
        auto* group = element.AddComponent<Group>();
        IfSet(padding, [&](const Padding& p) { group->SetPadding(p); });
        IfSet(spacing, [&](float s) { group->SetSpacing(s); });
        IfSet(alignment, [&](Alignment a) { group->SetChildAlignment(a); });
        group->SetChildControlSize(controlWidth.value_or(group->ChildControlWidth()),
                                   controlHeight.value_or(group->ChildControlHeight()));
        group->SetChildForceExpand(expandWidth.value_or(group->ChildForceExpandWidth()),
                                   expandHeight.value_or(group->ChildForceExpandHeight()));
    };
}

ComponentBuilder ReadContentSizeFitter(ComponentData& data) {
    std::initializer_list<std::pair<const char*, FitMode>> modes = {
        {"Unconstrained", FitMode::Unconstrained},
        {"MinSize", FitMode::MinSize},
        {"PreferredSize", FitMode::PreferredSize}};
    auto horizontal = data.Choice<FitMode>("horizontalFit", modes);
    auto vertical = data.Choice<FitMode>("verticalFit", modes);
    return [=](Element& element, BuildContext&) {
        auto* fitter = element.AddComponent<ContentSizeFitter>();
        IfSet(horizontal, [&](FitMode m) { fitter->SetHorizontalFit(m); });
        IfSet(vertical, [&](FitMode m) { fitter->SetVerticalFit(m); });
    };
}

// The settings every scroll view shares, read once and applied to a fresh component.
struct ScrollData {
    std::optional<std::string> Content, Viewport;
    std::optional<bool> Horizontal, Vertical, Inertia;
    std::optional<ScrollMovement> Movement;
    std::optional<float> Elasticity, DecelerationRate, WheelSensitivity;
    std::string Where;

    static ScrollData Read(ComponentData& data) {
        ScrollData s;
        s.Content = data.ElementLink("content");
        s.Viewport = data.ElementLink("viewport");
        s.Horizontal = data.Bool("horizontal");
        s.Vertical = data.Bool("vertical");
        s.Inertia = data.Bool("inertia");
        s.Movement = data.Choice<ScrollMovement>("movement", {{"Unrestricted", ScrollMovement::Unrestricted},
                                                              {"Elastic", ScrollMovement::Elastic},
                                                              {"Clamped", ScrollMovement::Clamped}});
        s.Elasticity = data.Float("elasticity");
        s.DecelerationRate = data.Float("decelerationRate");
        s.WheelSensitivity = data.Float("wheelSensitivity");
        s.Where = data.ElementPath();
        return s;
    }

    void Apply(Element& element, BuildContext& context, ScrollRect& scroll) const {
        IfSet(Horizontal, [&](bool b) { scroll.Horizontal = b; });
        IfSet(Vertical, [&](bool b) { scroll.Vertical = b; });
        IfSet(Inertia, [&](bool b) { scroll.Inertia = b; });
        IfSet(Movement, [&](ScrollMovement m) { scroll.Movement = m; });
        IfSet(Elasticity, [&](float e) { scroll.Elasticity = e; });
        IfSet(DecelerationRate, [&](float d) { scroll.DecelerationRate = d; });
        IfSet(WheelSensitivity, [&](float w) { scroll.WheelSensitivity = w; });
        context.Defer([&element, &context, &scroll, data = *this] {
            if (data.Viewport) {
                scroll.SetViewport(
                    &context.Resolve(element, *data.Viewport, data.Where, "scroll view viewport"));
            }
            if (data.Content) {
                scroll.SetContent(
                    &context.Resolve(element, *data.Content, data.Where, "scroll view content"));
            }
        });
    }
};

ComponentBuilder ReadScrollRect(ComponentData& data) {
    auto scroll = ScrollData::Read(data);
    return [=](Element& element, BuildContext& context) {
        scroll.Apply(element, context, *element.AddComponent<ScrollRect>());
    };
}

ComponentBuilder ReadPinchZoomScrollView(ComponentData& data) {
    auto scroll = ScrollData::Read(data);
    auto minZoom = data.Float("minZoom");
    auto maxZoom = data.Float("maxZoom");
    if ((minZoom && *minZoom <= 0) || (maxZoom && *maxZoom <= 0) ||
        (minZoom && maxZoom && *minZoom > *maxZoom)) {
        data.Fail("PinchZoomScrollView zoom limits must be above 0 with minZoom <= maxZoom");
    }
    auto keep = data.ElementLinks("keepNormalSize");
    std::string where = data.ElementPath();
    return [=](Element& element, BuildContext& context) {
        auto* view = element.AddComponent<PinchZoomScrollView>();
        scroll.Apply(element, context, *view);
        IfSet(minZoom, [&](float z) { view->MinZoom = z; });
        IfSet(maxZoom, [&](float z) { view->MaxZoom = z; });
        if (keep) {
            context.Defer([&element, &context, view, keep, where] {
                for (const auto& path : *keep) {
                    view->AddKeepNormalSize(&context.Resolve(element, path, where, "keepNormalSize"));
                }
            });
        }
    };
}

ComponentBuilder ReadPointerListener(ComponentData&) {
    return [](Element& element, BuildContext&) { element.AddComponent<PointerListener>(); };
}

} // namespace

void AddBuiltinComponentReaders(std::map<std::string, ComponentReader, std::less<>>& readers) {
    readers["Image"] = ReadImage;
    readers["RawImage"] = ReadRawImage;
    readers["Text"] = ReadText;
    readers["Button"] = ReadButton;
    readers["OpacityGroup"] = ReadOpacityGroup;
    readers["LayoutElement"] = ReadLayoutElement;
    readers["VerticalLayoutGroup"] = ReadStackGroup<VerticalLayoutGroup>;
    readers["HorizontalLayoutGroup"] = ReadStackGroup<HorizontalLayoutGroup>;
    readers["ContentSizeFitter"] = ReadContentSizeFitter;
    readers["ScrollRect"] = ReadScrollRect;
    readers["PinchZoomScrollView"] = ReadPinchZoomScrollView;
    readers["PointerListener"] = ReadPointerListener;
}

} // namespace platform
