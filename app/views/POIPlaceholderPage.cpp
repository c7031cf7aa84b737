/*
 * Shows one POI on a card and keeps the navigation history in step with it. LoadPOIDetails takes
 * the history lock and hands over to Show, which fills the card, fades it in, records the entry
 * and releases the lock. StackActionsShow uses the same Show when the history brings the page
 * back, and StackActionsHide leads to DetailsViewHider, which fades it out. The shown POI and the
 * shell's SelectedPOI stay set until that fade has ended.
 */
#include "app/views/POIPlaceholderPage.h"

#include "app/data/ContentDatabase.h"
#include "app/data/POINumber.h"
#include "app/project/History.h"
#include "app/settings/AppSettings.h"
#include "app/views/PictureFit.h"
#include "app/views/ProjectBaseController.h"
#include "app/views/ProjectListViewController.h"
#include "app/widgets/ElementParts.h"
#include "app/widgets/OpacityFader.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/TextHelpers.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"

namespace guide {

void POIPlaceholderPage::Fill(const POIDataRow& poi) {
    platform::Element* card = Card.Get();
    if (card == nullptr || BaseController == nullptr) {
        return;
    }
    const platform::Color secondary = BaseController->SecondaryColor;
    platform::Element* picture = PartAt(card, {0, 0});
    if (picture != nullptr) {
        if (auto* image = picture->GetComponent<platform::Image>()) {
            // The previous POI's picture is cleared first, so it does not stand beside the new
            // texts while the new one loads.
            image->SetPicture(nullptr);
        }
        picture->SetActive(!poi.Image.empty());
    }
    if (picture != nullptr && !poi.Image.empty()) {
        if (!picture_) {
            picture_ = std::make_unique<SpriteLoader>(*this);
            // SpriteLoaderRoutine compares against this name, so the two strings must stay the
            // same. The loader is made once and reused for later POIs.
            picture_->OnComplete("PagePictureLoaded");
            picture_->OnElementLoadFinished(
                [](platform::Element* element, const platform::PicturePtr& shown) {
                    if (element && shown) {
                        CoverFrame(*element, *shown);
                    }
                });
        }
        try {
            const ProjectData* project =
                BaseController->SelectedProject ? &*BaseController->SelectedProject : nullptr;
            std::string path = poi.Image;
            // The page takes the full picture instead of the small one: "hall_thumbnail.jpg"
            // becomes "hall.jpg". A path without the marker is used as it is.
            if (const size_t at = path.find("_thumbnail"); at != std::string::npos) {
                path.erase(at, std::string("_thumbnail").size());
            }
            picture_->Load(picture, AppSettings::Path(path, project), 0, false);
        } catch (const std::exception& e) {
            // A picture that cannot be requested is only logged, and the texts below are still
            // filled in.
            platform::Log::Error(platform::FailureLine("LoadPOIDetails image load error: ", e));
        }
    }
    SetFirstText(card->Child(1), POINumber(poi.Codename));
    PaintFirstText(card->Child(1), secondary);
    SetFirstText(card->Child(2), poi.Name);
    SetFirstText(card->Child(3), poi.Alt);
    SetFirstText(card->Child(4), platform::Upper(poi.CategoryName));
    PaintFirstText(card->Child(4), secondary);
}

// Not a coroutine itself, so the lock is checked and taken at the moment of the call rather than
// when the steps first run. A refused call returns an empty sequence and leaves the callback
// uncalled.
platform::Sequence POIPlaceholderPage::LoadPOIDetails(const POIDataRow& POI, int Index, bool, bool, bool,
                                                      Callback callback) {
    if (BaseController == nullptr || BaseController->history->isLocked()) {
        return {};
    }
    BaseController->history->lockIt(false);
    // Active before the caller starts the steps on this page.
    GetElement().SetActive(true);
    return Show(POI, Index, std::move(callback));
}

// The POI is taken by value because the steps go on over several frames, when the caller's row may
// be gone.
platform::Sequence POIPlaceholderPage::Show(POIDataRow poi, int index, Callback callback) {
    ProjectBaseController& base = *BaseController;
    // Positions start at 1 here, so 0 or a negative index becomes 1.
    index = std::max(index, 1);
    GetElement().SetActive(true);
    Fill(poi);
    shown_ = poi;
    base.SelectedPOI = poi.Id;
    SetTakesInput(&GetElement(), false);
    // The flag is shared by the fade's callback and the waiting steps, so it lives as long as
    // either of them needs it.
    auto faded = std::make_shared<bool>(false);
    OpacityFader::Fade(GetElement(), 0, 1, FadeSeconds, 0, [faded] { *faded = true; });
    auto fadedIn = platform::WaitUntil([faded] { return *faded; });
    co_await fadedIn;
    base.history->set(Modules::Details, ProjectHomeScene, poi.Id, index, poi.Category);
    // The list and the map under the page need no drawing while it covers them.
    if (ProjectListViewController* list = base.ListViewController) {
        list->GetElement().SetActive(false);
    }
    SetTakesInput(&GetElement(), true);
    if (auto* canvas = GetElement().GetCanvas()) {
        canvas->UpdateLayout();
    }
    // The lock is held until the entry is written, so LoadPOIDetails turns down a second page
    // during the fade.
    base.history->unlockIt();
    base.FixBackButton();
    if (callback) {
        callback(poi.Id, index, poi.Category);
    }
}

void POIPlaceholderPage::DetailsViewHider(bool _animateIt) {
    if (BaseController == nullptr) {
        return;
    }
    if (ProjectListViewController* list = BaseController->ListViewController) {
        list->UpdatePOIList();
    }
    // List and back button are refreshed even if the page is already inactive; only the fade and
    // its clean-up are skipped then.
    BaseController->FixBackButton();
    if (!GetElement().ActiveSelf()) {
        return;
    }
    SetTakesInput(&GetElement(), false);
    auto self = platform::Component::WeakOf(this);
    // Without animation it still fades, in 0.01 seconds, so both cases clean up in the same
    // callback. The page is therefore still active when this method returns.
    OpacityFader::FadeTo(GetElement(), 0, _animateIt ? FadeSeconds : QuickFadeSeconds, 0, [self] {
        auto* page = self.Get();
        if (page == nullptr) {
            return;
        }
        page->GetElement().SetActive(false);
        page->shown_.reset();
        page->BaseController->SelectedPOI = 0;
        if (ProjectListViewController* list = page->BaseController->ListViewController) {
            list->POIListObject = {};
        }
    });
}

void POIPlaceholderPage::StackActionsHide(const std::string&, const std::string& _prev, bool _animateIt) {
    if (BaseController == nullptr) {
        return;
    }
    // The row must be updated before DetailsViewHider is called, because the end of its fade
    // clears both POIListObject and SelectedPOI.
    if (ProjectListViewController* list = BaseController->ListViewController) {
        if (platform::Element* row = list->POIListObject.Get()) {
            list->UpdatePOIListRow(row, BaseController->SelectedPOI, -1);
        }
    }
    // The other modules are asked to hide without animation, so the fade of this page is the one
    // to be seen.
    if (_animateIt) {
        for (const char* module : {Modules::Home, Modules::Category, Modules::List, Modules::Map}) {
            BaseController->StackActionsForHide(module, _prev, false);
        }
    }
    DetailsViewHider(_animateIt);
}

void POIPlaceholderPage::StackActionsShow(const std::string&, const HistoryInfo& _prevInfo) {
    if (BaseController == nullptr) {
        return;
    }
    const auto poi = ContentDatabase::searchPOIById(_prevInfo.id, BaseController->POIs);
    History& history = *BaseController->history;
    if (poi == nullptr) {
        platform::Log::Error("Stack action handler's details loader failed (POI Id: " +
                             std::to_string(_prevInfo.id) + "): there is no such POI");
        // Lock and restore mode are ended on this path too, or the history would stay locked and
        // LoadPOIDetails would refuse further pages.
        history.unlockIt();
        history.unsetRestoreMode();
        BaseController->FixBackButton();
        return;
    }
    auto self = platform::Component::WeakOf(this);
    GetElement().SetActive(true);
    // The callback is the last step of Show, so the history changes in it come after Show has set
    // this page's entry. It holds the page weakly, as the page may be gone by then.
    StartSequence(Show(*poi, _prevInfo.index, [self](int, int, int) {
        auto* page = self.Get();
        if (page == nullptr) {
            return;
        }
        History& h = *page->BaseController->history;
        h.unlockIt();
        h.unsetRestoreMode();
        h.removeActive();
        h.removeActive();
        page->BaseController->FixBackButton();
        h.debug("");
    }));
}

platform::Sequence POIPlaceholderPage::SpriteLoaderRoutine(const std::string& method,
                                                           SpriteLoaderCallback result) {
    if (method != "PagePictureLoaded") {
        return {};
    }
    // Result and id are passed as parameters, which the coroutine keeps, whereas captures would
    // end with the temporary lambda. The id is read now, so the warning names the POI shown at
    // this moment, or 0 for none.
    return [](SpriteLoaderCallback loaded, int id) -> platform::Sequence {
        if (!loaded.Status) {
            platform::Log::Warning("POIPlaceholderPage: POI " + std::to_string(id) +
                                   " is shown without its picture (it could not be read)");
        }
        co_return;
    }(std::move(result), shown_ ? shown_->Id : 0);
}

void POIPlaceholderPage::DeclareProperties(platform::PropertyList<POIPlaceholderPage>& list) {
    list.Property("Card", &POIPlaceholderPage::Card);
}

} // namespace guide
