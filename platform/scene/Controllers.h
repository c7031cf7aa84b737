#pragma once

#include "platform/core/Color.h"
#include "platform/ui/Component.h"
#include "platform/ui/Element.h"
#include "platform/ui/Vec2.h"
#include "platform/ui/WeakRef.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

// Resolves the paths of a controller's fields at instantiation (from the file's root).
class FieldBinder {
public:
    virtual ~FieldBinder() = default;
    // The element at the path; throws TemplateError naming the file, controller and field.
    virtual Element& ElementAt(const std::string& path) = 0;
    [[noreturn]] virtual void Fail(const std::string& problem) = 0;
};

enum class FieldKind {
    Value,       // a plain value written in the file
    Element,     // a path to an element
    ElementList, // a list of paths
};

// A registered controller component type: how to make one and how its fields are set.
class ControllerType {
public:
    struct Field {
        FieldKind Kind = FieldKind::Value;
        std::string Expected; // for messages: "a number", "a path to an element with a Text"
        // For values: whether the JSON fits (checked when the file loads).
        std::function<bool(const nlohmann::json&)> Accepts;
        std::function<void(Component&, const nlohmann::json&, FieldBinder&)> Assign;
    };

    ControllerType(std::string name, std::function<Component*(Element&)> create)
        : name_(std::move(name)), create_(std::move(create)) {}

    const std::string& Name() const { return name_; }
    Component* Create(Element& element) const { return create_(element); }
    const Field* FindField(std::string_view name) const;
    const std::map<std::string, Field, std::less<>>& Fields() const { return fields_; }
    void AddField(std::string name, Field field) { fields_[std::move(name)] = std::move(field); }

private:
    std::string name_;
    std::function<Component*(Element&)> create_;
    std::map<std::string, Field, std::less<>> fields_;
};

namespace detail {

template <typename M> struct FieldTraits; // unsupported field type: see the specialisations below

template <typename V> struct ValueField { static constexpr FieldKind Kind = FieldKind::Value; };

template <> struct FieldTraits<bool> : ValueField<bool> {
    static constexpr const char* Expected = "true or false";
    static bool Accepts(const nlohmann::json& j) { return j.is_boolean(); }
    static void Assign(bool& out, const nlohmann::json& j, FieldBinder&) { out = j.get<bool>(); }
};
template <> struct FieldTraits<int> : ValueField<int> {
    static constexpr const char* Expected = "a whole number";
    static bool Accepts(const nlohmann::json& j);
    static void Assign(int& out, const nlohmann::json& j, FieldBinder&) { out = j.get<int>(); }
};
template <> struct FieldTraits<float> : ValueField<float> {
    static constexpr const char* Expected = "a number";
    static bool Accepts(const nlohmann::json& j);
    static void Assign(float& out, const nlohmann::json& j, FieldBinder&) { out = j.get<float>(); }
};
template <> struct FieldTraits<double> : ValueField<double> {
    static constexpr const char* Expected = "a number";
    static bool Accepts(const nlohmann::json& j);
    static void Assign(double& out, const nlohmann::json& j, FieldBinder&) { out = j.get<double>(); }
};
template <> struct FieldTraits<std::string> : ValueField<std::string> {
    static constexpr const char* Expected = "a string";
    static bool Accepts(const nlohmann::json& j) { return j.is_string(); }
    static void Assign(std::string& out, const nlohmann::json& j, FieldBinder&) {
        out = j.get<std::string>();
    }
};
template <> struct FieldTraits<Color> : ValueField<Color> {
    static constexpr const char* Expected = "a colour (\"#rrggbb\" or \"#rrggbbaa\")";
    static bool Accepts(const nlohmann::json& j);
    static void Assign(Color& out, const nlohmann::json& j, FieldBinder&);
};
template <> struct FieldTraits<Vec2> : ValueField<Vec2> {
    static constexpr const char* Expected = "a list of 2 numbers";
    static bool Accepts(const nlohmann::json& j);
    static void Assign(Vec2& out, const nlohmann::json& j, FieldBinder&);
};
template <> struct FieldTraits<std::vector<std::string>> : ValueField<std::vector<std::string>> {
    static constexpr const char* Expected = "a list of strings";
    static bool Accepts(const nlohmann::json& j);
    static void Assign(std::vector<std::string>& out, const nlohmann::json& j, FieldBinder&) {
        out = j.get<std::vector<std::string>>();
    }
};

// Element and component links: one path each.
template <typename C> C& ComponentOn(Element& element, FieldBinder& binder, const std::string& path) {
    C* component = element.GetComponent<C>();
    if (component == nullptr) {
        binder.Fail("the element at \"" + path + "\" has no component of the field's type");
    }
    return *component;
}

template <> struct FieldTraits<WeakRef<Element>> {
    static constexpr FieldKind Kind = FieldKind::Element;
    static constexpr const char* Expected = "a path to an element";
    static void Assign(WeakRef<Element>& out, const nlohmann::json& j, FieldBinder& binder) {
        out = binder.ElementAt(j.get<std::string>()).Weak();
    }
};
template <typename C>
requires std::is_base_of_v<Component, C>
struct FieldTraits<WeakRef<C>> {
    static constexpr FieldKind Kind = FieldKind::Element;
    static constexpr const char* Expected = "a path to an element with the component";
    static void Assign(WeakRef<C>& out, const nlohmann::json& j, FieldBinder& binder) {
        auto path = j.get<std::string>();
        out = Component::WeakOf(&ComponentOn<C>(binder.ElementAt(path), binder, path));
    }
};
template <typename C>
requires std::is_base_of_v<Component, C>
struct FieldTraits<C*> {
    static constexpr FieldKind Kind = FieldKind::Element;
    static constexpr const char* Expected = "a path to an element with the component";
    static void Assign(C*& out, const nlohmann::json& j, FieldBinder& binder) {
        auto path = j.get<std::string>();
        out = &ComponentOn<C>(binder.ElementAt(path), binder, path);
    }
};
template <typename L>
requires(FieldTraits<L>::Kind == FieldKind::Element) struct FieldTraits<std::vector<L>> {
    static constexpr FieldKind Kind = FieldKind::ElementList;
    static constexpr const char* Expected = "a list of paths to elements";
    static void Assign(std::vector<L>& out, const nlohmann::json& j, FieldBinder& binder) {
        out.clear();
        for (const auto& item : j) {
            L link{};
            FieldTraits<L>::Assign(link, item, binder);
            out.push_back(std::move(link));
        }
    }
};

} // namespace detail

