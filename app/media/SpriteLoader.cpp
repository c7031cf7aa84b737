/*
 * Reads a picture's bytes, has them decoded on the worker queue, puts the picture on an element
 * and reports the outcome to a parser or a named routine. Load starts one LoadStep sequence per
 * picture on the bound component, so several can run at once. They share one State with the
 * loader: options, callbacks and counters. LoadStep ends in ShowPicture or ReportFailure, which
 * raise the counters before they deliver a result.
 */
#include "app/media/SpriteLoader.h"

#include "app/media/EmptyImage.h"
#include "app/media/FileAddress.h"
#include "app/media/PictureDecodeQueue.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/TextHelpers.h"
#include "platform/net/Network.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace guide {

// Held by shared_ptr from the loader and from each running LoadStep, so a load carries on when the
// SpriteLoader itself is destroyed. The component and the parser are held weakly and may be gone
// by the time a result is ready.
struct SpriteLoader::State {
    platform::WeakRef<platform::Component> Mbh;
    std::string CallbackMethod;
    std::weak_ptr<SpriteLoaderParser> ParseHTMLClassInstance;
    // Kept apart from the weak pointer, so that a parser that has expired is still known to be the
    // receiver and its result is dropped instead of going to CallbackMethod.
    bool HasParser = false;
    // Count rises when Load is called, Handled when a load ends either way, Completed only when
    // the picture was shown.
    int Count = 0;
    int Handled = 0;
    int Completed = 0;
    bool AutoCreateImageObject = false;
    float SetY = 0;
    float FixedWidth = 0;
    float FixedHeight = 0;
    // The clear colour stands for "leave the image's colour alone", as 0 does for the sizes above.
    platform::Color OverwriteColor = platform::Color::Clear();
    // -1 leaves the element at its place among its siblings.
    int SiblingIndex = -1;
    bool DecodeAtShownSize = false;
    ElementLoadFinishedCallback ElementLoadFinished;

    bool HasCallback() const { return HasParser || !CallbackMethod.empty(); }

    // SiblingIndex, DecodeAtShownSize and the callbacks are not reset. The fixed sizes and the
    // colour are read when a picture is shown, so clearing them also reaches loads that are still
    // running.
    void ClearOptions() {
        AutoCreateImageObject = false;
        OverwriteColor = platform::Color::Clear();
        FixedWidth = 0;
        FixedHeight = 0;
        SetY = 0;
    }

    // Delivery runs as a step of the bound component, like the load itself.
    void Deliver(SpriteLoaderCallback result) {
        platform::Component* mbh = Mbh.Get();
        if (!mbh) {
            return;
        }
        if (HasParser) {
            if (auto parser = ParseHTMLClassInstance.lock()) {
                mbh->StartSequence(parser->parserSpriteLoaded(std::move(result)));
            }
            return;
        }
        // A component that does not implement SpriteLoaderRoutines and one that returns no routine
        // for this name both leave the sequence invalid, and both are logged below.
        auto* routines = dynamic_cast<SpriteLoaderRoutines*>(mbh);
        platform::Sequence routine;
        if (routines) {
            routine = routines->SpriteLoaderRoutine(CallbackMethod, std::move(result));
        }
        if (!routine.Valid()) {
            platform::Log::Error("SpriteLoader: the component " + mbh->TypeName() + " has no routine \"" +
                                 CallbackMethod + "\"");
            return;
        }
        mbh->StartSequence(std::move(routine));
    }
};

