#pragma once

#include "platform/ui/Component.h"
#include "platform/ui/Element.h"
#include "platform/ui/PropertyList.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

namespace platform {

// Where files name a component type.
enum class ListedIn {
    Components,  // an element's "components" list; its links are paths below that element
    Controllers, // the file's "controllers" list; its links are paths from the file's root
};

// A component type files may name: how to make one and the properties it declares.
class ComponentType {
public:
    ComponentType(std::string name, ListedIn listing, std::type_index type,
                  std::function<Component*(Element&)> create)
        : name_(std::move(name)), listing_(listing), type_(type), create_(std::move(create)) {}

    const std::string& Name() const { return name_; }
    ListedIn Listing() const { return listing_; }
    std::type_index Type() const { return type_; }
    Component* Create(Element& element) const { return create_(element); }
    const PropertyTable& Properties() const { return properties_; }
    PropertyTable& MutableProperties() { return properties_; }

private:
    std::string name_;
    ListedIn listing_;
    std::type_index type_;
    std::function<Component*(Element&)> create_;
    PropertyTable properties_;
};

// The one registry of the component types that template and scene files may name: the
// platform's own components (registered on first use, see BuiltinComponents.cpp) and the app's
// controllers (registered by the app at start). A type's file-settable properties come from its
// static DeclareProperties(PropertyList<T>&), declared next to the class:
//
//   ComponentTypes::Register<Image>("Image");
//   ComponentTypes::Register<Slider>("Slider", ListedIn::Controllers);
//
// A new registration of a name replaces the old one; files already loaded keep the type they
// were loaded with.
class ComponentTypes {
public:
    template <typename T> static void Register(std::string name, ListedIn listing = ListedIn::Components) {
        static_assert(std::is_base_of_v<Component, T>, "a component type derives from Component");
        auto type = std::make_shared<ComponentType>(
            std::move(name), listing, std::type_index(typeid(T)),
            [](Element& element) -> Component* { return element.AddComponent<T>(); });
        if constexpr (requires { &T::DeclareProperties; }) {
            // The class that declares them may be a base (VerticalLayoutGroup's are its base's).
            using Declaring = std::remove_pointer_t<decltype(DeclaringClass(&T::DeclareProperties))>;
            PropertyList<Declaring> list(type->MutableProperties());
            T::DeclareProperties(list);
        }
        Add(std::move(type));
    }

    static std::shared_ptr<const ComponentType> Find(std::string_view name);
    // The registered type of a component (by its exact class), for the tree dump; null when none.
    static const ComponentType* TypeOf(const Component& component);

private:
    template <typename B> static B* DeclaringClass(void (*)(PropertyList<B>&));
    static void Add(std::shared_ptr<ComponentType> type);
};

} // namespace platform
