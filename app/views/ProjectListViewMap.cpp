// The map side of the list view: map levels, their switcher, markers and their places.
#include "app/data/POINumber.h"
#include "app/project/History.h"
#include "app/settings/AppSettings.h"
#include "app/views/CategoryMaps.h"
#include "app/views/MarkerPlacement.h"
#include "app/views/ProjectBaseController.h"
#include "app/views/ProjectDetailsViewController.h"
#include "app/views/ProjectListViewController.h"
#include "app/views/RecordHolders.h"
#include "app/widgets/ElementParts.h"
#include "app/widgets/OpacityFader.h"
#include "app/widgets/ThemeColors.h"
#include "app/widgets/ValueHolder.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/TextHelpers.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/PinchZoomScrollView.h"

#include <algorithm>
#include <charconv>

namespace guide {

namespace {

// The largest zoom is a multiple of the fitting one, so the room to zoom in is the same on a
// narrow viewport as on a wide one.
constexpr float MaxZoomOverFit = 4;

// The map's own size when its picture is missing, so its markers still have a place.
constexpr float MissingMapAspect = 0.75f;

// Accepts the text only when all of it reads as one decimal number: "2" gives 2, while an empty
// text, " 2" or "2a" gives 0, the first level.
int ParseLevel(const std::string& value) {
    int level = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), level);
    return error == std::errc() && end == value.data() + value.size() ? level : 0;
}

} // namespace

// A negative level stands for the selected one, and LevelRoot and LevelZoom inherit that by asking
// here. A level past the end gives null, as does a content element that is gone, so callers must
// check the result.
platform::Element* ProjectListViewController::GetMapContentByLevel(int level) const {
    if (level < 0) {
        level = selectedMapLevel;
    }
    if (level >= static_cast<int>(MapViewportContent.size())) {
        return nullptr;
    }
    return MapViewportContent[static_cast<size_t>(level)].Get();
}

// Climbs two parents from the content, over the viewport to the root. A missing link on the way
// gives null.
platform::Element* ProjectListViewController::LevelRoot(int level) const {
    platform::Element* content = GetMapContentByLevel(level);
    platform::Element* viewport = content ? content->Parent() : nullptr;
    return viewport ? viewport->Parent() : nullptr;
}

platform::PinchZoomScrollView* ProjectListViewController::LevelZoom(int level) const {
    platform::Element* root = LevelRoot(level);
    return root ? root->GetComponent<platform::PinchZoomScrollView>() : nullptr;
}

