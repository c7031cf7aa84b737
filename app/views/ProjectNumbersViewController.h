#pragma once

#include "app/data/POIDataRow.h"
#include "platform/core/Color.h"
#include "platform/core/Sequence.h"
#include "platform/ui/Button.h"
#include "platform/ui/Component.h"
#include "platform/ui/Element.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/PropertyList.h"
#include "platform/ui/Text.h"
#include "platform/ui/WeakRef.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace guide {

class ProjectBaseController;
class SpriteLoader;
struct ProjectData;

// The number pad over the guide: the visitor types the number on a POI's label and confirms, and
// the POI's page opens; a wrong number flashes the display and the confirm key red. It is the
// "NUMBERS" module of the navigation stack, opened and closed by the shell's numbers button.
//
// Child positions it relies on: the keys sit in the rows of the holder, and each key's display is
// the text at child 1 of its third ancestor (the pop-up itself).
class ProjectNumbersViewController : public platform::Component {
public:
    using Callback = std::function<void()>;

    static void DeclareProperties(platform::PropertyList<ProjectNumbersViewController>& list);

    void Initialize(SpriteLoader* SPLoader, const ProjectData& SelectedProject,
                    platform::Button* NumberTogglerButton);
    // Opens the pop-up when it is hidden and closes it when it is shown; callback (may be empty)
    // runs at the end. A POI list given is kept for the searches.
    platform::Sequence ToggleVisibility(POIList POIs, Callback callback);
    // Searches the typed number (none closes the pop-up); true when a POI was found, whose page
    // then opens.
    bool ActionButton(const std::optional<std::string>& userInput);
    bool IsOpen() const { return GetElement().ActiveInHierarchy(); }

    platform::WeakRef<platform::OpacityGroup> UINumbers;
    platform::WeakRef<platform::OpacityGroup> InfoText;
    platform::WeakRef<platform::OpacityGroup> POINumber;
    platform::WeakRef<platform::OpacityGroup> Row1;
    platform::WeakRef<platform::OpacityGroup> Row2;
    platform::WeakRef<platform::OpacityGroup> Row3;
    platform::WeakRef<platform::OpacityGroup> Row4;
    platform::WeakRef<platform::Element> ButtonsHolder;
    platform::WeakRef<platform::Button> NumberTogglerButton;
    std::vector<platform::WeakRef<platform::OpacityGroup>> _items;
    ProjectBaseController* BaseController = nullptr;
    POIList POIs;
    platform::WeakRef<platform::Element> ProjectBackground;

    static inline const platform::Color ErrorColor{0xe6 / 255.0f, 0x2f / 255.0f, 0x2f / 255.0f, 1};
    static constexpr double PanelFadeSeconds = 0.2;
    static constexpr double CloseDelay = 0.35;
    static constexpr double FirstWait = 0.15;
    static constexpr double ItemFadeSeconds = 0.3;
    static constexpr double ItemGap = 0.05;
    static constexpr double LastWait = 0.75;
    static constexpr double FlashSeconds = 0.16;
    static constexpr double DisplayErrorHold = 1;

protected:
    void Awake() override;

private:
    platform::Text* Display() const;
    void FlashDisplay();
    void PaintBackground();
    void ColorConfirmKey();

    bool painted_ = false;
    std::optional<platform::Color> displayRest_;
};

} // namespace guide
