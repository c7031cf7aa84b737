#pragma once

#include "app/project/UIBase.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Sequence.h"
#include "platform/ui/Text.h"
#include "platform/ui/WeakRef.h"

#include <optional>
#include <string>

namespace guide {

// What the controllers of the game scenes share, on top of the project shell: the game page
// (logo, title, info line, the game's own back button, the congratulation), the intro animation
// and dialog, the back key and the finish sequence. Each game adds its own rules in
// SetupGameUI, which runs once the shell has loaded the project and opened its content.
class GameController : public UIBase {
public:
    static void DeclareProperties(platform::PropertyList<GameController>& list);

    // The game area: made inert when a board game is won.
    platform::WeakRef<platform::Element> MainView;
    platform::WeakRef<platform::Element> Logo;
    platform::WeakRef<platform::Text> Title;
    platform::WeakRef<platform::Text> Info;
    // The game's own back button: a button with a picture and a label text.
    platform::WeakRef<platform::Element> BackBtn;
    // The congratulation card (its first text shows the success text); inactive at start.
    platform::WeakRef<platform::Element> FinishedText;
    // A background picture of the scene faded out when the game starts.
    platform::WeakRef<platform::Element> CurrentProjectBackground;

    // Builds the game page once the shell is ready.
    virtual void SetupGameUI() = 0;
    // Moves the element 10 units up at once, then after delay fades it in while it drops back
    // into place, both over 0.3 s.
    void ShowElementWithAnimation(platform::Element* element, double delay);
    // The shell's back handling first (menu, windows); otherwise back to the project scene.
    void StackActionHandler() override;
    // A game scene shows no module of its own; the menu's List and Map reload the project scene
    // on them, the other entries and buttons stay hidden.
    bool ModuleAvailable(const std::string& module) const override;

    static constexpr double DropSeconds = 0.3;
    static constexpr float DropUnits = 10;
    static constexpr double FinishDelay = 0.3;
    static constexpr double FinishedTextDelay = 0.5;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

    // Runs when the scene starts, before the shell is ready.
    virtual void SceneStarted() {}
    // Whether the shell's background picture is to be loaded (the tile puzzles show it).
    virtual bool WantsProjectBackground() const { return false; }

    enum class ShellBackground { Keep, Hide, FadeOut };
    // The common steps: the shell's background, the logo's colour, title and info, the header's
    // back button made usable, and the game's back button coloured, labelled and bound.
    void SetupPage(ShellBackground background, const std::string& titleKey, const std::string& infoKey);
    // Fades in over 0.3 s after delay (the back button comes in last).
    void FadeIn(platform::Element* element, double delay);
    // Fades CurrentProjectBackground to alpha over 1 s after delay.
    void FadeCurrentBackground(float alpha, double delay);
    // The dialog of the key's translation after delay; none when the translation is empty.
    void ShowDialog(const std::string& key, double delay);
    // The congratulation: wait, make MainView inert (when asked), show the success text, fade out
    // logo, title and info, and fade in the text; the background goes to backgroundAlpha if given.
    platform::Sequence Finish(std::string successKey, bool mainViewInert,
                              std::optional<float> backgroundAlpha);
    // The text of the key in the current language (the key itself without translations).
    std::string Text(const std::string& key) const;
    // Time of the current frame.
    double Now() const;

private:
    platform::CallbackSubscription backClick_;
};

// Makes an element's opacity group (made when missing) inert: not interactive, not hit-testable.
void MakeInert(platform::Element& element);

} // namespace guide
