#pragma once

#include "platform/core/Color.h"
#include "platform/core/Failure.h"
#include "platform/gfx/Picture.h"
#include "platform/ui/Component.h"
#include "platform/ui/Element.h"
#include "platform/ui/Vec2.h"
#include "platform/ui/WeakRef.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <type_traits>
#include <vector>

namespace platform {

// A file value that does not fit its property. A predicate ("must be a number") follows the
// property's name in the message the loader writes; a whole problem is the message itself.
class PropertyError : public Failure {
public:
    enum class Form { Predicate, Whole };
    explicit PropertyError(const std::string& problem, Form form = Form::Predicate,
                           std::source_location where = std::source_location::current())
        : Failure(problem, where), form_(form) {}
    Form GetForm() const { return form_; }

private:
    Form form_;
};

// Whether a link's path stands alone or in a list of paths (messages say which).
enum class LinkShape { One, InList };

// What reading a value may need from the file that is loading; the loader provides it.
class PropertyReadContext {
public:
    virtual ~PropertyReadContext() = default;
    // A packaged picture by its path below the assets folder; throws PropertyError.
    virtual PicturePtr Picture(const std::string& assetPath) = 0;
    // Checks a link's path as the file allows it (throws PropertyError); the element itself is
    // looked up when an instance is built.
    virtual void Link(const std::string& path, LinkShape shape) = 0;
};

// Finds linked elements when an instance is built; failures throw, naming the file.
class LinkResolver {
public:
    virtual ~LinkResolver() = default;
    virtual Element& ElementAt(const std::string& path) = 0;
    // The element at path lacks the component the property links to; needed names it (null:
    // the resolver's own wording).
    [[noreturn]] virtual void MissingComponent(const std::string& path, const char* needed) = 0;
};

// How the tree dump writes a linked element: its path.
using ElementNamer = std::function<std::string(const Element&)>;

// How one C++ type is read from a file, resolved when an instance is built, and written back
// for the tree dump. Each specialisation gives:
//   Stored      what a loaded file keeps (the value itself, or the paths of a link)
//   IsLink      whether building needs the instance's tree (links are set once it exists)
//   Expected    the predicate of a type mismatch: "a number"
//   Read(json, context) -> Stored, throwing PropertyError
//   Resolve(stored, links, needed) -> the value to set (needed: see LinkResolver)
//   Write(value, namer) -> json
// Types of one component (an image's slice border) may be specialised in that component's file.
template <typename V> struct PropertyValue;

template <typename V> struct PlainPropertyValue {
    using Stored = V;
    static constexpr bool IsLink = false;
    static const V& Resolve(const V& value, LinkResolver&, const char*) { return value; }
};

template <> struct PropertyValue<bool> : PlainPropertyValue<bool> {
    static constexpr const char* Expected = "true or false";
    static bool Read(const nlohmann::json& j, PropertyReadContext&);
    static nlohmann::json Write(bool v, const ElementNamer&) { return v; }
};
// Finite numbers within the type's range; int also refuses fractions.
template <typename N> struct NumberPropertyValue : PlainPropertyValue<N> {
    static constexpr const char* Expected = std::is_integral_v<N> ? "a whole number" : "a number";
    static N Read(const nlohmann::json& j, PropertyReadContext&);
    static nlohmann::json Write(N v, const ElementNamer&) { return v; }
};
template <> int NumberPropertyValue<int>::Read(const nlohmann::json& j, PropertyReadContext&);
template <> float NumberPropertyValue<float>::Read(const nlohmann::json& j, PropertyReadContext&);
template <> double NumberPropertyValue<double>::Read(const nlohmann::json& j, PropertyReadContext&);
template <> struct PropertyValue<int> : NumberPropertyValue<int> {};
template <> struct PropertyValue<float> : NumberPropertyValue<float> {};
template <> struct PropertyValue<double> : NumberPropertyValue<double> {};
template <> struct PropertyValue<std::string> : PlainPropertyValue<std::string> {
    static constexpr const char* Expected = "a string";
    static std::string Read(const nlohmann::json& j, PropertyReadContext&);
    static nlohmann::json Write(const std::string& v, const ElementNamer&) { return v; }
};
template <> struct PropertyValue<std::vector<std::string>> : PlainPropertyValue<std::vector<std::string>> {
    static constexpr const char* Expected = "a list of strings";
    static std::vector<std::string> Read(const nlohmann::json& j, PropertyReadContext&);
    static nlohmann::json Write(const std::vector<std::string>& v, const ElementNamer&) { return v; }
};
// "#rrggbb", "#rrggbbaa" or [r, g, b] / [r, g, b, a] with channels from 0 to 1.
template <> struct PropertyValue<Color> : PlainPropertyValue<Color> {
    static constexpr const char* Expected =
        "a colour: \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)] from 0 to 1";
    static Color Read(const nlohmann::json& j, PropertyReadContext&);
    static nlohmann::json Write(const Color& v, const ElementNamer&) { return v.ToHtml(); }
};
// [x, y]
template <> struct PropertyValue<Vec2> : PlainPropertyValue<Vec2> {
    static constexpr const char* Expected = "a list of 2 numbers";
    static Vec2 Read(const nlohmann::json& j, PropertyReadContext&);
    static nlohmann::json Write(const Vec2& v, const ElementNamer&) { return {v.X, v.Y}; }
};
// [x, y, width, height]
template <> struct PropertyValue<Rect> : PlainPropertyValue<Rect> {
    static constexpr const char* Expected = "a list of 4 numbers";
    static Rect Read(const nlohmann::json& j, PropertyReadContext&);
    static nlohmann::json Write(const Rect& v, const ElementNamer&) { return {v.X, v.Y, v.Width, v.Height}; }
};
// A packaged picture by its asset path; the dump writes its size.
template <> struct PropertyValue<PicturePtr> : PlainPropertyValue<PicturePtr> {
    static constexpr const char* Expected = "a string";
    static PicturePtr Read(const nlohmann::json& j, PropertyReadContext& context);
    static nlohmann::json Write(const PicturePtr& v, const ElementNamer&);
};

// Lists of packaged pictures (a game's pieces) and of whole numbers (indexes).
template <> struct PropertyValue<std::vector<PicturePtr>> : PlainPropertyValue<std::vector<PicturePtr>> {
    static constexpr const char* Expected = "a list of strings";
    static std::vector<PicturePtr> Read(const nlohmann::json& j, PropertyReadContext& context);
    static nlohmann::json Write(const std::vector<PicturePtr>& v, const ElementNamer& namer);
};
template <> struct PropertyValue<std::vector<int>> : PlainPropertyValue<std::vector<int>> {
    static constexpr const char* Expected = "a list of whole numbers";
    static std::vector<int> Read(const nlohmann::json& j, PropertyReadContext& context);
    static nlohmann::json Write(const std::vector<int>& v, const ElementNamer&) { return v; }
};

// A list of exactly count finite numbers; throws PropertyError with "a list of <count> numbers".
std::vector<float> ReadNumbers(const nlohmann::json& j, size_t count);
// The path of one link; throws PropertyError with expected when it is not a string.
std::string ReadLinkPath(const nlohmann::json& j, PropertyReadContext& context, LinkShape shape,
                         const char* expected);

// Links to elements, and to a component on an element: a path each.
template <typename L> struct LinkPropertyValue {
    using Stored = std::string;
    static constexpr bool IsLink = true;
    static std::string Read(const nlohmann::json& j, PropertyReadContext& context) {
        return ReadLinkPath(j, context, LinkShape::One, PropertyValue<L>::Expected);
    }
};

template <> struct PropertyValue<Element*> : LinkPropertyValue<Element*> {
    static constexpr const char* Expected = "a path to an element";
    static Element* Resolve(const std::string& path, LinkResolver& links, const char*) {
        return &links.ElementAt(path);
    }
    static nlohmann::json Write(const Element* v, const ElementNamer& namer);
};
template <> struct PropertyValue<WeakRef<Element>> : LinkPropertyValue<WeakRef<Element>> {
    static constexpr const char* Expected = "a path to an element";
    static WeakRef<Element> Resolve(const std::string& path, LinkResolver& links, const char*) {
        return links.ElementAt(path).Weak();
    }
    static nlohmann::json Write(const WeakRef<Element>& v, const ElementNamer& namer) {
        return PropertyValue<Element*>::Write(v.Get(), namer);
    }
};

// The component of type C on the linked element; needed names it in messages.
template <typename C> C* LinkedComponent(const std::string& path, LinkResolver& links, const char* needed) {
    C* component = links.ElementAt(path).template GetComponent<C>();
    if (component == nullptr) {
        links.MissingComponent(path, needed);
    }
    return component;
}

template <typename C>
requires std::is_base_of_v<Component, C>
struct PropertyValue<C*> : LinkPropertyValue<C*> {
    static constexpr const char* Expected = "a path to an element with the component";
    static C* Resolve(const std::string& path, LinkResolver& links, const char* needed) {
        return LinkedComponent<C>(path, links, needed);
    }
    static nlohmann::json Write(const C* v, const ElementNamer& namer) {
        return PropertyValue<Element*>::Write(v ? &v->GetElement() : nullptr, namer);
    }
};
template <typename C>
requires std::is_base_of_v<Component, C>
struct PropertyValue<WeakRef<C>> : LinkPropertyValue<WeakRef<C>> {
    static constexpr const char* Expected = "a path to an element with the component";
    static WeakRef<C> Resolve(const std::string& path, LinkResolver& links, const char* needed) {
        return Component::WeakOf(LinkedComponent<C>(path, links, needed));
    }
    static nlohmann::json Write(const WeakRef<C>& v, const ElementNamer& namer) {
        return PropertyValue<C*>::Write(v.Get(), namer);
    }
};

// A list of links.
template <typename L>
requires PropertyValue<L>::IsLink struct PropertyValue<std::vector<L>> {
    using Stored = std::vector<std::string>;
    static constexpr bool IsLink = true;
    static constexpr const char* Expected = "a list of paths to elements";
    static Stored Read(const nlohmann::json& j, PropertyReadContext& context) {
        if (!j.is_array()) {
            throw PropertyError(std::string("must be ") + Expected);
        }
        Stored paths;
        for (const auto& item : j) {
            paths.push_back(ReadLinkPath(item, context, LinkShape::InList, Expected));
        }
        return paths;
    }
    static std::vector<L> Resolve(const Stored& paths, LinkResolver& links, const char* needed) {
        std::vector<L> out;
        for (const auto& path : paths) {
            out.push_back(PropertyValue<L>::Resolve(path, links, needed));
        }
        return out;
    }
    static nlohmann::json Write(const std::vector<L>& v, const ElementNamer& namer) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& link : v) {
            out.push_back(PropertyValue<L>::Write(link, namer));
        }
        return out;
    }
};

} // namespace platform
