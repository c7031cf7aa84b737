#pragma once

#include <string>

namespace guide {

// The module names of the navigation stack, compared exactly. "HOME" is never stored: an empty
// stack means the home view.
namespace Modules {
inline constexpr const char* Home = "HOME";
inline constexpr const char* Category = "CATEGORY";
inline constexpr const char* List = "LIST";
inline constexpr const char* Map = "MAP";
inline constexpr const char* Details = "DETAILS";
inline constexpr const char* Numbers = "NUMBERS";
inline constexpr const char* SceneAction = "SCENEACTION";
} // namespace Modules

// The project scene's name, the scene every home fallback belongs to.
inline constexpr const char* ProjectHomeScene = "02_project_home";

// One entry of the navigation stack.
struct HistoryInfo {
    std::string name;
    std::string scene;
    int id = 0;    // the POI id for "DETAILS", else 0
    int index = 0; // the POI's position in its list for "DETAILS", else 0
    int categoryId = 0;
    bool forceRestore = false;

    // The entry every read below the bottom of the stack gives: "HOME" of the project scene.
    static HistoryInfo HomeFallback() { return HistoryInfo{Modules::Home, ProjectHomeScene}; }
};

} // namespace guide
