#pragma once

#include "app/data/Database.h"
#include "app/net/StepCaller.h"
#include "app/net/VersionUpdater.h"
#include "app/settings/ProjectData.h"
#include "app/shell/Translations.h"
#include "platform/core/Sequence.h"
#include "platform/ui/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/WeakRef.h"

#include <memory>
#include <optional>
#include <string>

namespace guide {

class AnimHelper;
class LoadingDots;
class Toaster;

// The first scene, "01_brand": opens the local database, settles the language, lists the
// edition's projects (installing packaged content), and opens the only project: an offline one
// straight from its content database, an online one through the update window first. Then it
// switches to the project scene. An unusable content database keeps the visitor here with a
// full-screen message. The back key quits (the first level of the screen's back-key levels).
class BrandController : public platform::Component, public StepCaller {
public:
    static constexpr const char* ProjectScene = "02_project_home";

    // What scene files may set (see platform::PropertyList): the screen's own elements, coloured
    // after the edition.
    static void DeclareProperties(platform::PropertyList<BrandController>& list);
    platform::WeakRef<platform::Image> Background;
    platform::WeakRef<platform::Image> Logo;
    platform::WeakRef<platform::Text> Title;
    platform::WeakRef<platform::Element> Loading;

    std::string Step = "APP_INIT";
    int StackStep = 0;
    std::unique_ptr<Database> db;
    std::shared_ptr<const Translations> trans;
    std::unique_ptr<VersionUpdater> updater;
    std::optional<ProjectData> SelectedProject;
    platform::WeakRef<platform::Element> UpdaterWindow;
    platform::WeakRef<Toaster> Toast;
    platform::WeakRef<AnimHelper> Anim;

    platform::SequenceHost& Steps() override { return Sequences(); }

    // The language whose texts the screen shows: the chosen one, or the project's first language
    // while none is known (a device language the guide does not have), so that no raw keys show.
    static std::string DisplayLanguage(const std::string& lng, const ProjectList& projects);
    // The screen's background: the edition's project background, washed with the project colour
    // when light.
    static platform::Color Ground(const ProjectData& project);

protected:
    void Awake() override;
    void Update() override;

private:
    platform::Sequence LoadAllProject();
    platform::Sequence LoadProjectHomeView(bool checkForUpdates);
    void LoadContentDBAndStartApp();
    // The full-screen message ("ToastFullScreen") that stays: nothing else can be done here.
    void ShowFullScreenMessage(const std::string& text);
    // Colours, logo and name of the project on the screen's elements.
    void ShowBrand(const ProjectData& project);
    platform::Element* CanvasElement() const;
    void Quit(const std::string& why);

    std::string displayLanguage_;
};

} // namespace guide
