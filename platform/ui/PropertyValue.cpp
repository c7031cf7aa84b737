/*
 * Turns JSON from a file into typed property values and writes some of them back for the dump.
 * Each reader tests the JSON type before converting, and a value that does not fit ends in a
 * thrown PropertyError, so callers never get a partial result. Lists and vectors are built on the
 * number, picture and link readers, while pictures and link paths also go through the read
 * context.
 */
#include "platform/ui/PropertyValue.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace platform {

namespace {

// Being noreturn, this lets a reader end on a mismatch without a return value. The text is a
// predicate, such as "must be a number", which the default error form expects.
[[noreturn]] void Mismatch(const char* expected) {
    throw PropertyError(std::string("must be ") + expected);
}

// A JSON number as a finite double within limit; nullopt when it is not one.
std::optional<double> AsNumber(const nlohmann::json& value, double limit) {
    // Strings such as "5" are refused here, not converted.
    if (!value.is_number()) {
        return std::nullopt;
    }
    const double d = value.get<double>();
    // The finite test is needed for NaN, which compares false with every limit and would otherwise
    // pass.
    if (!std::isfinite(d) || std::fabs(d) > limit) {
        return std::nullopt;
    }
    return d;
}

std::optional<float> AsFloat(const nlohmann::json& value) {
    // The limit is tested while the value is still a double, because casting one beyond float's
    // range is undefined. 1e39 is refused, for example.
    auto d = AsNumber(value, std::numeric_limits<float>::max());
    return d ? std::optional<float>(static_cast<float>(*d)) : std::nullopt;
}

} // namespace

bool PropertyValue<bool>::Read(const nlohmann::json& j, PropertyReadContext&) {
    if (!j.is_boolean()) {
        Mismatch(Expected);
    }
    return j.get<bool>();
}

template <> int NumberPropertyValue<int>::Read(const nlohmann::json& j, PropertyReadContext&) {
    // The JSON library stores 3.0 as a floating-point number, so it is refused even though it has
    // no fraction. Unsigned values above the int64 maximum must be caught before the conversion
    // below: 18446744073709551615 would wrap to -1 and pass the range test.
    if (j.is_number_integer() &&
        !(j.is_number_unsigned() &&
          j.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))) {
        const auto i = j.get<std::int64_t>();
        // Compared in 64 bits before narrowing, so 2147483648 is refused where int has 32 bits.
        if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) {
            return static_cast<int>(i);
        }
    }
    Mismatch(Expected);
}

template <> float NumberPropertyValue<float>::Read(const nlohmann::json& j, PropertyReadContext&) {
    if (auto f = AsFloat(j)) {
        return *f;
    }
    Mismatch(Expected);
}

template <> double NumberPropertyValue<double>::Read(const nlohmann::json& j, PropertyReadContext&) {
    if (auto d = AsNumber(j, std::numeric_limits<double>::max())) {
        return *d;
    }
    Mismatch(Expected);
}

std::string PropertyValue<std::string>::Read(const nlohmann::json& j, PropertyReadContext&) {
    if (!j.is_string()) {
        Mismatch(Expected);
    }
    return j.get<std::string>();
}

std::vector<std::string> PropertyValue<std::vector<std::string>>::Read(const nlohmann::json& j,
                                                                       PropertyReadContext&) {
    if (!j.is_array()) {
        Mismatch(Expected);
    }
    std::vector<std::string> out;
    for (const auto& item : j) {
        if (!item.is_string()) {
            Mismatch(Expected);
        }
        out.push_back(item.get<std::string>());
    }
    return out;
}

