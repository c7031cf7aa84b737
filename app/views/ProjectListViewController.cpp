/*
 * Shows the selected category's POIs as rows, with a map as the alternative view and a switcher
 * between them. InitializeView has to run first, as it creates the picture loaders and connects
 * the details page. ShowPOIs then locks the history, lets LoadPOIs fill the list and animates it
 * in, releasing the lock at the end. A row is made once, linked to its POI through ListObject and
 * from then on only refreshed, shown or hidden; rows that do not fit into a frame's time wait in
 * pendingRows_. StackActionsShow and StackActionsHide bring the views back and away for the
 * history's steps.
 */
#include "app/views/ProjectListViewController.h"

#include "app/data/ContentDatabase.h"
#include "app/data/POINumber.h"
#include "app/data/RecordModule.h"
#include "app/project/History.h"
#include "app/settings/AppSettings.h"
#include "app/shell/Translations.h"
#include "app/views/POIListing.h"
#include "app/views/PictureFit.h"
#include "app/views/ProjectBaseController.h"
#include "app/views/ProjectCategoryViewController.h"
#include "app/views/ProjectDetailsViewController.h"
#include "app/views/ProjectHomeViewController.h"
#include "app/views/RecordHolders.h"
#include "app/widgets/ElementParts.h"
#include "app/widgets/OpacityFader.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/TextHelpers.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"
#include "platform/ui/ScrollRect.h"

#include <chrono>

