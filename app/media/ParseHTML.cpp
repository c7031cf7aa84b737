/*
 * Turns a description into a column of elements. run() resets the state, measures the width and
 * takes one of two paths: text without markers is laid out on the spot by runPlainText(), other
 * text is cut into items that parseContent() walks with contentIndex_. Texts are placed in a loop,
 * while a picture ends the step and the loader's report, through parserSpriteLoaded(), starts the
 * next one. setup() has to come before run(), and a std::shared_ptr must own the object because
 * the steps find it through a weak pointer.
 */
#include "app/media/ParseHTML.h"

#include "app/media/DescriptionItems.h"
#include "app/media/EmptyImage.h"
#include "app/media/ProjectPicturePath.h"
#include "app/media/SpriteLoader.h"
#include "app/settings/AppSettings.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/scene/ElementCopy.h"
#include "platform/ui/Component.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace guide {

namespace {

constexpr float HeadingFontSize = 16;
constexpr float TextFontSize = 10;
constexpr float LineBreakFontSize = 6;
// Room below a description that is a single text, so its end never sits on the page's edge.
constexpr float SingleTextExtraHeight = 100;

// Runs of two or more spaces become one; line breaks and other white space stay.
std::string CollapseSpaceRuns(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Compares with the last character written, so "a   b" becomes "a b", while the spaces on
        // both sides of a line break stay.
        if (c == ' ' && !out.empty() && out.back() == ' ') {
            continue;
        }
        out += c;
    }
    return out;
}

// The callback is the owner's code: a standard exception from it is logged here, so it cannot
// break off the layout step that called it.
void RunContainerCallback(const ParseHTML::ContainerCallback& callback, platform::Element* container,
                          const char* failure) {
    if (!callback) {
        return;
    }
    try {
        callback(container);
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureText(failure, e));
    }
}

} // namespace

// The host is held weakly because it may go first; whatever needs it asks mbh_.Get() and copes
// with null.
ParseHTML::ParseHTML(platform::Component& mbh) : mbh_(mbh.Weak()) {}

ParseHTML::~ParseHTML() {
    stop();
}

void ParseHTML::setHRColor(platform::Color hrColor) {
    hrColor_ = hrColor;
}
// Without a project, startPicture() leaves out every picture that is not a rule.
void ParseHTML::setProject(const ProjectData& project) {
    project_ = project;
}
void ParseHTML::setRowId(int rowId) {
    rowId_ = rowId;
}
void ParseHTML::onFinish(ContainerCallback action) {
    finishCallback_ = std::move(action);
}
void ParseHTML::onInit(ContainerCallback callback) {
    initCallback_ = std::move(callback);
}
void ParseHTML::setMaxImageWidth(float maxWidth) {
    maxWidth_ = maxWidth;
}

// The parent is read here, once, so obj must already be in its container; a missing obj or parent
// is reported by run(). obj_ later moves on to the copies, while referenceTextObject_ stays on
// this element as the one to copy.
void ParseHTML::setup(platform::Element* obj, std::string text) {
    obj_ = obj ? obj->Weak() : platform::WeakRef<platform::Element>();
    referenceTextObject_ = obj_;
    parentElement_ = obj && obj->Parent() ? obj->Parent()->Weak() : platform::WeakRef<platform::Element>();
    text_ = std::move(text);
}

void ParseHTML::run() {
    if (!obj_.Get()) {
        platform::Log::Error("ParseHTML.run failed: obj is null");
        return;
    }
    // Callbacks may drop the owner's reference while the layout is still at work.
    const auto keepAlive = weak_from_this().lock();
    if (!keepAlive) {
        platform::Log::Error("ParseHTML.run failed: the layout must be owned by a std::shared_ptr");
        return;
    }
    // Ends an earlier run first, so that its steps and its pending picture cannot touch the state
    // reset below. built_ and objFilled_ are kept: a further run appends to what is there.
    stop();
    content_.clear();
    contentCount_ = 0;
    contentIndex_ = 0;
    finished_ = false;
    platform::Element* container = parentElement_.Get();
    if (!container) {
        platform::Log::Error("ParseHTML.run failed: obj has no parent");
        return;
    }

    const platform::Element* above = container->Parent() ? container->Parent()->Parent() : nullptr;
    const platform::Element* widthSource = above ? above->Parent() : nullptr;
    if (!widthSource) {
        platform::Log::Warning(
            "ParseHTML.run: the parent width value can not set... the first level parent's "
            "size is used!");
        widthSource = container;
    }
    // With an ancestor 360 wide and a paddingSum of 30, texts get 330. The margin is also taken
    // off when the container's own width stands in.
    parentWidth_ = widthSource->Width() - paddingSum;

    if (!HasRichTextMarkers(text_)) {
        runPlainText();
        return;
    }
    content_ = DescriptionItems(text_, FindRichTextTags(text_), project_ ? &*project_ : nullptr, rowId_);
    contentCount_ = int(content_.size());
    contentIndex_ = 0;
    startNextStep();
}

