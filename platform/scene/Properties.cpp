#include "platform/scene/Properties.h"

#include "platform/scene/TemplateError.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace platform {

Properties::Properties(const nlohmann::json& object, std::string file, std::string elementPath,
                       std::string what)
    : object_(object), file_(std::move(file)), elementPath_(std::move(elementPath)), what_(std::move(what)) {
    if (!object_.is_object()) {
        Fail(what_ + " must be a JSON object");
    }
}

bool Properties::Has(const std::string& key) const {
    return object_.contains(key);
}

void Properties::Accept(const std::string& key) {
    read_.insert(key);
}

const nlohmann::json* Properties::Find(const std::string& key) {
    read_.insert(key);
    auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
}

const nlohmann::json* Properties::Raw(const std::string& key) {
    return Find(key);
}

void Properties::Fail(const std::string& problem) const {
    throw TemplateError(file_, elementPath_, problem);
}

void Properties::WrongType(const std::string& key, const char* expected) const {
    Fail(what_ + " property \"" + key + "\" must be " + expected);
}

void Properties::BadChoice(const std::string& key, const std::vector<std::string>& names) const {
    std::string list;
    for (const auto& name : names) {
        list += (list.empty() ? "\"" : ", \"") + name + "\"";
    }
    Fail(what_ + " property \"" + key + "\" must be one of " + list);
}

namespace {
// A JSON number as a finite float; nullopt when it is not a number or out of float range.
std::optional<float> AsFloat(const nlohmann::json& value) {
    if (!value.is_number()) {
        return std::nullopt;
    }
    double d = value.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        return std::nullopt;
    }
    return static_cast<float>(d);
}
} // namespace

std::optional<float> Properties::Float(const std::string& key) {
    const auto* value = Find(key);
    if (!value) {
        return std::nullopt;
    }
    auto f = AsFloat(*value);
    if (!f) {
        WrongType(key, "a number");
    }
    return f;
}

std::optional<int> Properties::Int(const std::string& key) {
    const auto* value = Find(key);
    if (!value) {
        return std::nullopt;
    }
    if (value->is_number_integer() &&
        !(value->is_number_unsigned() &&
          value->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))) {
        auto i = value->get<std::int64_t>();
        if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) {
            return static_cast<int>(i);
        }
    }
    WrongType(key, "a whole number");
}

std::optional<bool> Properties::Bool(const std::string& key) {
    const auto* value = Find(key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_boolean()) {
        WrongType(key, "true or false");
    }
    return value->get<bool>();
}

std::optional<std::string> Properties::String(const std::string& key) {
    const auto* value = Find(key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        WrongType(key, "a string");
    }
    return value->get<std::string>();
}

std::optional<std::vector<float>> Properties::Numbers(const std::string& key, size_t count) {
    const auto* value = Find(key);
    if (!value) {
        return std::nullopt;
    }
    std::string expected = "a list of " + std::to_string(count) + " numbers";
    if (!value->is_array() || value->size() != count) {
        WrongType(key, expected.c_str());
    }
    std::vector<float> out;
    for (const auto& item : *value) {
        auto f = AsFloat(item);
        if (!f) {
            WrongType(key, expected.c_str());
        }
        out.push_back(*f);
    }
    return out;
}

std::optional<Vec2> Properties::Vector(const std::string& key) {
    auto numbers = Numbers(key, 2);
    if (!numbers) {
        return std::nullopt;
    }
    return Vec2((*numbers)[0], (*numbers)[1]);
}

std::optional<platform::Color> Properties::Colour(const std::string& key) {
    const auto* value = Find(key);
    if (!value) {
        return std::nullopt;
    }
    const char* expected = "a colour: \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)] from 0 to 1";
    if (value->is_string()) {
        if (auto c = platform::Color::ParseHtml(value->get<std::string>())) {
            return c;
        }
        WrongType(key, expected);
    }
    if (!value->is_array() || value->size() < 3 || value->size() > 4) {
        WrongType(key, expected);
    }
    float channels[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < value->size(); ++i) {
        auto f = AsFloat((*value)[i]);
        if (!f || *f < 0 || *f > 1) {
            WrongType(key, expected);
        }
        channels[i] = *f;
    }
    return platform::Color{channels[0], channels[1], channels[2], channels[3]};
}

std::optional<std::vector<std::string>> Properties::Strings(const std::string& key) {
    const auto* value = Find(key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_array()) {
        WrongType(key, "a list of strings");
    }
    std::vector<std::string> out;
    for (const auto& item : *value) {
        if (!item.is_string()) {
            WrongType(key, "a list of strings");
        }
        out.push_back(item.get<std::string>());
    }
    return out;
}

void Properties::Finish() const {
    for (const auto& [key, value] : object_.items()) {
        if (!read_.contains(key)) {
            Fail("unknown " + what_ + " property \"" + key + "\"");
        }
    }
}

} // namespace platform
