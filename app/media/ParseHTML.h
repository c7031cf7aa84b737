#pragma once

#include "app/media/RichTextItems.h"
#include "app/media/SpriteLoaderCallback.h"
#include "app/settings/ProjectData.h"
#include "platform/core/Color.h"
#include "platform/core/Sequence.h"
#include "platform/ui/WeakRef.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Component;
class Element;
} // namespace platform

namespace guide {

// Lays out a POI description (text with picture, rule and heading tags) as a column of text,
// heading and picture elements in a container that stacks its children vertically (a vertical
// layout group that leaves the children's sizes to them, fitted to its content).
//
// LayOutDescription (DescriptionLayout.h) sets one up and runs it in a single call. By hand, for
// one description (own it with std::make_shared; pictures report back to it weakly):
//   auto layout = std::make_shared<ParseHTML>(host);       // host runs the steps
//   layout->bottomSpaceNeeded = ...;
//   layout->setHRColor(secondary); layout->setMaxImageWidth(bodyWidth - 30);
//   layout->setProject(project); layout->setRowId(poi.Id);
//   layout->setup(textElement, description);               // textElement's parent is the container
//   layout->onFinish([](platform::Element* container) { ... });
//   layout->run();
// The text element is filled with the first text; further texts go into copies of it, pictures
// into "EmptyImage" elements, all appended to the container in order; Built() lists them. Texts
// follow each other at once; each picture is waited for (it arrives from a worker thread) before
// the next item. The finish callback runs once everything is in place. The available width is
// that of the container's great-grandparent minus paddingSum; pictures are maxWidth wide.
//
// Faulty pieces never stop a page: a picture that does not load, or whose source is absolute or
// leaves the project's data folder, is left out; pieces of broken tags are taken out of the text;
// each is logged with the row id. stop() ends the layout, including a picture still loading (its
// element is hidden, and nothing follows it). Text blocks longer than MaxTextBlockBytes go into
// several elements.
class ParseHTML : public SpriteLoaderParser, public std::enable_shared_from_this<ParseHTML> {
public:
    using ContainerCallback = std::function<void(platform::Element* container)>;

    explicit ParseHTML(platform::Component& mbh);
    ~ParseHTML() override;
    ParseHTML(const ParseHTML&) = delete;
    ParseHTML& operator=(const ParseHTML&) = delete;

    // A text without tags gets three line breaks at its end when the audio guide is on (room for
    // the audio guide's window).
    bool bottomSpaceNeeded = true;
    // Horizontal margin taken from the available width of texts.
    float paddingSum = 30;

    void setHRColor(platform::Color hrColor);
    void setProject(const ProjectData& project);
    // The id of the row the text belongs to, named in the log lines about faulty pieces.
    void setRowId(int rowId);
    void onFinish(ContainerCallback action);
    // Runs after the first item, when that is a text.
    void onInit(ContainerCallback callback);
    void setMaxImageWidth(float maxWidth);
    // obj: the text element to fill first and to copy; its parent is the container.
    void setup(platform::Element* obj, std::string text);
    // Cuts the text and starts the layout after whatever the container holds already.
    void run();
    void stop();

    platform::Sequence parserSpriteLoaded(SpriteLoaderCallback result) override;

    // State, for the owner and tests.
    const std::vector<RichTextItem>& content() const { return content_; }
    int contentCount() const { return contentCount_; }
    int contentIndex() const { return contentIndex_; }
    float parentWidth() const { return parentWidth_; }
    float maxWidth() const { return maxWidth_; }
    platform::Color hrColor() const { return hrColor_; }
    platform::Element* parentElement() const { return parentElement_.Get(); }
    // The elements laid out so far that still exist, in order (the setup element included once
    // it holds an item).
    std::vector<platform::Element*> Built() const;
    // The finish callback has run for the last run().
    bool Finished() const { return finished_; }

private:
    static platform::Sequence layoutSequence(std::weak_ptr<ParseHTML> self, int generation);
    static platform::Sequence endCorrectionSequence(std::weak_ptr<ParseHTML> self, int generation);

    void runPlainText();
    void parseContent(int generation);
    // Starts the picture's load; false when it is left out instead.
    bool startPicture(const RichTextItem& item);
    void pictureLoaded(const SpriteLoaderCallback& result);
    // Fills obj, a copy of the reference for every item after the first; false when the layout stopped.
    bool layOutText(const RichTextItem& item);
    bool nextTextElement();
    void setText(const std::string& value, RichTextItem::Kind kind);
    void finishLayout();
    void endCorrection();
    void layOutNow();
    void startNextStep();
    void logPiece(const std::string& operation, const std::string& what) const;

    platform::WeakRef<platform::Component> mbh_;
    platform::WeakRef<platform::Element> obj_;
    platform::WeakRef<platform::Element> referenceTextObject_;
    platform::WeakRef<platform::Element> parentElement_;
    std::string text_;
    float maxWidth_ = 100;
    float parentWidth_ = 0;
    std::vector<RichTextItem> content_;
    int contentCount_ = 0;
    int contentIndex_ = 0;
    platform::Color hrColor_ = platform::Color::White();
    std::optional<ProjectData> project_;
    int rowId_ = 0;
    ContainerCallback finishCallback_;
    ContainerCallback initCallback_;
    platform::SequenceHandle lastSequence_;
    platform::SequenceHandle endCorrection_;
    // Grows at every run() and stop(); steps and pictures of an older value do nothing.
    int generation_ = 0;
    platform::WeakRef<platform::Element> pendingPicture_;
    std::string pendingPath_;
    // The setup element holds an item; a later run() starts with a copy.
    bool objFilled_ = false;
    std::vector<platform::WeakRef<platform::Element>> built_;
    bool finished_ = false;
};

} // namespace guide