// Does the whole layout inside run(), without a sequence: the finish callback has run by the time
// run() returns. The init callback and the end correction belong to the other path and are not
// used here.
void ParseHTML::runPlainText() {
    std::string text = text_;
    if (AppSettings::Instance().AudioGuideEnabled && bottomSpaceNeeded) {
        text += "\n\n\n";
    }
    const std::vector<std::string> parts = PlainDescriptionParts(text, rowId_);
    for (size_t i = 0; i < parts.size(); ++i) {
        // The first part goes into the setup element unless an earlier run filled it, so three
        // parts normally need two copies. If a copy fails, the layout ends without the finish
        // callback.
        if ((i > 0 || objFilled_) && !nextTextElement()) {
            return;
        }
        setText(parts[i], RichTextItem::Kind::Text);
        built_.push_back(obj_);
        objFilled_ = true;
    }
    layOutNow();
    finished_ = true;
    RunContainerCallback(finishCallback_, parentElement_.Get(),
                         "ParseHTML.parseContent finished action runner failed: ");
}

// Static, with arguments by value, because a coroutine keeps its own copies of them: a waiting
// step neither dangles nor keeps the layout alive. The lock holds the layout for the length of the
// step.
platform::Sequence ParseHTML::layoutSequence(std::weak_ptr<ParseHTML> self, int generation) {
    if (auto layout = self.lock()) {
        layout->parseContent(generation);
    }
    co_return;
}

platform::Sequence ParseHTML::endCorrectionSequence(std::weak_ptr<ParseHTML> self, int generation) {
    co_await platform::EndOfFrame();
    // Checked after the wait, since stop() or another run() may have come in the meantime.
    if (auto layout = self.lock(); layout && layout->generation_ == generation) {
        layout->endCorrection();
    }
}

void ParseHTML::startNextStep() {
    platform::Component* mbh = mbh_.Get();
    if (!mbh) {
        platform::Log::Error("ParseHTML: the layout's host is gone; the layout stops");
        return;
    }
    // The step carries the generation it was started in, which lets parseContent() tell whether it
    // still belongs to the present run.
    lastSequence_ = mbh->StartSequence(layoutSequence(weak_from_this(), generation_));
}

// For the items text, picture, text, the first step places item 0, starts item 1 and returns with
// contentIndex_ at 1. pictureLoaded() raises it to 2 and starts a second step, which places item 2
// and finishes at 3. The generation is compared on every pass because the init callback, called
// from layOutText(), may stop the layout.
void ParseHTML::parseContent(int generation) {
    // Text items follow each other at once; a picture ends the step and pictureLoaded goes on.
    while (generation == generation_) {
        if (contentIndex_ >= contentCount_) {
            finishLayout();
            return;
        }
        const RichTextItem item = content_[size_t(contentIndex_)];
        if (item.Type == RichTextItem::Kind::Picture) {
            // True leaves the index on the picture until its report arrives. False means the
            // picture was left out, and the loop moves on to the next item at once.
            if (startPicture(item)) {
                return;
            }
        } else if (!layOutText(item)) {
            return;
        }
        ++contentIndex_;
    }
}

bool ParseHTML::layOutText(const RichTextItem& item) {
    // The setup element serves item 0 alone. After a leading picture the first text gets a copy
    // too, because the setup element stands before that picture in the container.
    if ((contentIndex_ > 0 || objFilled_) && !nextTextElement()) {
        return false;
    }
    if (obj_.Get()) {
        setText(item.Value, item.Type);
        built_.push_back(obj_);
        objFilled_ = true;
    } else {
        platform::Log::Error("ParseHTML.parseContent text object insert failed, the parent obj is null!");
    }
    if (contentIndex_ == 0) {
        RunContainerCallback(initCallback_, parentElement_.Get(),
                             "ParseHTML.parseContent init action runner failed: ");
    }
    return true;
}