namespace {

bool IsClear(const platform::Color& c) {
    return c.R == 0 && c.G == 0 && c.B == 0 && c.A == 0;
}

// The element the picture goes on: obj itself, or a new image element under it. A non-zero setY
// moves it down.
platform::WeakRef<platform::Element> LoadTarget(platform::WeakRef<platform::Element> obj, bool autoCreate,
                                                float setY) {
    platform::WeakRef<platform::Element> target = obj;
    if (autoCreate) {
        // Emptied first, so that when no image element can be made the picture does not land on
        // the parent; the load then ends in ReportFailure.
        target = {};
        if (platform::Element* parent = obj.Get()) {
            try {
                target = CreateEmptyImage(*parent)->Weak();
            } catch (const std::exception& e) {
                platform::Log::Error(
                    platform::FailureText("SpriteLoader: the image element could not be made: ", e));
            }
        }
    }
    if (setY != 0) {
        if (platform::Element* element = target.Get()) {
            auto position = element->LocalPosition();
            element->SetLocalPosition({position.X, position.Y + setY});
        }
    }
    return target;
}

// The pixels an element covers on its canvas; nothing when it is on none or has no size.
platform::PictureSize ShownPixels(const platform::Element* element) {
    platform::Canvas* canvas = element ? element->GetCanvas() : nullptr;
    if (!canvas) {
        return {};
    }
    const platform::Rect rect = element->WorldRect();
    const float scale = canvas->Scale();
    // Rounded up so that the size asked for does not fall short of the area: 100.2 units at scale
    // 1.5 are 150.3 pixels and give 151.
    return {static_cast<int>(std::ceil(rect.Width * scale)),
            static_cast<int>(std::ceil(rect.Height * scale))};
}

// The address is searched as a whole and in any letter case, so "a.WEBP?x=1" is taken for WebP
// too.
ExpectedPicture ExpectedPictureAt(const std::string& address) {
    return platform::Lower(address).find(".webp") != std::string::npos ? ExpectedPicture::Webp
                                                                       : ExpectedPicture::PngOrJpeg;
}

// Copies the counters as they stand, so callers raise them first.
SpriteLoaderCallback Result(const SpriteLoader::State& state, platform::WeakRef<platform::Element> target,
                            bool status) {
    SpriteLoaderCallback result;
    result.Status = status;
    result.Object = target;
    result.Count = state.Count;
    result.Handled = state.Handled;
    result.Completed = state.Completed;
    return result;
}

void ReportFailure(SpriteLoader::State& state, platform::WeakRef<platform::Element> target,
                   const std::string& readError, bool decoded, const std::string& address,
                   const std::string& path) {
    platform::Element* element = target.Get();
    state.Handled++;
    // A read error comes first. "missing ref?" also covers a picture that could not be decoded,
    // for which LoadStep has already logged the decoder's message.
    std::string reason = !readError.empty() ? readError : "missing ref?";
    if (readError.empty() && decoded && element) {
        reason = "the element has no image";
    }
    platform::Log::Error("SpriteLoader error: " + reason + " (Image path: " + address +
                         ", Object: " + (element ? element->Name() : std::string("missing ref?")) + ")");
    if (state.HasCallback()) {
        // The options are cleared before the delivery, so a receiver that sets new ones for its
        // next load keeps them. Here this happens only when there is a receiver; ShowPicture
        // clears them either way.
        SpriteLoaderCallback result = Result(state, target, false);
        state.ClearOptions();
        state.Deliver(std::move(result));
    }
    platform::Log::Warning(address + " [Path: " + path + "]");
}

// Sizes the element for the picture as the loader's options ask and gives the height it ends at.
float FitElement(const SpriteLoader::State& state, platform::Element& element,
                 const platform::Picture& picture, float minSize) {
    const float w = static_cast<float>(picture.Width());
    const float h = static_cast<float>(picture.Height());
    float height = h;
    float aspect = w / h;
    // The fixed width wins when both sizes are set. A 400 x 200 picture at width 100 gets height
    // 200 / 400 * 100 = 50. The lower limit of 1 keeps very flat pictures visible and the division
    // below valid.
    if (state.FixedWidth > 0) {
        height = std::max(h / w * state.FixedWidth, 1.f);
        element.SetSize({state.FixedWidth, height});
        aspect = state.FixedWidth / height;
    } else if (state.FixedHeight > 0) {
        height = state.FixedHeight;
        // The same 400 x 200 picture at a fixed height of 50 becomes 100 wide.
        const float width = w / h * state.FixedHeight;
        element.SetSize({width, height});
        aspect = width / height;
    }
    // Applied last and overrides the sizes above: minSize becomes the height itself, not a lower
    // bound, and the width follows the aspect. With aspect 2 and minSize 80 the element is 160 x
    // 80. With no option set the element keeps its size and the picture's own height is returned.
    if (minSize > 0) {
        height = minSize;
        element.SetSize({minSize * aspect, minSize});
    }
    return height;
}

void ShowPicture(SpriteLoader::State& state, platform::WeakRef<platform::Element> target,
                 platform::Element& element, platform::Image& image, const platform::PicturePtr& picture,
                 float minSize) {
    // Must come before ClearOptions below, which resets the fixed sizes it reads.
    const float height = FitElement(state, element, *picture, minSize);
    image.SetPicture(picture);
    if (state.SiblingIndex != -1) {
        element.SetSiblingIndex(state.SiblingIndex);
    }
    if (!IsClear(state.OverwriteColor)) {
        image.SetColor(state.OverwriteColor);
    }
    // Runs before the counters rise, so Handled() and Completed() do not yet include this picture
    // when the callback asks.
    if (state.ElementLoadFinished) {
        state.ElementLoadFinished(&element, picture);
    }
    state.Handled++;
    state.Completed++;
    state.ClearOptions();
    if (state.HasCallback()) {
        SpriteLoaderCallback result = Result(state, target, true);
        result.Texture = picture;
        result.Height = height;
        state.Deliver(std::move(result));
    }
}

// The parameters are taken by value because the coroutine goes on after Load has returned, when
// references to the caller's strings could dangle.
platform::Sequence LoadStep(std::shared_ptr<SpriteLoader::State> state,
                            platform::WeakRef<platform::Element> obj, std::string path, float minSize,
                            bool openFomStreamingAssets, bool autoCreate, float setY) {
    platform::WeakRef<platform::Element> target = LoadTarget(obj, autoCreate, setY);
    // Measured before the first wait, so a later change of the element's size has no influence on
    // the decode. With the option off, the empty size asks for no reduction.
    const platform::PictureSize cover =
        state->DecodeAtShownSize ? ShownPixels(target.Get()) : platform::PictureSize{};

    const std::string address = URLFixer(path, openFomStreamingAssets);
    std::string readError;
    std::string bytes;
    try {
        auto request = platform::Network::Current().Get(FileAddressForRequest(address));
        // The awaiter is a named local and captures no owner: with the lambda as a temporary of
        // the co_await expression, g++ 12 freed the request early here (a use after free).
        auto readEnded = platform::WaitUntil([raw = request.get()] { return raw->IsDone(); });
        co_await readEnded;
        if (request->HasError()) {
            readError = request->Error();
        } else {
            bytes = request->TakeBody();
        }
    } catch (const std::exception& e) {
        readError = e.what();
    }

    platform::PicturePtr picture;
    if (readError.empty()) {
        // The local job must stay alive through the wait: the queue skips jobs nobody holds, and
        // the lambda below has only a raw pointer to it.
        auto job = PictureDecodeQueue::Shared().Submit(std::move(bytes), ExpectedPictureAt(address), cover);
        auto decoded = platform::WaitUntil([raw = job.get()] { return raw->Done(); });
        co_await decoded;
        picture = job->Picture();
        if (!picture) {
            platform::Log::Info("SpriteLoader: " + address + " could not be decoded: " + job->Error());
        }
    }

    // Looked up only now, after both waits, because the element may have been destroyed in the
    // meantime.
    platform::Element* element = target.Get();
    platform::Image* image = element ? element->GetComponent<platform::Image>() : nullptr;
    if (!readError.empty() || !picture || !image) {
        // Whether there is a picture is passed on so that the log can tell an element without an
        // image from the other failures.
        ReportFailure(*state, target, readError, picture != nullptr, address, path);
        co_return;
    }
    ShowPicture(*state, target, *element, *image, picture, minSize);
}

} // namespace

