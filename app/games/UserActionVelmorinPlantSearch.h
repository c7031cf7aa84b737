#pragma once

#include "app/games/GameController.h"
#include "platform/core/CallbackList.h"
#include "platform/gfx/Picture.h"

#include <string>
#include <vector>

namespace guide {

class Slider2;

// The plant search ("game_velmorin_plant_search"): three tasks in a category slider, the plants
// of the shown task in a picture slider below it, and a row of boxes that record which of them
// were found. A tap toggles a box; the marks live in the preferences store
// ("GameVelmorinPlantSearch" + key) and are cleared when all boxes of all tasks are marked.
class UserActionVelmorinPlantSearch : public GameController {
public:
    static void DeclareProperties(platform::PropertyList<UserActionVelmorinPlantSearch>& list);

    platform::WeakRef<Slider2> CategorySlider;
    std::vector<platform::WeakRef<Slider2>> SubSliders;
    std::vector<platform::PicturePtr> ImagesOfGroup1, ImagesOfGroup2, ImagesOfGroup3;
    std::vector<std::string> TextsOfGroup1, TextsOfGroup2, TextsOfGroup3;
    std::vector<platform::WeakRef<platform::Element>> Boxes;
    int category = 0;
    bool toggleActiveStateIsInProgress = false;

    void SetupGameUI() override;
    void ShowCategory(int setCategoryTo, double delay);
    void HideCategory();
    platform::Sequence ToggleActiveState(int index, bool addMode);

    // The stored key of box index while category is shown.
    int KeyOf(int categoryIndex, int index) const;

    static constexpr const char* KeyPrefix = "GameVelmorinPlantSearch";
    static constexpr const char* TitleKey = "game_velmorin_plant_search";
    static constexpr const char* DialogKey = "game_velmorin_plant_search_dialog";
    static constexpr const char* SuccessKey = "game_velmorin_plant_search_success";
    static constexpr const char* CategoryTemplate = "Slider2PlantSearchCategory";
    static constexpr const char* ImageTemplate = "Slider2PlantSearchImage";

private:
    const std::vector<platform::PicturePtr>& ImagesOf(int categoryIndex) const;
    const std::vector<std::string>& TextsOf(int categoryIndex) const;
    int MarkCount() const;

    std::vector<platform::CallbackSubscription> clicks_;
};

} // namespace guide
