#pragma once

#include "app/net/ProgressDisplay.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/WeakRef.h"

namespace guide {

// A progress display on a screen's elements: the percentage text and the image whose fill
// amount shows the share done. Elements that have gone are left alone.
class ElementProgressDisplay : public ProgressDisplay {
public:
    ElementProgressDisplay(platform::WeakRef<platform::Text> progress,
                           platform::WeakRef<platform::Image> progressImage)
        : progress_(std::move(progress)), progressImage_(std::move(progressImage)) {}

    void SetText(const std::string& text) override;
    void SetFill(float amount) override;

private:
    platform::WeakRef<platform::Text> progress_;
    platform::WeakRef<platform::Image> progressImage_;
};

} // namespace guide