// Makes obj_ a fresh copy of the reference at the end of the container. A missing reference, one
// without text and a failing copy all end in the same catch, which stops the layout, so callers
// just return on false.
bool ParseHTML::nextTextElement() {
    platform::Element* reference = referenceTextObject_.Get();
    platform::Element* container = parentElement_.Get();
    try {
        if (!reference || !container) {
            throw std::runtime_error("the reference element or its parent is gone");
        }
        if (!reference->GetComponent<platform::Text>()) {
            throw std::runtime_error("the reference element " + reference->Path() + " has no text");
        }
        // The copy brings along the text the reference shows at the moment; setText() has to
        // replace it.
        obj_ = platform::CopyElement(*reference, *container)->Weak();
        return true;
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureLine(
            "ParseHTML.instantiateNewObject failed: can not get the correct reference object... ", e));
        stop();
        obj_ = {};
        platform::Log::Error("ParseHTML.parseContent text object insert failed, the parent obj is null!");
        return false;
    }
}

void ParseHTML::setText(const std::string& value, RichTextItem::Kind kind) {
    try {
        platform::Element* element = obj_.Get();
        platform::Text* text = element ? element->GetComponent<platform::Text>() : nullptr;
        if (!text) {
            return;
        }
        std::string shown = CollapseSpaceRuns(value);
        if (kind == RichTextItem::Kind::Heading) {
            text->SetFontSize(HeadingFontSize);
        } else {
            // An item that is a single line break acts as a gap and gets the smaller size; two
            // line breaks in one item count as ordinary text.
            text->SetFontSize(shown == "\n" ? LineBreakFontSize : TextFontSize);
        }
        text->SetText(std::move(shown));
        // The height a text wants depends on its width, so the width comes first.
        element->SetWidth(parentWidth_);
        element->SetHeight(text->PreferredHeight());
        layOutNow();
    } catch (const std::exception&) {
        // A text that cannot be set keeps what it showed; the layout goes on.
    }
}

bool ParseHTML::startPicture(const RichTextItem& item) {
    platform::Element* container = parentElement_.Get();
    platform::Component* mbh = mbh_.Get();
    if (!container || !mbh) {
        return false;
    }
    const bool rule = item.IsRule();
    // Checked before an element is made, so a refused picture leaves nothing behind in the
    // container. Rules are exempt from the folder check.
    if (!rule && (!project_ || !IsInProjectFolder(item.Value, *project_))) {
        logPiece("ParseHTML.parseContent",
                 "the picture \"" + item.Value + "\" is outside the project folder and was left out");
        return false;
    }
    platform::Element* image = nullptr;
    try {
        image = CreateEmptyImage(*container);
    } catch (const std::exception& e) {
        logPiece("ParseHTML.parseContent",
                 platform::FailureText("the picture element could not be made: ", e));
        return false;
    }
    // Set before Load(), because pictureLoaded() accepts a report as current only when it names
    // this element.
    pendingPicture_ = image->Weak();
    pendingPath_ = item.Value;

    SpriteLoader loader(*mbh);
    loader.OnComplete(std::weak_ptr<SpriteLoaderParser>(weak_from_this()));
    loader.SetFixedWidth(maxWidth_);
    const float width = maxWidth_;
    // Keeps the proportions: at width 300 a 600 x 400 picture gets the height 300 * 400 / 600 =
    // 200. A 1200 x 2 strip would get 0.5 and is raised to 1, so it does not vanish. The width is
    // captured by value, so the function does not depend on the layout still existing.
    loader.OnElementLoadFinished([width](platform::Element* element, const platform::PicturePtr& picture) {
        element->GetOrAddComponent<platform::LayoutElement>()->SetPreferredHeight(
            std::max(width * float(picture->Height()) / float(picture->Width()), 1.f));
    });
    if (rule) {
        loader.SetColor(hrColor_);
    }
    loader.Load(image, item.Value, 0, rule);
    return true;
}

platform::Sequence ParseHTML::parserSpriteLoaded(SpriteLoaderCallback result) {
    pictureLoaded(result);
    co_return;
}

void ParseHTML::pictureLoaded(const SpriteLoaderCallback& result) {
    const auto keepAlive = weak_from_this().lock();
    platform::Element* element = result.Object.Get();
    // Decided before a failed element is taken out below, while both references can still be
    // compared.
    const bool current = element && element == pendingPicture_.Get();
    // Comes before the check for a current picture, so that a failed element is removed even when
    // its layout has been stopped.
    if (!result.Status && element) {
        try {
            if (auto detached = element->Detach(); !detached) {
                element->Destroy();
            }
        } catch (const std::exception&) {
            // A picture element that cannot be taken out stays empty; the layout goes on.
        }
    }
    if (!current) {
        return; // a picture of a stopped layout
    }
    pendingPicture_ = {};
    if (result.Status) {
        built_.push_back(result.Object);
    } else {
        logPiece("ParseHTML.parserSpriteLoaded",
                 "the picture \"" + pendingPath_ + "\" could not be loaded and was left out");
    }
    if (result.Handled == result.Count) {
        layOutNow();
        // The index has to move before the next step starts, or that step would lay out the same
        // picture again.
        ++contentIndex_;
        startNextStep();
    }
}