// Finds the selected category's maps, requests their pictures into child 0 of each level's content
// and prepares the level switcher. Pictures are requested only when the category has changed since
// the last call that found maps; the switcher is prepared again even when it has not.
void ProjectListViewController::LoadMaps() {
    if (BaseController == nullptr) {
        return;
    }
    CategoryMaps maps;
    try {
        for (const auto& category : BaseController->Categories) {
            // A matching category with a blank first map is passed over, so it counts as having no
            // maps even if it names further ones.
            if (category->Id == BaseController->SelectedCategory && !platform::IsBlank(category->Map1)) {
                maps = CategoryMaps::Of(*category);
                break;
            }
        }
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureLine("LoadMaps image load error: ", e));
    }
    platform::Element* switcher = MapSwitcher.Get();
    // Stored before the early return, so LoadedMapCount gives 0 for a category without maps and
    // also after a failure caught above.
    loadedMaps_ = static_cast<int>(maps.Paths.size());
    if (maps.Paths.empty()) {
        if (switcher != nullptr) {
            switcher->SetActive(false);
        }
        return;
    }
    // The comparison has to come before the next line overwrites mapsCategory_; afterwards the two
    // would always be equal and no picture would be requested.
    const bool newMaps = mapsCategory_ != BaseController->SelectedCategory;
    mapsCategory_ = BaseController->SelectedCategory;
    int requested = 0;
    const ProjectData* project =
        BaseController->SelectedProject ? &*BaseController->SelectedProject : nullptr;
    for (size_t k = 0; k < maps.Paths.size(); ++k) {
        platform::Element* content = GetMapContentByLevel(static_cast<int>(k));
        platform::Element* picture = content ? content->Child(0) : nullptr;
        // Skipping keeps k as the level number: with paths for maps 0 and 2 and an empty one
        // between them, the third picture still goes to level 2 and requested ends at 2.
        if (picture == nullptr || maps.Paths[k].empty()) {
            continue;
        }
        // Counted before the check for a new category, so a repeated call for the same category
        // still knows that there are several maps and keeps the switcher.
        ++requested;
        if (!newMaps || !maps_) {
            continue;
        }
        // The previous category's plan must not stand in for a map that cannot be read.
        if (auto* image = picture->GetComponent<platform::Image>()) {
            image->SetPicture(nullptr);
        }
        // Caught inside the loop, so one map that fails to load does not stop the requests for the
        // levels after it.
        try {
            maps_->Load(picture, AppSettings::Path(maps.Paths[k], project), 0, false);
        } catch (const std::exception& e) {
            platform::Log::Error(platform::FailureLine("LoadMaps image load error: ", e));
        }
    }
    if (switcher == nullptr) {
        return;
    }
    // With a single usable map there is nothing to switch between.
    if (requested < 2) {
        switcher->SetActive(false);
        return;
    }
    switcher->SetActive(true);
    // The switcher starts transparent and without input, and takes taps only when the fade at the
    // end of this method is done.
    SetOpacity(switcher, 0);
    SetTakesInput(switcher, false);
    // The subscriptions of the previous call are let go first; otherwise the vector would grow by
    // one per button on every call.
    levelClicks_.clear();
    for (size_t j = 0; j < MapSwitcherButtons.size(); ++j) {
        platform::Button* button = MapSwitcherButtons[j].Get();
        if (button == nullptr) {
            continue;
        }
        // Levels this category has no map for are not offered.
        button->GetElement().SetActive(j < maps.Paths.size());
        SetFirstText(&button->GetElement(), maps.Label(j));
        // The handler holds weak references, because the view or the button may be gone by the
        // time it runs.
        auto self = platform::Component::WeakOf(this);
        auto tapped = button->GetElement().Weak();
        levelClicks_.push_back(button->AddClickHandler([self, tapped] {
            auto* view = self.Get();
            auto* element = tapped.Get();
            if (view == nullptr || element == nullptr) {
                return;
            }
            // The target level is read from the button at the tap and is not the loop's j. A
            // button without a ValueHolder leads to level 0.
            auto* value = element->GetComponent<ValueHolder>();
            view->SwitchMap(value ? ParseLevel(value->Value) : 0);
        }));
    }
    auto ref = switcher->Weak();
    OpacityFader::FadeTo(*switcher, 1, FadeSeconds, 0, [ref] { SetTakesInput(ref.Get(), true); });
}

// Asks for activity in the whole hierarchy: a level that is on inside a switched-off map area does
// not count. SwitchMap depends on this to run its fades when the map area is shown again at an
// unchanged level.
bool ProjectListViewController::HasAnyMapLevelInActiveState() const {
    for (int level = 0; level < static_cast<int>(MapViewportContent.size()); ++level) {
        if (platform::Element* root = LevelRoot(level); root && root->ActiveInHierarchy()) {
            return true;
        }
    }
    return false;
}