// Only weak references to the component are kept, so the loader does not keep it alive.
SpriteLoader::SpriteLoader(platform::Component& mbh) : mbh_(mbh.Weak()), state_(std::make_shared<State>()) {
    state_->Mbh = mbh_;
}

SpriteLoader::~SpriteLoader() = default;

// The two OnComplete overloads replace each other: the one called last decides who gets the
// results, including those of loads already running.
void SpriteLoader::OnComplete(std::string method) {
    state_->CallbackMethod = std::move(method);
    state_->HasParser = false;
    state_->ParseHTMLClassInstance.reset();
}

void SpriteLoader::OnComplete(std::weak_ptr<SpriteLoaderParser> parseHTMLClass) {
    state_->ParseHTMLClassInstance = std::move(parseHTMLClass);
    state_->HasParser = true;
}

void SpriteLoader::OnElementLoadFinished(ElementLoadFinishedCallback elementLoadFinished) {
    state_->ElementLoadFinished = std::move(elementLoadFinished);
}

// The mode ends when ClearOptions runs, while the sibling index stays and is applied to later
// pictures as well.
void SpriteLoader::AutoCreateImageMode(int siblingIndex) {
    state_->AutoCreateImageObject = true;
    state_->SiblingIndex = siblingIndex;
}

void SpriteLoader::SetYPos(float value) {
    state_->SetY = value;
}
// Read when the picture is shown, not when Load is called.
void SpriteLoader::SetFixedWidth(float width) {
    state_->FixedWidth = width;
}
void SpriteLoader::SetFixedHeight(float height) {
    state_->FixedHeight = height;
}
void SpriteLoader::SetColor(platform::Color color) {
    state_->OverwriteColor = color;
}
void SpriteLoader::SetDecodeAtShownSize(bool shownSize) {
    state_->DecodeAtShownSize = shownSize;
}