// The correction is started first but waits for the end of the frame, so the finish callback sees
// the sizes from before it. With its handle already stored, a callback that calls stop() cancels
// the correction too.
void ParseHTML::finishLayout() {
    if (platform::Component* mbh = mbh_.Get()) {
        endCorrection_ = mbh->StartSequence(endCorrectionSequence(weak_from_this(), generation_));
    }
    layOutNow();
    // Set ahead of the callback, so Finished() is already true inside it.
    finished_ = true;
    RunContainerCallback(finishCallback_, parentElement_.Get(),
                         "ParseHTML.parseContent finished action runner failed: ");
}

// Fits the container's last element to the text width once the frame is over. It looks at the
// container's children rather than at built_, so elements that were there before the run count as
// well.
void ParseHTML::endCorrection() {
    try {
        platform::Element* container = parentElement_.Get();
        if (!container) {
            return;
        }
        std::vector<platform::Element*> children;
        for (platform::Element* child : container->Children()) {
            // Elements waiting to be destroyed are still among the children and would otherwise be
            // taken for the last one.
            if (!child->DestroyPending()) {
                children.push_back(child);
            }
        }
        if (children.empty()) {
            return;
        }
        platform::Element* last = children.back();
        auto* text = last->GetComponent<platform::Text>();
        if (last->GetComponent<platform::Image>() && last->Width() > parentWidth_) {
            // A picture 400 x 200 in a width of 330 becomes 200 * 330 / 400 = 165 high. The layout
            // element needs the new height too, as it still asks for the one set at loading.
            const float height = last->Height() * parentWidth_ / last->Width();
            last->SetSize({parentWidth_, height});
            if (auto* layout = last->GetComponent<platform::LayoutElement>()) {
                layout->SetPreferredHeight(height);
            }
        } else if (text && last->Width() > parentWidth_) {
            last->SetWidth(parentWidth_);
            last->SetHeight(text->PreferredHeight());
        }
        // Applies when the text is the container's sole child: one that wants a height of 40 ends
        // up 140 high.
        if (children.size() == 1 && text) {
            last->SetWidth(parentWidth_);
            last->SetHeight(text->PreferredHeight() + SingleTextExtraHeight);
        }
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureText("ParseHTML end correction failed: ", e));
    }
}

void ParseHTML::layOutNow() {
    if (platform::Element* container = parentElement_.Get()) {
        platform::LayoutRebuilder::ForceRebuildLayoutImmediate(*container);
    }
}

void ParseHTML::stop() {
    // Raised first, so a step that is running right now, perhaps the one calling stop(), ends at
    // its next comparison.
    ++generation_;
    // A picture under way is no item of the page any more; its load finishes unseen (taking the
    // element away would only make the loader report it missing).
    if (platform::Element* picture = pendingPicture_.Get()) {
        picture->SetActive(false);
    }
    // With this cleared, a late report from the loader no longer counts as current and starts no
    // further step.
    pendingPicture_ = {};
    try {
        if (platform::Component* mbh = mbh_.Get()) {
            mbh->StopSequence(lastSequence_);
            mbh->StopSequence(endCorrection_);
        }
    } catch (const std::exception&) {
        // Stopping is best effort; a sequence that is gone needs no stopping.
    }
    lastSequence_ = {};
    endCorrection_ = {};
}

// Skips elements that are gone or about to go, and lists one recorded twice at its first place.
// built_ itself is left as it is.
std::vector<platform::Element*> ParseHTML::Built() const {
    std::vector<platform::Element*> built;
    for (const auto& element : built_) {
        if (platform::Element* alive = element.Get();
            alive && !alive->DestroyPending() &&
            std::find(built.begin(), built.end(), alive) == built.end()) {
            built.push_back(alive);
        }
    }
    return built;
}

void ParseHTML::logPiece(const std::string& operation, const std::string& what) const {
    platform::Log::Warning(operation + ": " + what + RowIdNote(rowId_));
}

} // namespace guide