void ProjectListViewController::SwitchMap(int to) {
    // The levels take the edition's map background also when the shown level stays, so the first
    // map of a dark edition does not stand on the scene file's white.
    const platform::Color background = AppSettings::Instance().MapsBackgroundColor;
    for (int j = 0; j < MapLevelCount(); ++j) {
        if (platform::Element* root = LevelRoot(j)) {
            PaintImage(root, background);
        }
    }
    // Choosing the level already on screen must not restart its fade from transparent. When no
    // level is visible yet, the same number still goes through, which is how the first map
    // appears.
    if (to == selectedMapLevel && HasAnyMapLevelInActiveState()) {
        return;
    }
    // Set before the fades start, so a negative level and MarkerTapped refer to the new level
    // while the old one is still fading.
    selectedMapLevel = to;
    for (int j = 0; j < MapLevelCount(); ++j) {
        platform::Element* root = LevelRoot(j);
        platform::Button* button = MapSwitcherButtons[static_cast<size_t>(j)].Get();
        if (root == nullptr) {
            continue;
        }
        // Levels on their way out are turned on too, since they stay until their fade ends. Input
        // is off for all of them during the change, and only the chosen level gets it back.
        root->SetActive(true);
        SetTakesInput(root, false);
        auto ref = root->Weak();
        if (j == to) {
            if (button != nullptr) {
                OpacityFader::FadeTo(button->GetElement(), 1, FadeSeconds);
            }
            OpacityFader::Fade(*root, 0, 1, LevelFadeSeconds, 0, [ref] {
                if (auto* r = ref.Get()) {
                    SetTakesInput(r, true);
                    UpdateLayoutNow(*r);
                }
            });
        } else {
            if (button != nullptr) {
                OpacityFader::FadeTo(button->GetElement(), DimmedButton, FadeSeconds);
            }
            // The delay equals the other fade's length: the chosen level is fully in at 0.15 s,
            // and only then do the others start to go, ending at 0.3 s. Without it both would be
            // half transparent at once and the background would show through.
            OpacityFader::FadeTo(*root, 0, LevelFadeSeconds, LevelFadeSeconds, [ref] {
                if (auto* r = ref.Get()) {
                    OpacityFader::GroupOf(*r).SetAlpha(0);
                    r->SetActive(false);
                    UpdateLayoutNow(*r);
                }
            });
        }
    }
}

// Gives content and picture the same size and returns it for placing markers. A level without a
// picture element returns a zero size and is left as it was. The result changes once the picture
// arrives, so places worked out earlier have to be worked out again.
platform::Vec2 ProjectListViewController::SizeMapLevel(int level) {
    platform::Element* content = GetMapContentByLevel(level);
    platform::Element* picture = content ? content->Child(0) : nullptr;
    if (picture == nullptr) {
        return {};
    }
    auto* image = picture->GetComponent<platform::Image>();
    const platform::PicturePtr& shown = image ? image->GetPicture() : platform::PicturePtr{};
    float aspect = MissingMapAspect;
    // The width check guards the division. A picture of 2000 by 1000 gives 0.5 and a map of 800 by
    // 400; without a picture the map is 800 by 600.
    if (shown && shown->Width() > 0) {
        aspect = static_cast<float>(shown->Height()) / static_cast<float>(shown->Width());
    }
    const platform::Vec2 size{MapWidth, MapWidth * aspect};
    content->SetSize(size);
    picture->SetSize(size);
    return picture->Size();
}

void ProjectListViewController::FitZoom(int level) {
    platform::PinchZoomScrollView* zoom = LevelZoom(level);
    platform::Element* content = GetMapContentByLevel(level);
    platform::Element* viewport = content ? content->Parent() : nullptr;
    // A viewport without a width yet would give a fit of 0, so the zoom is left alone.
    if (zoom == nullptr || viewport == nullptr || viewport->Width() <= 0) {
        return;
    }
    // The whole width of the plan at first; the visitor zooms in from there.
    const float fit = viewport->Width() / MapWidth;
    // A viewport 400 wide gives a fit of 400 / 800 = 0.5 and a maximum of 2. The limits are set
    // before the zoom itself, so that it is applied within the new range.
    zoom->MinZoom = fit;
    zoom->MaxZoom = fit * MaxZoomOverFit;
    const platform::Rect rect = viewport->WorldRect();
    zoom->SetZoom(fit, {rect.X + rect.Width / 2, rect.Y + rect.Height / 2});
    // Comes last, so it decides the scroll position whatever zooming about the viewport's centre
    // left behind.
    zoom->SetNormalizedPosition({0.5f, 1});
}

