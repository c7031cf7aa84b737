#pragma once

#include "app/data/POIDataRow.h"
#include "app/media/SpriteLoader.h"
#include "app/project/StackView.h"
#include "platform/core/Sequence.h"
#include "platform/ui/Component.h"
#include "platform/ui/PropertyList.h"
#include "platform/ui/WeakRef.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace guide {

class ProjectBaseController;

// The page a POI opens while the guide has no details view of its own: the POI's picture, number,
// name and second title on a calm card. It stands in the navigation stack as "DETAILS" and opens
// and closes as the details view will, so the list, the map and the back key work with it.
//
// Children of Card: 0 picture frame (its child 0 the picture), 1 number, 2 name, 3 second title,
// 4 the category's name.
class POIPlaceholderPage : public platform::Component, public StackView, public SpriteLoaderRoutines {
public:
    using Callback = std::function<void(int poiId, int poiIndex, int poiCategory)>;

    static void DeclareProperties(platform::PropertyList<POIPlaceholderPage>& list);

    platform::WeakRef<platform::Element> Card;
    ProjectBaseController* BaseController = nullptr;

    // Shows the page of POI; ignored while the navigation history is locked.
    platform::Sequence LoadPOIDetails(const POIDataRow& POI, int Index, bool QRUsed, bool NumberUsed,
                                      bool BeaconUsed, Callback callback);
    // Hides the page and forgets the POI.
    void DetailsViewHider(bool _animateIt);
    void StackActionsHide(const std::string& _current, const std::string& _prev, bool _animateIt) override;
    void StackActionsShow(const std::string& _prev, const HistoryInfo& _prevInfo) override;

    const std::optional<POIDataRow>& ShownPOI() const { return shown_; }

    platform::Sequence SpriteLoaderRoutine(const std::string& method, SpriteLoaderCallback result) override;

    static constexpr double FadeSeconds = 0.3;
    static constexpr double QuickFadeSeconds = 0.01;

private:
    void Fill(const POIDataRow& poi);
    platform::Sequence Show(POIDataRow poi, int index, Callback callback);

    std::optional<POIDataRow> shown_;
    std::unique_ptr<SpriteLoader> picture_;
};

} // namespace guide
