#pragma once

#include "app/data/POIDataRow.h"
#include "app/project/StackView.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Color.h"
#include "platform/core/Sequence.h"
#include "platform/ui/Button.h"
#include "platform/ui/Component.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/PropertyList.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/WeakRef.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace guide {

class ParseHTML;
class ProjectBaseController;
class SpriteLoader;
class Translations;

// The page of one POI: a header (picture, name, number, visited and favourite marks, audio
// buttons), the description laid out from its markup followed by the video, the gallery, the
// scene-action button and the web link, and a footer that repeats the marks and the audio
// buttons, shows the POI's position and leads to the map. The page is the "DETAILS" module of
// the navigation stack; it keeps the POI's statistics visit open from its show until it hides.
//
// Child positions it relies on: DetailsView child 0 the content, child 1 the spinner. Header
// children: 0 picture frame (its child 0 shows the picture), 1 band in the main colour, 2 name,
// 3 number, 4 favourite mark, 5 visited mark, 6 audio text button, 7 audio icon button. Body
// child 0 the container of the description and media. Footer child 0 the bar (0 position text,
// 1 favourite mark, 2 visited mark, 3 audio text, 4 audio icon, 5 band in the secondary colour),
// child 1 the map button.
class ProjectDetailsViewController : public platform::Component, public StackView {
public:
    // Called with the POI's id, its position and its category once the page is shown.
    using Callback = std::function<void(int poiId, int poiIndex, int poiCategory)>;
    // Starts or stops the audio guide on a POI (the audio window's Player); null poi stops it.
    using AudioPlayer = std::function<platform::Sequence(const POIDataRow* poi)>;
    // What the page asks of the list and map view, which sets them when it wakes; each may be
    // empty (then that part is skipped).
    struct ListHooks {
        // The map button: back to the map on the POI's level, with the page's marks.
        std::function<void(bool favorited, bool watched)> ShowMap;
        // The page hides: refresh the marks of the tapped row and of every row.
        std::function<void()> UpdatePOIList;
        // The page covers the list once shown: the list area stops drawing.
        std::function<void()> HideListArea;
        // The page has hidden: forget the tapped row.
        std::function<void()> ClearPOIListObject;
    };

    ProjectDetailsViewController();
    ~ProjectDetailsViewController() override;

    static void DeclareProperties(platform::PropertyList<ProjectDetailsViewController>& list);

    // Builds and shows the page of poi; index is its position (below 1 shows 1). The flags go
    // to the statistics record. Ignored while the navigation history is locked. Start it on the
    // caller's own component; the build itself runs on the navigation controller, and the
    // returned sequence ends when the page is shown (or the request was ignored).
    platform::Sequence LoadPOIDetails(const POIDataRow& POI, int Index, bool QRUsed, bool NumberUsed,
                                      bool BeaconUsed, Callback callback);
    // Appends the media and actions once the description is laid out, then shows the page.
    platform::Sequence DetailsViewFinalizer(POIDataRow POI, platform::Element* parent, int Index,
                                            Callback callback);
    // Clears and hides the page and closes the statistics visit.
    void DetailsViewHider(bool _animateIt);
    // Gives the page the viewport's width (the header's grandparent when null).
    void DetailsViewSizeFixer(platform::Element* viewport);
    void InitializeView();
    // Fades the shell's header bar background in as the page scrolls (value: vertical position,
    // 1 at the top).
    void DetailsViewScrollEvent(float value);
    // The audio window opened or closed: the footer makes room for it.
    void AudioGuideWindowEvent(bool audioGuideIsActive);
    void AudioGuideButtonAnimation(platform::Element* icon, platform::Element* text);
    void OnTranslate(const Translations& Trans);

    void StackActionsHide(const std::string& _current, const std::string& _prev, bool _animateIt) override;
    void StackActionsShow(const std::string& _prev, const HistoryInfo& _prevInfo) override;

    // The POI the page shows (empty while hidden).
    const std::optional<POIDataRow>& ShownPOI() const { return shownPOI_; }

    platform::WeakRef<platform::Element> DetailsView;
    platform::WeakRef<platform::ScrollRect> DetailsViewScrollAreaRect;
    platform::WeakRef<platform::Element> DetailsViewHeader;
    platform::WeakRef<platform::Element> DetailsViewBody;
    platform::WeakRef<platform::Element> DetailsViewFooter;
    platform::WeakRef<platform::Image> DetailsLoader;
    std::shared_ptr<ParseHTML> ParseHtmlInstance;
    ProjectBaseController* BaseController = nullptr;
    // Set by the audio guide window when it wakes; the page's audio buttons call it.
    AudioPlayer AudioGuidePlayer;
    ListHooks List;
    bool AudioguideAnimationInProgress = false;
    platform::SequenceHandle videoPlayerSequence;

    static constexpr double FadeSeconds = 0.3;
    static constexpr double SpinnerDelay = 0.3;
    static constexpr double ContainerClearLimitSeconds = 5;
    static constexpr double PressFadeSeconds = 0.16;
    static constexpr double PressHoldSeconds = 0.1;
    static constexpr float MarkDimmed = 0.3f;
    static constexpr float GalleryHeight = 200;
    static constexpr float MapButtonHeightWithAudio = 80;
    static constexpr float MapButtonHeight = 30;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    struct StatFlags {
        bool QR = false;
        bool Number = false;
        bool Beacon = false;
    };
    // lockHeld: the caller (a step back along the stack) holds the history's lock already.
    platform::Sequence RunOnShell(platform::Sequence build);
    platform::Sequence BuildPage(POIDataRow POI, int Index, StatFlags flags, Callback callback,
                                 bool lockHeld);
    void FillHeader(const POIDataRow& POI);
    // Places the header's texts and rows under the picture (or its short band without one).
    void ArrangeHeader(bool hasPicture);
    void FillFooter(const POIDataRow& POI, int Index);
    void AddVideoSlot(const POIDataRow& POI, platform::Element& container);
    void FitHeaderPicture();
    void AudioAction();
    // Shows, paints and binds a favourite and a visited mark (the favourite one only where the
    // edition has favourites).
    void BindMarks(platform::Element* favorite, platform::Element* visited, platform::Color color,
                   platform::CallbackSubscription& favoriteClick,
                   platform::CallbackSubscription& visitedClick, std::function<void()> onFavorite,
                   std::function<void()> onVisited);
    void ToggleMark(bool favorite);
    void FadeMarks(size_t headerPart, size_t footerPart, bool set);
    void PressHeader(size_t part);
    platform::Element* HeaderChild(size_t index) const;
    platform::Element* FooterBarChild(size_t index) const;
    platform::Element* MapButton() const;
    platform::Element* Container() const;
    platform::Element* HeaderPicture() const;
    platform::Element* PageContent() const;

    std::optional<POIDataRow> shownPOI_;
    // Grows with every page built and every hide; steps of an older page stop.
    int generation_ = 0;
    bool layoutFinished_ = false;
    // The last page's history entry was pushed (a step back or a restore may find it there).
    bool lastSetPushed_ = false;
    bool favorited_ = false;
    bool watched_ = false;
    bool spinnerGrowing_ = true;
    std::unique_ptr<SpriteLoader> pictureLoader_;
    platform::CallbackSubscription headerFavorite_, headerVisited_, headerAudioText_, headerAudioIcon_;
    platform::CallbackSubscription footerFavorite_, footerVisited_, footerAudioText_, footerAudioIcon_;
    platform::CallbackSubscription mapClick_, actionClick_, webClick_, scrollChanged_;
};

} // namespace guide