// Brings the markers in line with the selected category: those of other categories are switched
// off, and the category's own are switched on or made on first need. BaseController must be set.
// Places are not given here; POIPositionsFixer does that.
void ProjectListViewController::LoadMarkers() {
    if (!BaseController->POIs) {
        return;
    }
    const int selected = BaseController->SelectedCategory;
    auto hideAll = [](const POIDataRow& poi) {
        if (platform::Element* marker = LinkedElement(poi.MapObject)) {
            marker->SetActive(false);
        }
        // Children have markers of their own on the map content, not under their parent's marker,
        // so they must be hidden one by one.
        if (poi.HasChildren()) {
            for (const auto& child : *poi.Childrens) {
                if (platform::Element* marker = LinkedElement(child->MapObject)) {
                    marker->SetActive(false);
                }
            }
        }
    };
    for (const auto& poi : *BaseController->POIs) {
        if (poi->Category != selected) {
            hideAll(*poi);
        }
    }
    std::vector<platform::Element*> keep;
    for (int i = 0; i < static_cast<int>(MapViewportContent.size()); ++i) {
        const platform::Vec2 size = SizeMapLevel(i);
        for (const auto& poi : *BaseController->POIs) {
            if (poi->Category != selected) {
                continue;
            }
            if (poi->MapIndex == i) {
                platform::Element* marker = LinkedElement(poi->MapObject);
                if (marker == nullptr) {
                    marker = POIMapMarker(*poi, size);
                }
                if (marker != nullptr) {
                    marker->SetActive(true);
                }
            }
            // MapOpenIndex counts from 1 and i from 0: a value of 2 matches the pass for level 1.
            // Children of a row with GroupChilds 0 are considered on every level, and the check
            // below leaves each to its own.
            if (!poi->HasChildren() || !(poi->GroupChilds == 0 || poi->MapOpenIndex == i + 1)) {
                continue;
            }
            // Children of a POI that names a map to open are visible from the start. The others
            // are made now but stay transparent and off until UnfoldContainer shows them.
            const bool open = poi->MapOpenIndex >= 1;
            for (const auto& child : *poi->Childrens) {
                if (child->MapIndex != i) {
                    continue;
                }
                platform::Element* marker = LinkedElement(child->MapObject);
                if (marker == nullptr) {
                    marker = POIMapMarker(*child, size);
                }
                if (marker == nullptr) {
                    continue;
                }
                SetOpacity(marker, open ? 1 : 0);
                SetTakesInput(marker, open);
                marker->SetActive(open);
            }
        }
    }
    // Gathered from MapPOIList, which also holds markers made for earlier categories, so the zoom
    // views are told of those too; markers that no longer exist drop out.
    for (const auto& marker : MapPOIList) {
        if (platform::Element* m = marker.Get()) {
            keep.push_back(m);
        }
    }
    for (int i = 0; i < static_cast<int>(MapViewportContent.size()); ++i) {
        if (platform::PinchZoomScrollView* zoom = LevelZoom(i)) {
            zoom->KeepNormalSize(keep);
        }
    }
}

// Makes one marker, dresses it by template and records it twice: in the row's MapObject, by which
// later calls find it again, and in MapPOIList. Call it only for a row without a marker, or a
// second one would stand on the map. Returns null when the view lacks the row's level.
platform::Element* ProjectListViewController::POIMapMarker(POIDataRow& Data, platform::Vec2) {
    platform::Element* level = GetMapContentByLevel(Data.MapIndex);
    if (level == nullptr) {
        platform::Log::Warning("ProjectListViewController: POI " + std::to_string(Data.Id) +
                               " names map level " + std::to_string(Data.MapIndex) +
                               ", which this view does not have");
        return nullptr;
    }
    const std::string& kind = BaseController->POIMarkerTemplate;
    platform::Element* marker = platform::Templates::Instantiate(kind, *level);
    const platform::Color main = BaseController->MainColor;
    PaintImage(marker->Child(0), main);
    platform::Element* face = PartAt(marker, {1, 0});
    platform::Element* number = marker->Child(2);
    if (kind == "POIMarker") {
        if (face != nullptr && !Data.Image.empty() && thumbnails_) {
            try {
                const ProjectData* project =
                    BaseController->SelectedProject ? &*BaseController->SelectedProject : nullptr;
                // A picture that cannot be requested is only logged; the marker is still finished
                // and can be tapped.
                thumbnails_->Load(face, AppSettings::Path(Data.Image, project), 0, false);
            } catch (const std::exception& e) {
                platform::Log::Error(
                    platform::FailureLine("ProjectListViewController POIMapMarker image load error: ", e));
            }
        }
        PaintImage(number, main);
        PaintFirstText(number, TextColorOn(main));
    } else if (kind == "POIMarkerBorderedSimple") {
        PaintImage(face, platform::Color::White());
    } else {
        PaintImage(face, main);
        // The number stands on the main colour, so its text colour is derived from that colour.
        PaintFirstText(number, TextColorOn(main));
    }
    SetFirstText(number, POINumber(Data.Codename));
    marker->GetOrAddComponent<POIDataHolder>()->Data.Set(Data);
    if (auto* button = marker->GetComponent<platform::Button>()) {
        auto self = platform::Component::WeakOf(this);
        // The handler keeps the id and looks the row up at the tap, so it never holds a reference
        // to a row that has since been replaced.
        const int id = Data.Id;
        clicks_.push_back(button->AddClickHandler([self, id] {
            auto* view = self.Get();
            if (view == nullptr) {
                return;
            }
            if (auto poi = view->FindPOI(id)) {
                view->MarkerTapped(*poi);
            }
        }));
    }
    Data.MapObject = LinkTo(*marker);
    MapPOIList.push_back(marker->Weak());
    return marker;
}

