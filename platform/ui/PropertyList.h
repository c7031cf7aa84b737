#pragma once

#include "platform/ui/PropertyValue.h"

#include <any>
#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

// One property a file may set on a component type: its name, how its value is read, set and
// read back. Made by PropertyList; the loader, its checks and the tree dump use it.
class PropertyDeclaration {
public:
    explicit PropertyDeclaration(std::string name) : name_(std::move(name)) {}
    virtual ~PropertyDeclaration() = default;
    PropertyDeclaration(const PropertyDeclaration&) = delete;
    PropertyDeclaration& operator=(const PropertyDeclaration&) = delete;

    const std::string& Name() const { return name_; }
    // Links wait until the instance's tree is built.
    virtual bool IsLink() const = 0;
    // The file's value, checked; throws PropertyError.
    virtual std::any Read(const nlohmann::json& value, PropertyReadContext& context) const = 0;
    // Sets a value Read returned on a component of the declaring type.
    virtual void Apply(Component& component, const std::any& value, LinkResolver& links) const = 0;
    // The component's current value for the tree dump; false when it cannot be read back.
    virtual bool Readable() const = 0;
    virtual nlohmann::json Dump(const Component& component, const ElementNamer& namer) const = 0;
    // Sets to's value to from's, both of the declaring type (for copies of elements). Only for
    // readable properties; a link copied so would still point at from's elements.
    virtual void Copy(const Component& from, Component& to) const = 0;

private:
    std::string name_;
};

// A property a file gave, read and checked, to be set on every instance.
struct PropertySetting {
    const PropertyDeclaration* Property = nullptr; // owned by the component type
    std::any Value;
};

// The values a file gave one component, for checks that look at several properties.
class PropertyValues {
public:
    explicit PropertyValues(const std::vector<PropertySetting>& settings) : settings_(settings) {}
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    // The value as read (a link's path); null when the file did not give it.
    template <typename V> const typename PropertyValue<V>::Stored* Get(std::string_view name) const {
        const PropertySetting* setting = Find(name);
        return setting ? std::any_cast<typename PropertyValue<V>::Stored>(&setting->Value) : nullptr;
    }

private:
    const PropertySetting* Find(std::string_view name) const;
    const std::vector<PropertySetting>& settings_;
};

// A check across properties: the problem (the whole message), or empty when the values fit.
using PropertyCheck = std::function<std::string(const PropertyValues&)>;

// The properties of one component type, in the order they were declared (the order they are
// read and set in), and its checks across properties.
class PropertyTable {
public:
    const std::vector<std::unique_ptr<PropertyDeclaration>>& All() const { return properties_; }
    const PropertyDeclaration* Find(std::string_view name) const;
    // The first problem the checks find, or empty.
    std::string Check(const std::vector<PropertySetting>& settings) const;

    void Add(std::unique_ptr<PropertyDeclaration> property) { properties_.push_back(std::move(property)); }
    void AddCheck(PropertyCheck check) { checks_.push_back(std::move(check)); }

private:
    std::vector<std::unique_ptr<PropertyDeclaration>> properties_;
    std::vector<PropertyCheck> checks_;
};

// A property of type V on components of type T.
template <typename T, typename V> class TypedProperty : public PropertyDeclaration {
public:
    using Codec = PropertyValue<V>;
    using Getter = std::function<V(const T&)>; // empty: not read back
    using Setter = std::function<void(T&, const V&)>;

    TypedProperty(std::string name, Getter get, Setter set)
        : PropertyDeclaration(std::move(name)), get_(std::move(get)), set_(std::move(set)) {}

    // The file names one of the choices instead of giving a value; the dump writes the name.
    TypedProperty& Choices(std::vector<std::pair<std::string, V>> choices) {
        choices_ = std::move(choices);
        return *this;
    }
    // Values for which accepts is false are refused: "<Type> property "<name>" <problem>".
    TypedProperty& Check(std::function<bool(const V&)> accepts, std::string problem) {
        checks_.emplace_back(std::move(accepts), std::move(problem));
        return *this;
    }
    // How messages name the component a link needs: "graphic (Image, RawImage, Text)".
    TypedProperty& Needs(const char* component) {
        needed_ = component;
        return *this;
    }

    bool IsLink() const override {
        if constexpr (HasCodec) {
            return Codec::IsLink;
        }
        return false;
    }
    std::any Read(const nlohmann::json& value, PropertyReadContext& context) const override;
    void Apply(Component& component, const std::any& value, LinkResolver& links) const override;
    bool Readable() const override { return static_cast<bool>(get_); }
    nlohmann::json Dump(const Component& component, const ElementNamer& namer) const override;
    void Copy(const Component& from, Component& to) const override {
        set_(static_cast<T&>(to), get_(static_cast<const T&>(from)));
    }

private:
    static constexpr bool HasCodec = requires { Codec::Expected; };

    Getter get_;
    Setter set_;
    std::vector<std::pair<std::string, V>> choices_;
    std::vector<std::pair<std::function<bool(const V&)>, std::string>> checks_;
    const char* needed_ = nullptr;
};

