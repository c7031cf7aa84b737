#include "app/views/ViewControllers.h"

#include "app/views/ProjectBaseController.h"
#include "app/views/ProjectCategoryViewController.h"
#include "app/views/ProjectDetailsViewController.h"
#include "app/views/ProjectHomeViewController.h"
#include "app/views/ProjectListViewController.h"
#include "platform/scene/ComponentTypes.h"

namespace guide {

void RegisterViewControllers() {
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
}

} // namespace guide