// Decides in a fixed order: the POI's other map first, then its page, and unfolding only for what
// is left.
void ProjectListViewController::MarkerTapped(const POIDataRow& Data) {
    // On level 0 a MapOpenIndex of 2 differs from 0 + 1 and switches to level 1. Tapped on level 1
    // itself, it equals 1 + 1 and falls through to the page or the unfolding.
    if (Data.MapOpenIndex > 0 && Data.MapOpenIndex != selectedMapLevel + 1) {
        SwitchMap(Data.MapOpenIndex - 1);
        return;
    }
    if (Data.GroupChilds != 0 || !Data.HasChildren()) {
        OpenDetails(Data);
        return;
    }
    UnfoldContainer(Data);
}

// Replaces a container's marker by those of its children. The container fades out first, and the
// rest happens when that fade ends, so the two do not overlap.
void ProjectListViewController::UnfoldContainer(const POIDataRow& Data) {
    platform::Element* marker = LinkedElement(Data.MapObject);
    if (marker == nullptr) {
        return;
    }
    auto self = platform::Component::WeakOf(this);
    const int id = Data.Id;
    OpacityFader::FadeTo(*marker, 0, FadeSeconds, 0, [self, id] {
        // View and row are looked up afresh, since either may have gone during the fade.
        auto* view = self.Get();
        auto container = view ? view->FindPOI(id) : nullptr;
        if (container == nullptr || !view->BaseController->POIs) {
            return;
        }
        for (const auto& child : *container->Childrens) {
            if (platform::Element* m = LinkedElement(child->MapObject)) {
                // The child has to be active before its fade, having been left off and transparent
                // by LoadMarkers.
                m->SetActive(true);
                SetTakesInput(m, true);
                OpacityFader::FadeTo(*m, 1, FadeSeconds);
            }
        }
        for (const auto& poi : *view->BaseController->POIs) {
            if (poi->Id == id) {
                continue;
            }
            if (platform::Element* m = LinkedElement(poi->MapObject)) {
                auto ref = m->Weak();
                // Other POIs are dimmed but stay open to taps, so the visitor can go straight on
                // to one of them.
                OpacityFader::FadeTo(*m, DimmedMarker, FadeSeconds, 0,
                                     [ref] { SetTakesInput(ref.Get(), true); });
            }
            if (!poi->HasChildren()) {
                continue;
            }
            for (const auto& child : *poi->Childrens) {
                if (platform::Element* m = LinkedElement(child->MapObject)) {
                    auto ref = m->Weak();
                    // Children of other containers fold away again, and are switched off only
                    // after fading so that they do not vanish at once.
                    OpacityFader::FadeTo(*m, 0, FadeSeconds, 0, [ref] {
                        if (auto* c = ref.Get()) {
                            c->SetActive(false);
                        }
                    });
                }
            }
        }
    });
}

void ProjectListViewController::PlaceMarker(platform::Element& marker, platform::Vec2 map, float coordX,
                                            float coordY, float& m) {
    // The caller's m remembers the width of the first marker placed, with 0 meaning not yet
    // measured. Later markers of the same level use that width and not their own.
    if (m == 0) {
        m = marker.Width();
    }
    // The marker's pivot is its tip, so the tip stays on the POI's point at every zoom.
    marker.SetLocalPosition(MarkerLocalPosition(map, coordX, coordY, m) + MarkerPointOffset(m));
}

