#pragma once

#include "platform/ui/PropertyValue.h"
#include "platform/ui/Vec2.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <set>
#include <string>

namespace platform {

// Typed reading of one JSON object of a template file (the file's top level, an element, a
// component entry). Every read checks the value's type with the same rules as component
// properties; Finish() reports keys nobody read. Failures throw TemplateError naming the file,
// the element path and the object ("element", "Image").
class Properties {
public:
    Properties(const nlohmann::json& object, std::string file, std::string elementPath, std::string what);

    // Marks a key as known without reading it (read by someone else).
    void Accept(const std::string& key);

    // The value of key as V, or nullopt when it is absent.
    template <typename V> std::optional<V> Read(const std::string& key);
    std::optional<int> Int(const std::string& key) { return Read<int>(key); }
    std::optional<bool> Bool(const std::string& key) { return Read<bool>(key); }
    std::optional<std::string> String(const std::string& key) { return Read<std::string>(key); }
    // [x, y]
    std::optional<Vec2> Vector(const std::string& key) { return Read<Vec2>(key); }
    // The raw value, type unchecked (null when absent).
    const nlohmann::json* Raw(const std::string& key);

    // Throws for every key that was neither read nor accepted.
    void Finish() const;
    [[noreturn]] void Fail(const std::string& problem) const;

    const std::string& File() const { return file_; }
    const std::string& ElementPath() const { return elementPath_; }

private:
    // Plain values need nothing from the file.
    struct NoContext : PropertyReadContext {
        PicturePtr Picture(const std::string&) override;
        void Link(const std::string&, LinkShape) override;
    };
    [[noreturn]] void Mismatch(const std::string& key, const PropertyError& e) const;

    const nlohmann::json& object_;
    std::string file_;
    std::string elementPath_;
    std::string what_;
    std::set<std::string> read_;
};

template <typename V> std::optional<V> Properties::Read(const std::string& key) {
    const nlohmann::json* value = Raw(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    NoContext none;
    try {
        return PropertyValue<V>::Read(*value, none);
    } catch (const PropertyError& e) {
        Mismatch(key, e);
    }
}

} // namespace platform
