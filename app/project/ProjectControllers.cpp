/*
 * Makes History available as a component type under the name scene files use.
 */
#include "app/project/ProjectControllers.h"

#include "app/project/History.h"
#include "platform/scene/ComponentTypes.h"

namespace guide {

void RegisterProjectControllers() {
    platform::ComponentTypes::Register<History>("History", platform::ListedIn::Controllers);
}

} // namespace guide
