#pragma once

#include "platform/core/Color.h"
#include "platform/ui/Vec2.h"

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Typed reading of one JSON object of a template file (an element or a component). Every read
// checks the value's type; Finish() reports keys nobody read. Failures throw TemplateError
// naming the file, the element path and the object ("Image", "element").
class Properties {
public:
    Properties(const nlohmann::json& object, std::string file, std::string elementPath, std::string what);

    bool Has(const std::string& key) const;
    // Marks a key as known without reading it (read by someone else).
    void Accept(const std::string& key);

    std::optional<float> Float(const std::string& key);
    float Float(const std::string& key, float fallback) { return Float(key).value_or(fallback); }
    std::optional<int> Int(const std::string& key);
    std::optional<bool> Bool(const std::string& key);
    bool Bool(const std::string& key, bool fallback) { return Bool(key).value_or(fallback); }
    std::optional<std::string> String(const std::string& key);
    // [x, y]
    std::optional<Vec2> Vector(const std::string& key);
    // "#rrggbb", "#rrggbbaa" or [r, g, b] / [r, g, b, a] with channels from 0 to 1.
    std::optional<platform::Color> Colour(const std::string& key);
    // A list of exactly count numbers.
    std::optional<std::vector<float>> Numbers(const std::string& key, size_t count);
    std::optional<std::vector<std::string>> Strings(const std::string& key);
    // One of the named choices.
    template <typename E>
    std::optional<E> Choice(const std::string& key, std::initializer_list<std::pair<const char*, E>> choices);
    // The raw value, type unchecked (null when absent).
    const nlohmann::json* Raw(const std::string& key);

    // Throws for every key that was neither read nor accepted.
    void Finish() const;
    [[noreturn]] void Fail(const std::string& problem) const;

    const std::string& File() const { return file_; }
    const std::string& ElementPath() const { return elementPath_; }

private:
    const nlohmann::json* Find(const std::string& key);
    [[noreturn]] void WrongType(const std::string& key, const char* expected) const;
    [[noreturn]] void BadChoice(const std::string& key, const std::vector<std::string>& names) const;

    const nlohmann::json& object_;
    std::string file_;
    std::string elementPath_;
    std::string what_;
    std::set<std::string> read_;
};

template <typename E>
std::optional<E> Properties::Choice(const std::string& key,
                                    std::initializer_list<std::pair<const char*, E>> choices) {
    auto text = String(key);
    if (!text) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const auto& [name, value] : choices) {
        if (*text == name) {
            return value;
        }
        names.emplace_back(name);
    }
    BadChoice(key, names);
}

} // namespace platform
