#pragma once

#include "app/media/SpriteLoaderCallback.h"
#include "app/media/URLFixer.h"
#include "platform/core/Color.h"
#include "platform/ui/Component.h"
#include "platform/ui/WeakRef.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Element;
}

namespace guide {

// Puts local picture files onto image elements without blocking the interface. Each Load runs as
// a step sequence of the bound component: the file is read through the web request service (a
// "file://" address), decoded on a worker thread, and the result is applied on the main thread:
// the element is sized, shows the picture, and the result is reported. Loads finish in the order
// their reads end. The loader may go before its loads do; they keep what they need.
//
// Options (SetFixedWidth, SetColor, ...) are shared by the loads in flight and read when a picture
// arrives; they are cleared after each successful load (and each failed one with a callback), so
// callers set them right before each Load.
class SpriteLoader {
public:
    using ElementLoadFinishedCallback = std::function<void(platform::Element*, const platform::PicturePtr&)>;

    explicit SpriteLoader(platform::Component& mbh);
    ~SpriteLoader();
    SpriteLoader(const SpriteLoader&) = delete;
    SpriteLoader& operator=(const SpriteLoader&) = delete;

    // Results go to the bound component's routine of that name (it implements SpriteLoaderRoutines).
    void OnComplete(std::string method);
    // Results go to the rich-text layout's parserSpriteLoaded instead.
    void OnComplete(std::weak_ptr<SpriteLoaderParser> parseHTMLClass);
    void OnElementLoadFinished(ElementLoadFinishedCallback elementLoadFinished);
    // The next load makes its own image element (template "EmptyImage") under the given element
    // and moves it to siblingIndex (-1: leaves it last).
    void AutoCreateImageMode(int siblingIndex);
    void SetYPos(float value);
    void SetFixedWidth(float width);
    void SetFixedHeight(float height);
    // Fully transparent black means no tint.
    void SetColor(platform::Color color);
    // Pictures are decoded down to the pixels that still cover their element as it is when the
    // load starts (thumbnails in lists); off by default, and kept for every later load.
    void SetDecodeAtShownSize(bool shownSize);

    // Counts the request and starts loading path onto obj. minSize above 0 gives the element that
    // height (width by the aspect). openFomStreamingAssets: path is relative to the packaged assets.
    void Load(platform::Element* obj, const std::string& path, float minSize, bool openFomStreamingAssets);

    static std::string URLFixer(const std::string& path, bool openFromStreamingAssets) {
        return guide::URLFixer(path, openFromStreamingAssets);
    }

    int Count() const;
    int Handled() const;
    int Completed() const;
    const std::string& CallbackMethod() const;
    bool AutoCreateImageObject() const;
    float SetY() const;
    float FixedWidth() const;
    float FixedHeight() const;
    platform::Color OverwriteColor() const;
    int SiblingIndex() const;
    bool DecodeAtShownSize() const;

    struct State;

private:
    platform::WeakRef<platform::Component> mbh_;
    std::shared_ptr<State> state_;
};

} // namespace guide
