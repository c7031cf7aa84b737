#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Element;

// One step of an element path: a child name (the first child of that name) or "#N" (the child
// at position N, counted from 0).
struct PathSegment {
    std::string Name;
    std::optional<size_t> Index;
};

// Splits "Box/#2/Accept" into its steps. The empty path has no steps (the element itself).
// Empty steps ("A//B") and a trailing "/" are refused: nullopt.
std::optional<std::vector<PathSegment>> ParseElementPath(std::string_view path);

// The element at a path below from; null when any step is missing.
Element* FindByPath(const Element& from, std::string_view path);

// The path of element from ancestor (exclusive) down, names joined by "/"; empty for the
// ancestor itself.
std::string RelativePath(const Element& ancestor, const Element& element);

// An asset path that stays inside its folder: relative, "/" separated, no "." or ".." steps,
// no backslashes.
bool IsSafeAssetPath(std::string_view path);

// A template or scene name usable as a file name: letters, digits, "_", "-", "." (not first).
bool IsSafeResourceName(std::string_view name);

} // namespace platform
