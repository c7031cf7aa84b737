/*
 * Splits slash-separated paths into steps, follows them down an element tree, writes them back by
 * climbing from an element to an ancestor, and tests asset paths and resource names against a
 * restricted form. FindByPath and IsSafeAssetPath share ParseElementPath, so an empty step makes
 * both refuse the path.
 */
#include "platform/scene/ElementPath.h"

#include "platform/ui/Element.h"

#include <charconv>

namespace platform {

std::optional<std::vector<PathSegment>> ParseElementPath(std::string_view path) {
    std::vector<PathSegment> segments;
    if (path.empty()) {
        return segments;
    }
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        std::string_view piece =
            path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        if (piece.empty()) {
            return std::nullopt;
        }
        PathSegment segment;
        // The digits must fill the rest of the piece to count as a position: "#2" gives Index 2,
        // while "#2a", "#-1", a lone "#" or a number too large for size_t stays a child name.
        if (piece.size() > 1 && piece[0] == '#') {
            size_t index = 0;
            auto [end, ec] = std::from_chars(piece.data() + 1, piece.data() + piece.size(), index);
            if (ec == std::errc() && end == piece.data() + piece.size()) {
                segment.Index = index;
            }
        }
        if (!segment.Index) {
            segment.Name = std::string(piece);
        }
        segments.push_back(std::move(segment));
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return segments;
}

Element* FindByPath(const Element& from, std::string_view path) {
    auto segments = ParseElementPath(path);
    if (!segments) {
        return nullptr;
    }
    const Element* current = &from;
    for (const auto& segment : *segments) {
        current = segment.Index ? current->Child(*segment.Index) : current->FindChild(segment.Name);
        if (current == nullptr) {
            return nullptr;
        }
    }
    return const_cast<Element*>(current);
}

std::string RelativePath(const Element& ancestor, const Element& element) {
    std::string path;
    // Names are put in front while climbing. If ancestor is not above element, the climb ends at
    // the top of the tree and the path starts with the topmost element's name. Siblings of the
    // same name get the same path.
    for (const Element* e = &element; e != nullptr && e != &ancestor; e = e->Parent()) {
        path = path.empty() ? e->Name() : e->Name() + "/" + path;
    }
    return path;
}

bool IsSafeAssetPath(std::string_view path) {
    // A colon would allow a drive prefix such as "C:", and a NUL character would cut the path
    // short in C file calls.
    if (path.empty() || path.front() == '/' || path.find('\\') != path.npos || path.find(':') != path.npos ||
        path.find('\0') != path.npos) {
        return false;
    }
    auto segments = ParseElementPath(path);
    if (!segments) {
        return false;
    }
    for (const auto& segment : *segments) {
        if (segment.Name == "." || segment.Name == "..") {
            return false;
        }
    }
    return true;
}

bool IsSafeResourceName(std::string_view name) {
    if (name.empty() || name.size() > 200 || name.front() == '.') {
        return false;
    }
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == '.';
        if (!ok) {
            return false;
        }
    }
    // Two dots in a row are refused anywhere, so "a..b" fails while "a.b" passes.
    return name.find("..") == name.npos;
}

} // namespace platform