Color PropertyValue<Color>::Read(const nlohmann::json& j, PropertyReadContext&) {
    // A string is either parsed or refused in this branch and never reaches the array tests below.
    if (j.is_string()) {
        if (auto c = Color::ParseHtml(j.get<std::string>())) {
            return *c;
        }
        Mismatch(Expected);
    }
    // The upper bound also keeps the loop below within the four channels.
    if (!j.is_array() || j.size() < 3 || j.size() > 4) {
        Mismatch(Expected);
    }
    // Alpha starts at 1, so [1, 0.5, 0] gives an opaque colour with channels 1, 0.5, 0, 1.
    float channels[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        auto f = AsFloat(j[i]);
        if (!f || *f < 0 || *f > 1) {
            Mismatch(Expected);
        }
        channels[i] = *f;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

// The result holds exactly count items, so callers may index it without checking its size. Longer
// lists are refused, not cut short.
std::vector<float> ReadNumbers(const nlohmann::json& j, size_t count) {
    const std::string expected = "a list of " + std::to_string(count) + " numbers";
    if (!j.is_array() || j.size() != count) {
        Mismatch(expected.c_str());
    }
    std::vector<float> out;
    for (const auto& item : j) {
        auto f = AsFloat(item);
        if (!f) {
            Mismatch(expected.c_str());
        }
        out.push_back(*f);
    }
    return out;
}

Vec2 PropertyValue<Vec2>::Read(const nlohmann::json& j, PropertyReadContext&) {
    const auto n = ReadNumbers(j, 2);
    return {n[0], n[1]};
}

Rect PropertyValue<Rect>::Read(const nlohmann::json& j, PropertyReadContext&) {
    const auto n = ReadNumbers(j, 4);
    return {n[0], n[1], n[2], n[3]};
}

PicturePtr PropertyValue<PicturePtr>::Read(const nlohmann::json& j, PropertyReadContext& context) {
    if (!j.is_string()) {
        Mismatch(Expected);
    }
    return context.Picture(j.get<std::string>());
}

nlohmann::json PropertyValue<PicturePtr>::Write(const PicturePtr& v, const ElementNamer&) {
    // Two numbers in braces make a JSON array, so a 64 by 32 picture is written as [64, 32]. A
    // null picture becomes JSON null.
    return v ? nlohmann::json{v->Width(), v->Height()} : nlohmann::json();
}

std::vector<PicturePtr> PropertyValue<std::vector<PicturePtr>>::Read(const nlohmann::json& j,
                                                                     PropertyReadContext& context) {
    if (!j.is_array()) {
        Mismatch(Expected);
    }
    std::vector<PicturePtr> out;
    for (const auto& item : j) {
        // An item that is not a string fails in the single-picture reader, so the message is that
        // reader's "must be a string".
        out.push_back(PropertyValue<PicturePtr>::Read(item, context));
    }
    return out;
}

nlohmann::json PropertyValue<std::vector<PicturePtr>>::Write(const std::vector<PicturePtr>& v,
                                                             const ElementNamer& namer) {
    nlohmann::json out = nlohmann::json::array();
    for (const PicturePtr& picture : v) {
        out.push_back(PropertyValue<PicturePtr>::Write(picture, namer));
    }
    return out;
}

std::vector<int> PropertyValue<std::vector<int>>::Read(const nlohmann::json& j,
                                                       PropertyReadContext& context) {
    if (!j.is_array()) {
        Mismatch(Expected);
    }
    std::vector<int> out;
    for (const auto& item : j) {
        // Tested here so that a wrong item type is reported in the list's words; the int reader
        // then checks the range.
        if (!item.is_number_integer()) {
            Mismatch(Expected);
        }
        out.push_back(PropertyValue<int>::Read(item, context));
    }
    return out;
}

std::string ReadLinkPath(const nlohmann::json& j, PropertyReadContext& context, LinkShape shape,
                         const char* expected) {
    if (!j.is_string()) {
        Mismatch(expected);
    }
    std::string path = j.get<std::string>();
    // Runs before the path is returned, so a path the context refuses by throwing is never stored.
    // No element is looked up yet; that waits for Resolve.
    context.Link(path, shape);
    return path;
}

nlohmann::json PropertyValue<Element*>::Write(const Element* v, const ElementNamer& namer) {
    // The other link writers end up here too, passing null for an empty link, so the namer is only
    // called with an element that exists.
    return v ? nlohmann::json(namer(*v)) : nlohmann::json();
}

} // namespace platform
