#pragma once

#include "app/data/POIDataRow.h"
#include "app/media/SpriteLoader.h"
#include "app/project/StackView.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Sequence.h"
#include "platform/ui/Button.h"
#include "platform/ui/Component.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/PropertyList.h"
#include "platform/ui/WeakRef.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class PinchZoomScrollView;
class ScrollRect;
} // namespace platform

namespace guide {

class ProjectBaseController;
class ProjectCategoryViewController;
class ProjectDetailsViewController;
class Translations;

// The POI list of the chosen category ("LIST" on the navigation stack) and its map ("MAP"), with
// the switcher between them. Rows and markers are made once per POI and switched on and off as
// categories change.
//
// Switcher: child 1 the list button, child 2 the map button (each with its highlight overlay as
// child 0), child 3 a decoration. Row templates: child 0 background, 1 → 0 picture, 2 the band
// whose height is the row's, then (the "POIView" template only) the category name, the name, the
// number, the visited and the favourite mark, and a last child named "SecondaryTitle" for the
// second title. Map levels: MapViewportContent[j] is the content of a pinch-zoom scroll view
// (child 0 the map picture, the markers after it); its grandparent is the level's root.
class ProjectListViewController : public platform::Component, public StackView, public SpriteLoaderRoutines {
public:
    static void DeclareProperties(platform::PropertyList<ProjectListViewController>& list);

    platform::WeakRef<platform::Element> ThirdViewViewSwitcher;
    platform::WeakRef<platform::Element> ThirdViewPOIs;
    platform::WeakRef<platform::Element> ThirdViewMap;
    platform::WeakRef<platform::Element> POIViewportContent;
    std::vector<platform::WeakRef<platform::Element>> MapViewportContent;
    platform::WeakRef<platform::Element> MapSwitcher;
    std::vector<platform::WeakRef<platform::Button>> MapSwitcherButtons;

    platform::WeakRef<platform::Element> POIListObject;
    float POIListWidth = 100;
    float POIListRowCalculatedHeight = 0;
    bool mapViewIsSelected = false;
    int selectedMapLevel = 0;
    std::vector<platform::WeakRef<platform::Element>> MapPOIList;

    // Set by the scene's controller, since the view starts inactive.
    ProjectBaseController* BaseController = nullptr;
    ProjectCategoryViewController* CategoryViewController = nullptr;

    void OnTranslate(const Translations& Trans);
    void InitializeView();
    void RegisterEvents();
    void ShowPOIs();
    void LoadPOIs();
    platform::Element* POIListRow(const POIDataRow& data, int index);
    platform::Element* POIListRowPlaceholder();
    // minusIndex below 0 takes the template's own offset of the marks.
    void UpdatePOIListRow(platform::Element* row, int id, int minusIndex);
    void UpdatePOIList();
    platform::Sequence SwitchListViewContentTo(std::string showView);
    void StackActionsShow(const std::string& _view, const HistoryInfo& _info) override;
    void StackActionsHide(const std::string& _current, const std::string& _prev, bool _animateIt) override;
    // The category view shown again: the list area and the switcher go.
    void DeactivateListAndSwitcher();

    // Map side.
    platform::Element* GetMapContentByLevel(int level) const;
    void LoadMaps();
    bool HasAnyMapLevelInActiveState() const;
    void SwitchMap(int to);
    platform::Element* POIMapMarker(POIDataRow& Data, platform::Vec2 ContainerSize);
    void POIPositionsFixer();
    void ShowMap(bool _favorited, bool _watched);
    // The shell's POI page, when the scene has one.
    ProjectDetailsViewController* DetailsViewController() const;
    // Any row of the POI tree by id: the stairs between maps and group children too, which the
    // content's own search leaves out.
    std::shared_ptr<POIDataRow> FindPOI(int id) const;
    // The marker tap: another map level, the POI's page, or the container unfolded.
    void MarkerTapped(const POIDataRow& Data);

    // 0 for "POIView", whose rows carry the category name, 1 for the other templates.
    int MarksOffset() const;
    platform::Element* LevelRoot(int level) const;
    platform::PinchZoomScrollView* LevelZoom(int level) const;
    int MapLevelCount() const { return static_cast<int>(MapSwitcherButtons.size()); }
    // The maps of the selected category as the last LoadMaps found them.
    int LoadedMapCount() const { return loadedMaps_; }

    platform::Sequence SpriteLoaderRoutine(const std::string& method, SpriteLoaderCallback result) override;

    static constexpr double FadeSeconds = 0.3;
    static constexpr double ListFadeOutSeconds = 0.2;
    static constexpr double EntranceDelay = 0.3;
    static constexpr double SwitchWaitSeconds = 0.2;
    static constexpr double FlashSeconds = 0.16;
    static constexpr float FlashOpacity = 0.3f;
    static constexpr float DimmedButton = 0.5f;
    static constexpr float DimmedMark = 0.3f;
    static constexpr float SwitcherDrop = 20;
    static constexpr float ListDrop = 40;
    static constexpr double LevelFadeSeconds = 0.15;
    static constexpr float MapWidth = 800;
    static constexpr float DimmedMarker = 0.5f;
    // The share of a frame that making rows may take at a time.
    static constexpr double RowMakingSeconds = 0.008;

protected:
    void Start() override;

private:
    struct PendingRow {
        std::weak_ptr<POIDataRow> POI;
        int Index = 0;
        int Category = 0;
    };
    static double SecondsSince(std::chrono::steady_clock::time_point start);
    platform::Sequence MakePendingRows();
    void AddFillerRow();
    void OpenDetails(const POIDataRow& data);
    // The page's requests of the list and the map (map button, marks, covering, the tapped row).
    void ConnectDetailsView();
    // The marker part of LoadPOIs.
    void LoadMarkers();
    // A map picture arrived: the markers are laid out on it.
    platform::Sequence MapPictureLoaded(SpriteLoaderCallback result);
    void SizeRow(platform::Element& row);
    void ListRowOf(POIDataRow& poi, int index, bool shown);
    // Sizes a level's map content and picture to the map's width at the picture's aspect.
    platform::Vec2 SizeMapLevel(int level);
    void PlaceMarker(platform::Element& marker, platform::Vec2 map, float coordX, float coordY, float& m);
    void UnfoldContainer(const POIDataRow& Data);
    void FitZoom(int level);
    platform::OpacityGroup* Group(platform::Element* element) const;

    platform::WeakRef<platform::OpacityGroup> _tvvsCanvas;
    platform::WeakRef<platform::OpacityGroup> _tvvsCanvasBtn1;
    platform::WeakRef<platform::OpacityGroup> _tvvsCanvasBtn2;
    platform::WeakRef<platform::OpacityGroup> _tvpCanvas;
    platform::WeakRef<platform::OpacityGroup> _tvmCanvas;
    platform::WeakRef<platform::OpacityGroup> ViewSwitcherButton1;
    platform::WeakRef<platform::OpacityGroup> ViewSwitcherButton2;

    std::unique_ptr<SpriteLoader> thumbnails_;
    std::unique_ptr<SpriteLoader> maps_;
    std::vector<platform::WeakRef<platform::Element>> placeholders_;
    std::vector<platform::CallbackSubscription> clicks_;
    std::vector<platform::CallbackSubscription> levelClicks_;
    platform::CallbackSubscription listClick_;
    platform::CallbackSubscription mapClick_;
    std::vector<PendingRow> pendingRows_;
    platform::SequenceHandle rowMaking_;
    bool fillerPending_ = false;
    int loadedMaps_ = 0;
    int mapsCategory_ = -1;
};

} // namespace guide