namespace guide {

namespace {

// Child positions: the first three within the switcher, the next two within a row. They have to
// match the order in the scene and in the row template.
constexpr size_t ListButton = 1;
constexpr size_t MapButton = 2;
constexpr size_t SwitcherDecoration = 3;
constexpr size_t RowBackground = 0;
constexpr size_t RowBand = 2;
// Name of a row's last child in templates with a second title. POIListRow tests for it, as a row
// may end with another part.
constexpr const char* SecondaryTitle = "SecondaryTitle";

} // namespace

void ProjectListViewController::Start() {
    if (BaseController != nullptr) {
        CategoryViewController = BaseController->CategoryViewController;
    }
}

// Null only for a null element, so callers can pass on the result of a child lookup.
platform::OpacityGroup* ProjectListViewController::Group(platform::Element* element) const {
    return element ? &OpacityFader::GroupOf(*element) : nullptr;
}

// How many positions a row's parts after the band lie further forward. "POIView" rows have a
// category text at child 3 and give 0; other templates lack it and give 1, so the name is at child
// 4 or 3.
int ProjectListViewController::MarksOffset() const {
    return BaseController && BaseController->POIViewTemplate == "POIView" ? 0 : 1;
}

// Child 2 of each switcher button holds its label.
void ProjectListViewController::OnTranslate(const Translations& Trans) {
    platform::Element* switcher = ThirdViewViewSwitcher.Get();
    if (switcher == nullptr) {
        return;
    }
    SetFirstText(PartAt(switcher, {ListButton, 2}), Trans.Get("list"));
    SetFirstText(PartAt(switcher, {MapButton, 2}), Trans.Get("map"));
}

void ProjectListViewController::InitializeView() {
    platform::Element* switcher = ThirdViewViewSwitcher.Get();
    if (BaseController == nullptr || switcher == nullptr || ThirdViewPOIs.Get() == nullptr) {
        platform::Log::Error("ProjectListViewController.InitializeView: the view is incomplete");
        return;
    }
    const platform::Color secondary = BaseController->SecondaryColor;
    thumbnails_ = std::make_unique<SpriteLoader>(*this);
    thumbnails_->SetDecodeAtShownSize(true);
    // This name comes back as the method argument of SpriteLoaderRoutine, which chooses the
    // handler by it. The two strings have to stay equal.
    thumbnails_->OnComplete("RowPictureLoaded");
    // Runs for pictures that failed as well, hence the test before the picture is fitted to its
    // frame.
    thumbnails_->OnElementLoadFinished([](platform::Element* element, const platform::PicturePtr& picture) {
        if (element && picture) {
            CoverFrame(*element, *picture);
        }
    });
    maps_ = std::make_unique<SpriteLoader>(*this);
    maps_->OnComplete("MapPictureLoaded");
    // Reads the details page from the base controller, which must know it by now; otherwise the
    // page's callbacks stay unset.
    ConnectDetailsView();

    PaintImage(switcher->Child(SwitcherDecoration), secondary);
    for (size_t button : {ListButton, MapButton}) {
        platform::Element* part = switcher->Child(button);
        if (part == nullptr) {
            continue;
        }
        // The button's own image is its touch area; its icon, rule and highlight take the colour.
        PaintImage(part->Child(0), secondary);
        for (platform::Element* icon : part->FindAllWithTag("Icon")) {
            PaintImage(icon, secondary);
        }
        PaintFirstText(part, secondary);
    }
    LoadMaps();
    _tvvsCanvas = platform::Component::WeakOf(Group(switcher));
    _tvvsCanvasBtn1 = platform::Component::WeakOf(Group(switcher->Child(ListButton)));
    _tvvsCanvasBtn2 = platform::Component::WeakOf(Group(switcher->Child(MapButton)));
    _tvpCanvas = platform::Component::WeakOf(Group(ThirdViewPOIs.Get()));
    _tvmCanvas = platform::Component::WeakOf(Group(ThirdViewMap.Get()));
    ViewSwitcherButton1 = platform::Component::WeakOf(Group(PartAt(switcher, {ListButton, 0})));
    ViewSwitcherButton2 = platform::Component::WeakOf(Group(PartAt(switcher, {MapButton, 0})));
    // The flash in SwitchListViewContentTo starts at 0, so the overlays are made invisible here.
    for (auto* overlay : {ViewSwitcherButton1.Get(), ViewSwitcherButton2.Get()}) {
        if (overlay != nullptr) {
            overlay->SetAlpha(0);
        }
    }
    // The list stays out of the scene until ShowPOIs or a switch activates it.
    ThirdViewPOIs->SetActive(false);
    UpdateLayoutNow(*switcher);
}

// A missing switcher or button simply gets no handler. Taps during an animation need no test here,
// because SwitchListViewContentTo returns while the history is locked.
void ProjectListViewController::RegisterEvents() {
    platform::Element* switcher = ThirdViewViewSwitcher.Get();
    auto buttonOf = [switcher](size_t child) {
        platform::Element* part = switcher ? switcher->Child(child) : nullptr;
        return part ? part->GetComponent<platform::Button>() : nullptr;
    };
    auto* self = this;
    if (platform::Button* list = buttonOf(ListButton)) {
        listClick_ = list->AddClickHandler(
            [self] { self->StartSequence(self->SwitchListViewContentTo(Modules::List)); });
    }
    if (platform::Button* map = buttonOf(MapButton)) {
        mapClick_ = map->AddClickHandler(
            [self] { self->StartSequence(self->SwitchListViewContentTo(Modules::Map)); });
    }
}

// Does nothing while the history is locked, so a caller that holds the lock must release it first,
// as the home view does. The lock taken here lasts until the list's move has ended.
void ProjectListViewController::ShowPOIs() {
    if (BaseController == nullptr || BaseController->history->isLocked()) {
        return;
    }
    History& history = *BaseController->history;
    const bool restoring = history.isInRestoreMode();
    // With one group and one category the category view is switched off and the entrance starts
    // without its delay.
    const bool single = BaseController->Groups.size() == 1 && BaseController->Categories.size() == 1;
    history.lockIt(false);
    GetElement().SetActive(true);
    // A restore replays a step the history already has, so only a fresh visit is recorded.
    if (!restoring) {
        history.set(Modules::List, "", 0, 0, BaseController->SelectedCategory);
    }
    BaseController->FixBackButton();
    LoadPOIs();
    platform::Element* switcher = ThirdViewViewSwitcher.Get();
    platform::Element* pois = ThirdViewPOIs.Get();
    // Without these parts no animation would follow to release the lock, so it is released here.
    if (switcher == nullptr || pois == nullptr) {
        history.unlockIt();
        return;
    }
    // Back to the top, which is 1 on the vertical axis. Movement is stopped first, or a list still
    // gliding would drift away from it.
    if (auto* scroll = pois->GetComponent<platform::ScrollRect>()) {
        scroll->StopMovement();
        scroll->SetNormalizedPosition({0, 1});
    }
    if (CategoryViewController != nullptr) {
        CategoryViewController->ToggleThisView(!single);
    }
    switcher->SetActive(true);
    pois->SetActive(true);
    if (ThirdViewPOIs->Parent()) {
        ThirdViewPOIs->Parent()->SetActive(true);
    }
    SetOpacity(switcher->Child(ListButton), 1);
    SetOpacity(switcher->Child(MapButton), DimmedButton);
    SetOpacity(pois, 0);
    SetOpacity(switcher, 0);
    // The list is shown as such; the map waits for the switcher.
    if (platform::Element* map = ThirdViewMap.Get()) {
        map->SetActive(false);
    }
    // Matters beyond this method: StackActionsShow returns to the map whenever this is set.
    mapViewIsSelected = false;
    // Resting positions are read before the moves, which start at an offset and end exactly here.
    // Repeated visits therefore do not shift the list.
    const platform::Vec2 switcherAt = switcher->LocalPosition();
    const platform::Vec2 poisAt = pois->LocalPosition();
    const double delay = single ? 0 : EntranceDelay;
    OpacityFader::Fade(*switcher, 0, 1, FadeSeconds, delay);
    MoveLocal(*switcher, switcherAt + platform::Vec2{0, SwitcherDrop}, switcherAt, FadeSeconds, delay);
    OpacityFader::Fade(*pois, 0, 1, FadeSeconds, delay);
    auto self = platform::Component::WeakOf(this);
    // The completion hangs on this move because it is started last and shares duration and delay
    // with the others. Only here is navigation freed, the home view taken out of the scene and
    // input given to list and switcher.
    MoveLocal(*pois, poisAt + platform::Vec2{0, ListDrop}, poisAt, FadeSeconds, delay, [self] {
        auto* view = self.Get();
        if (view == nullptr) {
            return;
        }
        ProjectBaseController& base = *view->BaseController;
        base.history->unlockIt();
        base.FixBackButton();
        if (base.HomeViewController != nullptr && base.HomeViewController->HomeView.Get()) {
            base.HomeViewController->HomeView->SetActive(false);
        }
        if (view->CategoryViewController != nullptr) {
            view->CategoryViewController->DeactivateChoosers();
        }
        view->POIPositionsFixer();
        view->LoadMaps();
        SetTakesInput(view->ThirdViewViewSwitcher.Get(), true);
        SetTakesInput(view->ThirdViewPOIs.Get(), true);
        if (base.HomeViewController != nullptr) {
            base.HomeViewController->GetElement().SetActive(false);
        }
    });
}

// Makes the row on the first call for a POI and only refreshes it later. The index is used for a
// new row alone, so the striping is fixed when the row is made.
void ProjectListViewController::ListRowOf(POIDataRow& poi, int index, bool shown) {
    platform::Element* row = LinkedElement(poi.ListObject);
    if (row == nullptr) {
        try {
            row = POIListRow(poi, index);
        } catch (const std::exception& e) {
            // A failure costs this one row and not the list. ListObject stays unset, so the next
            // LoadPOIs tries again.
            platform::Log::Error(platform::FailureLine(
                "ProjectListViewController: the row of POI " + std::to_string(poi.Id) + " failed: ", e));
            return;
        }
        poi.ListObject = LinkTo(*row);
    } else {
        UpdatePOIListRow(row, poi.Id, -1);
    }
    row->SetActive(shown);
}

// Goes through the POIs of all categories and makes their rows as well, but shows only those of
// the selected one. A change of category then mostly means switching existing rows on and off.
void ProjectListViewController::LoadPOIs() {
    platform::Element* content = POIViewportContent.Get();
    if (BaseController == nullptr || content == nullptr) {
        return;
    }
    UpdateLayoutNow(*content);
    for (const auto& level : MapViewportContent) {
        if (platform::Element* map = level.Get()) {
            map->SetActive(true);
        }
    }
    content->SetActive(true);
    // A parent that has no width yet would give 0, so the last known width is kept in that case.
    // SizeRow uses it for the rows made below.
    if (content->Parent() != nullptr && content->Parent()->Width() > 0) {
        POIListWidth = content->Parent()->Width();
    }
    // Hides everything first, including the end row of an earlier call. ListRowOf then switches on
    // the rows that belong to the selection.
    for (platform::Element* child : content->Children()) {
        child->SetActive(false);
    }
    // Rows are made within a part of the frame; the ones left are made over the next frames, in
    // list order (rows already made are only refreshed).
    const auto start = std::chrono::steady_clock::now();
    const int selected = BaseController->SelectedCategory;
    // A MakePendingRows still running reads this queue afresh in each frame, so it simply goes on
    // with the new entries.
    pendingRows_.clear();
    for (const ListedPOI& listed : ListedPOIs(BaseController->POIs)) {
        // Once one row is queued, every later row not yet made is queued too, which keeps the list
        // order. If the time runs out after row 20, row 21 and the following new ones wait, while
        // rows that already exist are still refreshed at once.
        if (LinkedElement(listed.POI->ListObject) == nullptr &&
            (!pendingRows_.empty() || SecondsSince(start) > RowMakingSeconds)) {
            pendingRows_.push_back({listed.POI, listed.Index, listed.Category});
            continue;
        }
        ListRowOf(*listed.POI, listed.Index, listed.Category == selected);
    }
    // The end row must come after the last POI's row. It is added here if nothing waits, otherwise
    // by MakePendingRows when the queue is empty.
    fillerPending_ = AppSettings::Instance().AudioGuideEnabled;
    if (pendingRows_.empty()) {
        AddFillerRow();
    } else if (!Sequences().IsRunning(rowMaking_)) {
        // Started only if no earlier run is under way: two of them would take entries from the
        // same queue.
        rowMaking_ = StartSequence(MakePendingRows());
    }
    LoadMarkers();
}

// Measured on the steady clock, which changes of the system time do not affect.
double ProjectListViewController::SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ProjectListViewController::AddFillerRow() {
    if (!fillerPending_) {
        return;
    }
    // Cleared before the attempt, so each LoadPOIs leads to one end row at most.
    fillerPending_ = false;
    if (platform::Element* filler = POIListRowPlaceholder()) {
        placeholders_.push_back(filler->Weak());
    }
}

// Waits for the next frame before each batch and makes rows for up to RowMakingSeconds, so the
// list stays responsive while it grows.
platform::Sequence ProjectListViewController::MakePendingRows() {
    while (!pendingRows_.empty()) {
        co_await platform::NextFrame();
        const auto start = std::chrono::steady_clock::now();
        size_t made = 0;
        // Here made counts the entries taken, including those whose POI no longer exists, so that
        // they leave the queue too.
        while (made < pendingRows_.size() && SecondsSince(start) < RowMakingSeconds) {
            // A reference into the queue, valid because entries are erased only after this loop.
            const PendingRow& pending = pendingRows_[made++];
            // The category is compared now and not when the row was queued, so a selection changed
            // in between is respected.
            if (auto poi = pending.POI.lock(); poi && BaseController != nullptr) {
                ListRowOf(*poi, pending.Index, pending.Category == BaseController->SelectedCategory);
            }
        }
        pendingRows_.erase(pendingRows_.begin(), pendingRows_.begin() + static_cast<std::ptrdiff_t>(made));
    }
    AddFillerRow();
}

// Fills a fresh template instance from the POI. Parts are addressed by child position, shifted by
// m from the name onwards. Exceptions that leave this method are caught in ListRowOf.
platform::Element* ProjectListViewController::POIListRow(const POIDataRow& data, int index) {
    platform::Element* content = POIViewportContent.Get();
    platform::Element* row = platform::Templates::Instantiate(BaseController->POIViewTemplate, *content);
    const platform::Color secondary = BaseController->SecondaryColor;
    const int m = MarksOffset();
    // Rows 1, 3, 5 and so on turn white; row 0 and the even ones keep the template's background.
    if (index > 0 && index % 2 == 1) {
        PaintImage(row->Child(RowBackground), platform::Color::White());
    }
    // Has its own catch, so that a picture that cannot be loaded leaves the row in the list
    // without it.
    if (platform::Element* picture = PartAt(row, {1, 0}); picture && !data.Image.empty() && thumbnails_) {
        try {
            const ProjectData* project =
                BaseController->SelectedProject ? &*BaseController->SelectedProject : nullptr;
            thumbnails_->Load(picture, AppSettings::Path(data.Image, project), 0, false);
        } catch (const std::exception& e) {
            platform::Log::Error(
                platform::FailureLine("ProjectListViewController POI list row maker image load error: ", e));
        }
    }
    PaintImage(row->Child(RowBand), secondary);
    if (m == 0) {
        SetFirstText(row->Child(3), platform::Upper(data.CategoryName));
        PaintFirstText(row->Child(3), secondary);
    }
    // Name, number, visited mark and favourite mark follow one another: children 4 to 7 in a
    // "POIView" row, 3 to 6 in the others.
    SetFirstText(row->Child(4 - m), data.Name);
    SetFirstText(row->Child(5 - m), POINumber(data.Codename));
    PaintFirstText(row->Child(5 - m), secondary);
    PaintImage(row->Child(6 - m), secondary);
    PaintImage(row->Child(7 - m), secondary);
    if (!AppSettings::Instance().FavoritesEnabled) {
        if (platform::Element* favorite = row->Child(7 - m)) {
            favorite->SetActive(false);
        }
    }
    // The count is unsigned, so without this test an empty row would wrap round to a huge index.
    if (row->ChildCount() > 0) {
        platform::Element* last = row->Child(row->ChildCount() - 1);
        if (last->Name() == SecondaryTitle) {
            SetFirstText(last, data.Alt);
            PaintFirstText(last, secondary);
        }
    }
    // The row carries its POI's data: the tap handler and the report on a failed picture read the
    // id from here.
    row->GetOrAddComponent<POIDataHolder>()->Data.Set(data);
    if (auto* button = row->GetComponent<platform::Button>()) {
        auto self = platform::Component::WeakOf(this);
        auto rowRef = row->Weak();
        // Holds no reference to data. The POI is looked up by id at the tap, so the handler does
        // not depend on the record this row was made from.
        clicks_.push_back(button->AddClickHandler([self, rowRef] {
            auto* view = self.Get();
            auto* tapped = rowRef.Get();
            if (view == nullptr || tapped == nullptr) {
                return;
            }
            // Remembered before the page opens, so that the page's UpdatePOIList callback can
            // refresh exactly this row.
            view->POIListObject = rowRef;
            if (auto poi = view->FindPOI(tapped->GetComponent<POIDataHolder>()->Data.Id)) {
                view->OpenDetails(*poi);
            }
        }));
    }
    UpdatePOIListRow(row, data.Id, -1);
    SizeRow(*row);
    return row;
}

void ProjectListViewController::SizeRow(platform::Element& row) {
    // 0 stands for not measured yet. The first row sets the height for all that follow: if its
    // band is 90 high, later rows and the end row get 90 without being measured.
    if (POIListRowCalculatedHeight != 0) {
        row.SetSize({POIListWidth, POIListRowCalculatedHeight});
        return;
    }
    // The new width is applied first, because the band's height may depend on it; then the row
    // takes over the band's height.
    row.SetSize({POIListWidth, row.Height()});
    if (platform::Element* band = row.Child(RowBand)) {
        row.SetSize({POIListWidth, band->Height()});
    }
    POIListRowCalculatedHeight = row.Height();
}

platform::Element* ProjectListViewController::POIListRowPlaceholder() {
    platform::Element* content = POIViewportContent.Get();
    if (content == nullptr) {
        return nullptr;
    }
    platform::Element* row = platform::Templates::Instantiate(BaseController->POIViewTemplate, *content);
    // The end row only makes room for the audio guide window: it takes the page's own colour.
    PaintImage(row->Child(RowBackground), AppSettings::Instance().ProjectBackgroundColor);
    // Starts at 1, so the background at child 0 stays visible and the row keeps its place.
    for (size_t i = 1; i < row->ChildCount(); ++i) {
        row->Child(i)->SetActive(false);
    }
    // Room for the audio guide window over the end of the list; it answers no taps.
    if (auto* button = row->GetComponent<platform::Button>()) {
        button->SetInteractable(false);
    }
    SizeRow(*row);
    return row;
}

// Sets the visited and favourite marks to full or dimmed from the database. A negative minusIndex
// means the offset of the current template, as the calls in this class use it; otherwise the given
// offset counts.
void ProjectListViewController::UpdatePOIListRow(platform::Element* row, int id, int minusIndex) {
    if (row == nullptr || BaseController == nullptr || !BaseController->DB) {
        return;
    }
    const int m = minusIndex < 0 ? MarksOffset() : minusIndex;
    if (platform::Element* seen = row->Child(static_cast<size_t>(6 - m))) {
        SetOpacity(seen, BaseController->DB->VisitorSawThis(RecordModule::POI, id) ? 1 : DimmedMark);
    }
    if (AppSettings::Instance().FavoritesEnabled) {
        if (platform::Element* favorite = row->Child(static_cast<size_t>(7 - m))) {
            SetOpacity(favorite,
                       BaseController->DB->VisitorFavoritedThis(RecordModule::POI, id) ? 1 : DimmedMark);
        }
    }
}

// A POI with children is represented by the children's rows, unless GroupChilds is 1; then its own
// row is refreshed. Rows not made yet are skipped, as they get their marks when they are made.
void ProjectListViewController::UpdatePOIList() {
    if (BaseController == nullptr || !BaseController->POIs) {
        return;
    }
    for (const auto& poi : *BaseController->POIs) {
        // Caught per POI, so that one failure does not keep the others from being refreshed.
        try {
            if (poi->HasChildren() && poi->GroupChilds != 1) {
                for (const auto& child : *poi->Childrens) {
                    if (platform::Element* row = LinkedElement(child->ListObject)) {
                        UpdatePOIListRow(row, child->Id, -1);
                    }
                }
            } else if (platform::Element* row = LinkedElement(poi->ListObject)) {
                UpdatePOIListRow(row, poi->Id, -1);
            }
        } catch (const std::exception& e) {
            platform::Log::Error(platform::FailureText("ProjectHomeController.UpdatePOIList error: ", e));
        }
    }
}

// Null also when the scene's details page is of another class, so both callers test for it.
ProjectDetailsViewController* ProjectListViewController::DetailsViewController() const {
    return BaseController ? dynamic_cast<ProjectDetailsViewController*>(BaseController->DetailsViewController)
                          : nullptr;
}

// The page reaches the list only through these functions. Each looks the controller up through a
// weak reference and does nothing once it is gone.
void ProjectListViewController::ConnectDetailsView() {
    ProjectDetailsViewController* details = DetailsViewController();
    if (details == nullptr) {
        return;
    }
    auto self = platform::Component::WeakOf(this);
    details->List.ShowMap = [self](bool favorited, bool watched) {
        if (auto* view = self.Get()) {
            view->ShowMap(favorited, watched);
        }
    };
    details->List.UpdatePOIList = [self] {
        auto* view = self.Get();
        if (view == nullptr) {
            return;
        }
        // The tapped row is refreshed for the selected POI first; the pass after it covers all
        // rows linked to their POIs.
        if (platform::Element* row = view->POIListObject.Get()) {
            view->UpdatePOIListRow(row, view->BaseController->SelectedPOI, -1);
        }
        view->UpdatePOIList();
    };
    // The page covers the list and the map once shown: neither needs drawing under it.
    details->List.HideListArea = [self] {
        if (auto* view = self.Get()) {
            view->GetElement().SetActive(false);
        }
    };
    details->List.ClearPOIListObject = [self] {
        if (auto* view = self.Get()) {
            view->POIListObject = {};
        }
    };
}

void ProjectListViewController::OpenDetails(const POIDataRow& data) {
    ProjectDetailsViewController* details = DetailsViewController();
    if (details == nullptr) {
        platform::Log::Warning("ProjectListViewController: this scene has no page for POI " +
                               std::to_string(data.Id));
        return;
    }
    StartSequence(details->LoadPOIDetails(data, 0, false, false, false, {}));
}

// Tests a POI before its children and returns the first match. Children are searched whatever
// GroupChilds says, and an unknown id gives null.
std::shared_ptr<POIDataRow> ProjectListViewController::FindPOI(int id) const {
    if (BaseController == nullptr || !BaseController->POIs) {
        return nullptr;
    }
    for (const auto& poi : *BaseController->POIs) {
        if (poi->Id == id) {
            return poi;
        }
        if (!poi->HasChildren()) {
            continue;
        }
        for (const auto& child : *poi->Childrens) {
            if (child->Id == id) {
                return child;
            }
        }
    }
    return nullptr;
}

// The view's name is taken by value, so the coroutine owns it across its suspensions. Any name
// other than the map's means the list.
platform::Sequence ProjectListViewController::SwitchListViewContentTo(std::string showView) {
    if (BaseController == nullptr || BaseController->history->isLocked()) {
        co_return;
    }
    History& history = *BaseController->history;
    history.lockIt(false);
    platform::Element* switcher = ThirdViewViewSwitcher.Get();
    platform::Element* pois = ThirdViewPOIs.Get();
    platform::Element* map = ThirdViewMap.Get();
    if (switcher == nullptr || pois == nullptr || map == nullptr) {
        history.unlockIt();
        co_return;
    }
    switcher->SetActive(true);
    SetOpacity(switcher, 1);
    // Neither view takes input while they change places; at the end only the shown one gets it
    // back.
    SetTakesInput(map, false);
    SetTakesInput(pois, false);
    const bool toMap = showView == Modules::Map;
    platform::Element* shown = toMap ? map : pois;
    platform::Element* hidden = toMap ? pois : map;
    shown->SetActive(true);
    if (shown->Parent()) {
        shown->Parent()->SetActive(true);
    }
    if (toMap) {
        SwitchMap(selectedMapLevel);
    }
    // The view that leaves is put on top and fades out over the new one, which is already at full
    // opacity. The background therefore does not show through halfway.
    hidden->SetAsLastSibling();
    SetOpacity(shown, 1);
    OpacityFader::FadeTo(*switcher->Child(ListButton), toMap ? DimmedButton : 1, FadeSeconds);
    OpacityFader::FadeTo(*switcher->Child(MapButton), toMap ? 1 : DimmedButton, FadeSeconds);
    if (hidden->ActiveInHierarchy()) {
        OpacityFader::FadeTo(*hidden, 0, FadeSeconds);
    }
    if (platform::Element* overlay = PartAt(switcher, {toMap ? MapButton : ListButton, 0})) {
        OpacityFader::Fade(*overlay, 0, FlashOpacity, FlashSeconds, 0, [ref = overlay->Weak()] {
            if (auto* o = ref.Get()) {
                OpacityFader::Fade(*o, FlashOpacity, 0, FlashSeconds);
            }
        });
    }
    // Raises the switcher again, above the view that has just been moved to the top.
    switcher->SetAsLastSibling();
    // Nothing reports the end of the fades here, the sequence just waits. SwitchWaitSeconds
    // therefore has to be chosen together with FadeSeconds.
    co_await platform::WaitSeconds(SwitchWaitSeconds);
    history.unlockIt();
    history.unsetRestoreMode();
    BaseController->FixBackButton();
    // Restores the fixed order of list, map and switcher. The hidden view remains active, at
    // opacity 0 and without input.
    pois->SetAsFirstSibling();
    map->SetSiblingIndex(1);
    switcher->SetAsLastSibling();
    SetTakesInput(shown, true);
    mapViewIsSelected = toMap;
    UpdateLayoutNow(*switcher);
}

void ProjectListViewController::StackActionsShow(const std::string& _view, const HistoryInfo&) {
    if (BaseController == nullptr) {
        return;
    }
    GetElement().SetActive(true);
    // The remembered choice wins: a step back to the list shows the map if the map was selected
    // before.
    const bool toMap = mapViewIsSelected || _view == Modules::Map;
    platform::Element* switcher = ThirdViewViewSwitcher.Get();
    platform::Element* area = toMap ? ThirdViewMap.Get() : ThirdViewPOIs.Get();
    if (switcher == nullptr || area == nullptr) {
        // No fade will follow to finish the step, so the lock is released here.
        BaseController->history->unlockIt();
        return;
    }
    area->SetActive(true);
    if (area->Parent()) {
        area->Parent()->SetActive(true);
    }
    switcher->SetActive(true);
    if (toMap) {
        SwitchMap(selectedMapLevel);
    }
    OpacityFader::FadeTo(*switcher->Child(ListButton), toMap ? DimmedButton : 1, FadeSeconds);
    OpacityFader::FadeTo(*switcher->Child(MapButton), toMap ? 1 : DimmedButton, FadeSeconds);
    OpacityFader::FadeTo(*switcher, 1, FadeSeconds);
    auto self = platform::Component::WeakOf(this);
    const bool map = toMap;
    // The step is reported as finished, and input returned, only when the area has faded in.
    OpacityFader::FadeTo(*area, 1, FadeSeconds, 0, [self, map] {
        auto* view = self.Get();
        if (view == nullptr) {
            return;
        }
        view->BaseController->StackViewShown();
        SetTakesInput(view->ThirdViewViewSwitcher.Get(), true);
        SetTakesInput(map ? view->ThirdViewMap.Get() : view->ThirdViewPOIs.Get(), true);
        UpdateLayoutNow(view->GetElement());
    });
}

void ProjectListViewController::StackActionsHide(const std::string& _current, const std::string& _prev,
                                                 bool _animateIt) {
    if (BaseController == nullptr) {
        return;
    }
    // Anything but the list is treated as the map.
    const bool list = _current == Modules::List;
    platform::Element* switcher = ThirdViewViewSwitcher.Get();
    platform::Element* area = list ? ThirdViewPOIs.Get() : ThirdViewMap.Get();
    if (switcher == nullptr || area == nullptr) {
        return;
    }
    // Leaving the list for the map (or the map for the list) keeps the switcher.
    const bool keepSwitcher = _prev == (list ? Modules::Map : Modules::List);
    if (list) {
        // Leaving the list drops the selected category and POI; leaving the map keeps them.
        BaseController->SelectedCategory = 0;
        BaseController->SelectedPOI = 0;
        switcher->SetActive(true);
    }
    // The immediate hide, used when another view is the one being animated. It starts no fade and
    // leaves the history's lock alone.
    if (!_animateIt) {
        SetOpacity(switcher->Child(ListButton), DimmedButton);
        SetOpacity(switcher->Child(MapButton), DimmedButton);
        SetOpacity(area, 0);
        SetOpacity(switcher, 0);
        area->SetActive(false);
        if (!keepSwitcher) {
            switcher->SetActive(false);
        }
        return;
    }
    // The calls pass false, so a hide that comes back to this class takes the short branch above
    // and does not start another round.
    for (const char* module :
         {Modules::Home, Modules::Category, list ? Modules::Map : Modules::List, Modules::Details}) {
        BaseController->StackActionsForHide(module, _prev, false);
    }
    if (!keepSwitcher) {
        OpacityFader::FadeTo(*switcher, 0, FadeSeconds);
    }
    OpacityFader::FadeTo(*switcher->Child(ListButton), DimmedButton, FadeSeconds);
    OpacityFader::FadeTo(*switcher->Child(MapButton), DimmedButton, FadeSeconds);
    // The hides above run at once; this area fades out over them.
    area->SetActive(true);
    SetOpacity(area, 1);
    if (!keepSwitcher) {
        switcher->SetActive(true);
    }
    auto self = platform::Component::WeakOf(this);
    // Deactivation waits for the end of the fade, or the area would vanish at once. Whether the
    // switcher stays was decided at the start and is carried along.
    OpacityFader::FadeTo(*area, 0, list ? ListFadeOutSeconds : FadeSeconds, 0, [self, keepSwitcher, list] {
        auto* view = self.Get();
        if (view == nullptr) {
            return;
        }
        if (!keepSwitcher) {
            if (auto* s = view->ThirdViewViewSwitcher.Get()) {
                s->SetActive(false);
            }
        }
        if (auto* a = list ? view->ThirdViewPOIs.Get() : view->ThirdViewMap.Get()) {
            a->SetActive(false);
        }
    });
}

// Takes effect at once, without a fade, and does not touch the map.
void ProjectListViewController::DeactivateListAndSwitcher() {
    for (auto* part : {ThirdViewPOIs.Get(), ThirdViewViewSwitcher.Get()}) {
        if (part != nullptr) {
            part->SetActive(false);
        }
    }
}

// Chooses the handler by the name given to OnComplete in InitializeView. Any other name yields an
// empty sequence.
platform::Sequence ProjectListViewController::SpriteLoaderRoutine(const std::string& method,
                                                                  SpriteLoaderCallback result) {
    if (method == "MapPictureLoaded") {
        return MapPictureLoaded(std::move(result));
    }
    if (method != "RowPictureLoaded") {
        return {};
    }
    // The result is passed as a parameter and not captured: a coroutine keeps its parameters in
    // its own frame, whereas captures would go with this temporary lambda.
    return [](SpriteLoaderCallback loaded) -> platform::Sequence {
        if (!loaded.Status) {
            platform::Element* picture = loaded.Object.Get();
            // The picture is child 0 of the row's child 1, so the row is two levels up. If no
            // holder is found there, the log names POI 0.
            platform::Element* row = picture && picture->Parent() ? picture->Parent()->Parent() : nullptr;
            auto* holder = row ? row->GetComponent<POIDataHolder>() : nullptr;
            platform::Log::Warning("ProjectListViewController: POI " +
                                   std::to_string(holder ? holder->Data.Id : 0) +
                                   " is listed without its picture (it could not be read)");
        }
        co_return;
    }(std::move(result));
}

void ProjectListViewController::DeclareProperties(platform::PropertyList<ProjectListViewController>& list) {
    list.Property("ThirdViewViewSwitcher", &ProjectListViewController::ThirdViewViewSwitcher);
    list.Property("ThirdViewPOIs", &ProjectListViewController::ThirdViewPOIs);
    list.Property("ThirdViewMap", &ProjectListViewController::ThirdViewMap);
    list.Property("POIViewportContent", &ProjectListViewController::POIViewportContent);
    // Holds several references, one for each map level, which LoadPOIs walks through.
    list.Property("MapViewportContent", &ProjectListViewController::MapViewportContent);
    list.Property("MapSwitcher", &ProjectListViewController::MapSwitcher);
    list.Property("MapSwitcherButtons", &ProjectListViewController::MapSwitcherButtons);
}

} // namespace guide
