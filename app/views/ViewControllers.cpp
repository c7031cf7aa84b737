/*
 * Registers the guide's view controllers and the keypad's key component with the platform's
 * component registry, each under a string name.
 */
#include "app/views/ViewControllers.h"

#include "app/views/Number.h"
#include "app/views/ProjectAudioGuideController.h"
#include "app/views/ProjectBaseController.h"
#include "app/views/ProjectCategoryViewController.h"
#include "app/views/ProjectDetailsViewController.h"
#include "app/views/ProjectHomeViewController.h"
#include "app/views/ProjectListViewController.h"
#include "app/views/ProjectNumbersViewController.h"
#include "platform/scene/ComponentTypes.h"

namespace guide {

// Nothing here runs by itself, so this has to be called before anything looks these types up by
// name.
void RegisterViewControllers() {
    // The type and the string are given separately and the compiler does not compare them, so
    // renaming a class leaves the old string in place until it is changed too.
    platform::ComponentTypes::Register<ProjectBaseController>("ProjectBaseController",
                                                              platform::ListedIn::Controllers);
    platform::ComponentTypes::Register<ProjectHomeViewController>("ProjectHomeViewController",
                                                                  platform::ListedIn::Controllers);
    platform::ComponentTypes::Register<ProjectCategoryViewController>("ProjectCategoryViewController",
                                                                      platform::ListedIn::Controllers);
    platform::ComponentTypes::Register<ProjectListViewController>("ProjectListViewController",
                                                                  platform::ListedIn::Controllers);
    platform::ComponentTypes::Register<ProjectDetailsViewController>("ProjectDetailsViewController",
                                                                     platform::ListedIn::Controllers);
    platform::ComponentTypes::Register<ProjectAudioGuideController>("ProjectAudioGuideController",
                                                                    platform::ListedIn::Controllers);
    platform::ComponentTypes::Register<ProjectNumbersViewController>("ProjectNumbersViewController",
                                                                     platform::ListedIn::Controllers);
    // Number is the component on the single keys, which ProjectNumbersViewController finds among
    // its children, yet it is listed alongside the controllers.
    platform::ComponentTypes::Register<Number>("Number", platform::ListedIn::Controllers);
}

} // namespace guide