// Declares the properties of component type T. A component declares them once, next to its
// class, in a static member that the registry calls:
//
//   void Image::DeclareProperties(PropertyList<Image>& list) {
//       list.Inherit<Graphic>();
//       list.Property("fillAmount", &Image::FillAmount, &Image::SetFillAmount);
//       list.Property("imageType", &Image::Type, &Image::SetType)
//           .Choices({{"Simple", ImageType::Simple}, {"Filled", ImageType::Filled}});
//   }
//
// Getters and setters are member functions or callables; a public field serves as both.
template <typename T> class PropertyList {
public:
    explicit PropertyList(PropertyTable& table) : table_(table) {}

    // V is what the getter returns, unless given.
    template <typename V = void, typename G, typename S> auto& Property(std::string name, G get, S set) {
        using Value =
            std::conditional_t<std::is_void_v<V>, std::remove_cvref_t<std::invoke_result_t<G, const T&>>, V>;
        return Add<Value>(
            std::move(name), [get](const T& t) -> Value { return std::invoke(get, t); },
            [set](T& t, const Value& v) { std::invoke(set, t, v); });
    }
    // A public field.
    template <typename B, typename V>
    requires std::is_base_of_v<B, T>
    auto& Property(std::string name, V B::*field) {
        return Add<V>(
            std::move(name), [field](const T& t) -> V { return t.*field; },
            [field](T& t, const V& v) { t.*field = v; });
    }
    // Set from files but not read back, such as an action ("nativeSize").
    template <typename V, typename S> auto& WriteOnly(std::string name, S set) {
        return Add<V>(std::move(name), {}, [set](T& t, const V& v) { std::invoke(set, t, v); });
    }
    // The properties base class B declares, in their place in the order.
    template <typename B>
    requires std::is_base_of_v<B, T>
    void Inherit() {
        PropertyList<B> base(table_);
        B::DeclareProperties(base);
    }
    void Check(PropertyCheck check) { table_.AddCheck(std::move(check)); }

private:
    template <typename V>
    TypedProperty<T, V>& Add(std::string name, typename TypedProperty<T, V>::Getter get,
                             typename TypedProperty<T, V>::Setter set) {
        auto property =
            std::make_unique<TypedProperty<T, V>>(std::move(name), std::move(get), std::move(set));
        TypedProperty<T, V>& added = *property;
        table_.Add(std::move(property));
        return added;
    }

    PropertyTable& table_;
};

// Throws the "must be one of" error for a name that is not among the choices.
[[noreturn]] void ThrowBadChoice(const std::vector<std::string>& names);

template <typename T, typename V>
std::any TypedProperty<T, V>::Read(const nlohmann::json& value, PropertyReadContext& context) const {
    if (!choices_.empty()) {
        if (!value.is_string()) {
            throw PropertyError("must be a string");
        }
        std::vector<std::string> names;
        for (const auto& [name, choice] : choices_) {
            if (value.get<std::string>() == name) {
                return choice;
            }
            names.push_back(name);
        }
        ThrowBadChoice(names);
    }
    if constexpr (HasCodec) {
        auto stored = Codec::Read(value, context);
        if constexpr (!Codec::IsLink) {
            for (const auto& [accepts, problem] : checks_) {
                if (!accepts(stored)) {
                    throw PropertyError(problem);
                }
            }
        }
        return stored;
    } else {
        throw PropertyError("has no file form (a declaration without choices)", PropertyError::Form::Whole);
    }
}

template <typename T, typename V>
void TypedProperty<T, V>::Apply(Component& component, const std::any& value, LinkResolver& links) const {
    T& target = static_cast<T&>(component);
    if constexpr (HasCodec) {
        if (!choices_.empty()) {
            set_(target, std::any_cast<const V&>(value));
        } else {
            set_(target, Codec::Resolve(std::any_cast<const typename Codec::Stored&>(value), links, needed_));
        }
    } else {
        set_(target, std::any_cast<const V&>(value));
    }
}

template <typename T, typename V>
nlohmann::json TypedProperty<T, V>::Dump(const Component& component, const ElementNamer& namer) const {
    const V value = get_(static_cast<const T&>(component));
    if constexpr (std::equality_comparable<V>) {
        for (const auto& [name, choice] : choices_) {
            if (choice == value) {
                return name;
            }
        }
    }
    if constexpr (HasCodec) {
        return Codec::Write(value, namer);
    } else {
        return nullptr;
    }
}

} // namespace platform
