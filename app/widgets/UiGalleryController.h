#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/PinchZoomScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/WeakRef.h"

#include <functional>
#include <string>
#include <vector>

namespace guide {

class AnimHelper;
class Toaster;

// Drives the demonstration scene "ui_gallery": tabs that cross-fade their pages, a radial
// progress ring, the dialog and toast buttons, the zoom buttons and markers of the map.
class UiGalleryController : public platform::Component {
public:
    // What scene and template files may set (see platform::PropertyList).
    static void DeclareProperties(platform::PropertyList<UiGalleryController>& list);

    std::vector<platform::WeakRef<platform::Element>> Pages;
    std::vector<platform::WeakRef<platform::Button>> Tabs;
    std::vector<platform::WeakRef<platform::Text>> TabLabels;
    platform::WeakRef<platform::Element> Indicator;
    platform::WeakRef<platform::Image> Ring;
    platform::WeakRef<platform::Text> RingLabel;
    float RingTarget = 0.72f;
    platform::WeakRef<platform::Button> DialogButton;
    platform::WeakRef<platform::Button> ToastButton;
    platform::WeakRef<platform::PinchZoomScrollView> Map;
    platform::WeakRef<platform::Button> ZoomIn;
    platform::WeakRef<platform::Button> ZoomOut;
    std::vector<platform::WeakRef<platform::Button>> Markers;
    std::vector<std::string> MarkerNames;

    // Shows the page of a tab (cross-fade, indicator slide).
    void ShowPage(size_t index);
    size_t CurrentPage() const { return current_; }
    void OpenDialog();

    static constexpr float PageFadeSeconds = 0.25f;
    static constexpr double RingSeconds = 1.2;

protected:
    void Awake() override;
    void Start() override;

private:
    void OnClick(platform::Button* button, std::function<void()> action);
    void FillRing();
    void Zoom(float factor);

    AnimHelper* anim_ = nullptr;
    Toaster* toaster_ = nullptr;
    platform::WeakRef<platform::Element> lastDialog_;
    size_t current_ = 0;
    bool ringFilled_ = false;
    std::vector<platform::CallbackSubscription> clicks_;
};

} // namespace guide