void SpriteLoader::Load(platform::Element* obj, const std::string& path, float minSize,
                        bool openFomStreamingAssets) {
    // Raised before the component is checked, so a load refused below is counted but never
    // handled.
    state_->Count++;
    platform::Component* mbh = mbh_.Get();
    if (!mbh) {
        platform::Log::Error("SpriteLoader error: the loader's component is gone (Image path: " + path + ")");
        return;
    }
    // A null obj becomes an empty reference, and the load ends in ReportFailure. The create mode
    // and the y offset are copied here, so another load that clears the options cannot change them
    // for this one.
    mbh->StartSequence(LoadStep(state_, obj ? obj->Weak() : platform::WeakRef<platform::Element>(), path,
                                minSize, openFomStreamingAssets, state_->AutoCreateImageObject,
                                state_->SetY));
}

int SpriteLoader::Count() const {
    return state_->Count;
}
// Equals Count() once each load counted there has ended, whether its picture was shown or not.
int SpriteLoader::Handled() const {
    return state_->Handled;
}
int SpriteLoader::Completed() const {
    return state_->Completed;
}
// Still gives the last method name after a parser has been set, although results then go to the
// parser.
const std::string& SpriteLoader::CallbackMethod() const {
    return state_->CallbackMethod;
}
// False again once a finished load has cleared the options.
bool SpriteLoader::AutoCreateImageObject() const {
    return state_->AutoCreateImageObject;
}
float SpriteLoader::SetY() const {
    return state_->SetY;
}
float SpriteLoader::FixedWidth() const {
    return state_->FixedWidth;
}
float SpriteLoader::FixedHeight() const {
    return state_->FixedHeight;
}
platform::Color SpriteLoader::OverwriteColor() const {
    return state_->OverwriteColor;
}
int SpriteLoader::SiblingIndex() const {
    return state_->SiblingIndex;
}
bool SpriteLoader::DecodeAtShownSize() const {
    return state_->DecodeAtShownSize;
}

} // namespace guide
