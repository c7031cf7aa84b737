#pragma once

#include "app/project/StackView.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/Component.h"
#include "platform/ui/PropertyList.h"
#include "platform/ui/Vec2.h"
#include "platform/ui/WeakRef.h"

#include <string>

namespace guide {

class ProjectBaseController;
class ProjectCategoryViewController;
class Slider2;
class Translations;

// The home view of a project: the welcome carousel (a text that names the project, then hints on
// number access, QR access and visited marks, as the edition's switches say) above the project
// logo, and the start button that opens the categories.
//
// HomeView child 0 is the carousel area and child 1 the logo, each with an opacity group; the
// start button's child 0 is its highlight overlay.
class ProjectHomeViewController : public platform::Component, public StackView {
public:
    static void DeclareProperties(platform::PropertyList<ProjectHomeViewController>& list);
    platform::WeakRef<platform::Element> HomeView;
    platform::WeakRef<Slider2> HomeViewSlider;
    platform::WeakRef<platform::Button> HomeViewStartButton;
    ProjectBaseController* BaseController = nullptr;
    ProjectCategoryViewController* CategoryViewController = nullptr;

    void OnTranslate(const Translations& Trans);
    void RegisterEvents();
    void AnimatedShowOfThisView();
    void StackActionsHide(const std::string& _current, const std::string& _prev, bool _animateIt) override;
    void StackActionsShow(const std::string& _prev, const HistoryInfo& _prevInfo) override;
    // Colours the start button and the slides for the project and the scene's background.
    void ApplyColors(platform::Color main, platform::Color background);
    // The start button takes taps (it waits for the consent answer on the first use).
    void SetStartEnabled(bool enabled);
    // Activates every page of the welcome carousel again (a category view shown over it).
    void RestoreCarouselParts();

    static constexpr double HeaderFadeSeconds = 0.3;
    static constexpr double EntranceSeconds = 0.4;
    static constexpr double CarouselDelay = 0.2;
    static constexpr double LogoDelay = 0.4;
    static constexpr float LogoDrop = 4;
    static constexpr float LogoStartScale = 1.01f;
    static constexpr double FlashSeconds = 0.16;
    static constexpr float FlashOpacity = 0.3f;
    static constexpr double FadeSeconds = 0.3;
    static constexpr float AutoSlideSeconds = 6;

protected:
    void Awake() override;
    void Start() override;

private:
    void StartAction();
    void AfterHomeFaded();
    platform::Element* CarouselArea() const;
    platform::Element* Logo() const;
    void ColorSlide(platform::Element* slide) const;

    platform::CallbackSubscription startClick_; // RegisterEvents replaces it
    platform::Color main_ = platform::Color::White();
    platform::Color background_ = platform::Color::White();
};

} // namespace guide
