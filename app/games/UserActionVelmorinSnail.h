#pragma once

#include "app/games/GameController.h"
#include "platform/core/CallbackList.h"

#include <vector>

namespace guide {

class Slider2;

// The snail count ("game_velmorin_snail"): a slider of snail pictures and a row of snail icons,
// one per snail of the church. Tapping the icon at the number found so far lights it and every
// icon before it and dims the ones after; the tally lives in the preferences store
// ("GameVelmorinSnail" + index) and starts again from nothing when every icon is lit.
class UserActionVelmorinSnail : public GameController {
public:
    static void DeclareProperties(platform::PropertyList<UserActionVelmorinSnail>& list);

    platform::WeakRef<Slider2> ImageSlider;
    std::vector<platform::WeakRef<platform::Element>> Boxes;
    bool toggleActiveStateIsInProgress = false;

    void SetupGameUI() override;
    // Applies the tally in which boxes 0 to selectedValue are found, box by box from index on.
    platform::Sequence ToggleActiveState(int selectedValue, int index, bool addMode);

    static constexpr const char* KeyPrefix = "GameVelmorinSnail";
    static constexpr const char* TitleKey = "game_velmorin_snail";
    static constexpr const char* InfoKey = "game_velmorin_snail_info";
    static constexpr const char* DialogKey = "game_velmorin_snail_dialog";
    static constexpr const char* SuccessKey = "game_velmorin_snail_success";
    static constexpr double RippleSeconds = 0.05;

private:
    void BoxTapped(platform::Element* box);
    platform::Sequence Finished();

    std::vector<platform::CallbackSubscription> clicks_;
};

} // namespace guide