// Sizes each level anew, puts the markers on it and ends by fitting the zoom. It can be repeated
// at will, but each call takes all levels back to their starting zoom and position.
void ProjectListViewController::POIPositionsFixer() {
    if (BaseController == nullptr || !BaseController->POIs || BaseController->POIs->empty() ||
        MapViewportContent.empty()) {
        return;
    }
    for (int i = 0; i < static_cast<int>(MapViewportContent.size()); ++i) {
        const platform::Vec2 map = SizeMapLevel(i);
        // Reset for each level, so every level measures its own first marker.
        float m = 0;
        for (const auto& poi : *BaseController->POIs) {
            if (poi->MapIndex != i) {
                continue;
            }
            if (poi->HasChildren()) {
                for (const auto& child : *poi->Childrens) {
                    platform::Element* marker = LinkedElement(child->MapObject);
                    if (marker != nullptr && child->CoordX >= 0 && child->CoordY >= 0) {
                        PlaceMarker(*marker, map, child->CoordX, child->CoordY, m);
                    }
                }
            }
            platform::Element* marker = LinkedElement(poi->MapObject);
            if (marker != nullptr && (poi->CoordX >= 0 || poi->CoordY >= 0)) {
                PlaceMarker(*marker, map, poi->CoordX, poi->CoordY, m);
            }
        }
        FitZoom(i);
    }
}

// Runs the placement after a failure too: the level then has no picture, and the markers are laid
// out on the substitute proportions.
platform::Sequence ProjectListViewController::MapPictureLoaded(SpriteLoaderCallback result) {
    if (!result.Status) {
        platform::Log::Warning("ProjectListViewController: a map of category " +
                               std::to_string(mapsCategory_) +
                               " could not be read; its markers stand on the map's background");
    }
    // The markers were placed on the size the level had before its picture came.
    POIPositionsFixer();
    co_return;
}

// Brings up the map area in place of the list, with the map button lit and the list button dimmed,
// and then records the map in the history. With a details page in the scene, the recording waits
// until the page has faded out.
void ProjectListViewController::ShowMap(bool, bool) {
    if (BaseController == nullptr) {
        return;
    }
    SwitchMap(selectedMapLevel);
    // Locked while the views change. Both the early return below and the done step release it, and
    // a new way out of this method must do so as well.
    BaseController->history->lockIt(false);
    platform::Element* map = ThirdViewMap.Get();
    platform::Element* switcher = ThirdViewViewSwitcher.Get();
    if (map == nullptr || switcher == nullptr) {
        BaseController->history->unlockIt();
        return;
    }
    GetElement().SetActive(true);
    if (map->Parent()) {
        map->Parent()->SetActive(true);
    }
    if (auto* pois = ThirdViewPOIs.Get()) {
        pois->SetActive(false);
    }
    switcher->SetActive(true);
    map->SetActive(true);
    SetOpacity(map, 1);
    SetOpacity(switcher, 1);
    SetTakesInput(map, true);
    SetTakesInput(switcher, true);
    SetOpacity(switcher->Child(1), DimmedButton);
    SetOpacity(switcher->Child(2), 1);
    // The row is refreshed while POIListObject still points to it; the done step clears that
    // reference.
    if (platform::Element* row = POIListObject.Get()) {
        UpdatePOIListRow(row, BaseController->SelectedPOI, -1);
    }
    if (auto* header = BaseController->Header.Get()) {
        OpacityFader::Fade(*header, 0, 1, FadeSeconds);
    }
    ProjectDetailsViewController* page = DetailsViewController();
    auto self = platform::Component::WeakOf(this);
    auto done = [self] {
        auto* view = self.Get();
        if (view == nullptr) {
            return;
        }
        ProjectBaseController& base = *view->BaseController;
        // Restore mode is ended before the map is recorded, and the lock is released after it.
        base.history->unsetRestoreMode();
        base.history->set(Modules::Map, "", 0, 0, base.SelectedCategory);
        base.history->unlockIt();
        if (ProjectDetailsViewController* details = view->DetailsViewController()) {
            details->DetailsViewHider(false);
        }
        view->POIListObject = {};
        base.FixBackButton();
    };
    // Without a page there is no fade to wait for, so the closing steps run at once.
    if (page == nullptr) {
        done();
        return;
    }
    // The page fades away over the map it leads to.
    OpacityFader::Fade(page->GetElement(), 1, 0, FadeSeconds, 0, done);
}

} // namespace guide