// Declares the fields of a registered controller:
//   Controllers::Register<MyController>("MyController").Bind("Title", &MyController::Title);
// Fields may be element links (WeakRef<Element>), component links (WeakRef<Text>, Text*), lists
// of those (std::vector<...>), or values (bool, int, float, double, std::string, Color, Vec2,
// std::vector<std::string>).
template <typename T> class ControllerRegistration {
public:
    explicit ControllerRegistration(ControllerType& type) : type_(&type) {}

    template <typename M> ControllerRegistration& Bind(std::string field, M T::*member) {
        using Traits = detail::FieldTraits<M>;
        ControllerType::Field f;
        f.Kind = Traits::Kind;
        f.Expected = Traits::Expected;
        if constexpr (Traits::Kind == FieldKind::Value) {
            f.Accepts = [](const nlohmann::json& j) { return Traits::Accepts(j); };
        }
        f.Assign = [member](Component& c, const nlohmann::json& j, FieldBinder& binder) {
            Traits::Assign(static_cast<T&>(c).*member, j, binder);
        };
        type_->AddField(std::move(field), std::move(f));
        return *this;
    }

private:
    ControllerType* type_;
};

// The controller types scene and template files may attach, by name. A new registration of a
// name replaces the old one.
class Controllers {
public:
    template <typename T> static ControllerRegistration<T> Register(std::string name) {
        static_assert(std::is_base_of_v<Component, T>, "a controller is a component");
        return ControllerRegistration<T>(
            Add(std::move(name), [](Element& element) -> Component* { return element.AddComponent<T>(); }));
    }
    // Files keep the type they were loaded with, even when the name is registered anew later.
    static std::shared_ptr<const ControllerType> Find(std::string_view name);
    static std::vector<std::string> Names();

private:
    static ControllerType& Add(std::string name, std::function<Component*(Element&)> create);
};

} // namespace platform
