/*
 * Keeps controller types by name and decides which JSON values fit a field. Accepts runs when a
 * file loads and Assign at instantiation, so Assign reads the JSON without testing it again.
 */
#include "platform/scene/Controllers.h"

#include "platform/core/Log.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace platform {

namespace {
std::map<std::string, std::shared_ptr<ControllerType>, std::less<>>& Registry() {
    static std::map<std::string, std::shared_ptr<ControllerType>, std::less<>> registry;
    return registry;
}

// The limit keeps a later narrowing in range: 1e39 is a finite double but lies beyond float's
// maximum of about 3.4e38.
bool FiniteNumber(const nlohmann::json& j, double limit) {
    return j.is_number() && std::isfinite(j.get<double>()) && std::fabs(j.get<double>()) <= limit;
}
} // namespace

const ControllerType::Field* ControllerType::FindField(std::string_view name) const {
    auto it = fields_.find(name);
    return it == fields_.end() ? nullptr : &it->second;
}

ControllerType& Controllers::Add(std::string name, std::function<Component*(Element&)> create) {
    // The name is copied here because the next line moves it into the map key.
    auto type = std::make_shared<ControllerType>(name, std::move(create));
    auto& slot = Registry()[std::move(name)];
    slot = std::move(type);
    // The caller binds fields through this reference. It stays valid at least until the same name
    // is registered again, which replaces the pointer in the slot.
    return *slot;
}

std::shared_ptr<const ControllerType> Controllers::Find(std::string_view name) {
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : it->second;
}

std::vector<std::string> Controllers::Names() {
    std::vector<std::string> names;
    for (const auto& [name, type] : Registry()) {
        names.push_back(name);
    }
    return names;
}

namespace detail {

bool FieldTraits<int>::Accepts(const nlohmann::json& j) {
    // An unsigned value above the int64 maximum would wrap in the conversion below and could pass
    // the range test: 18446744073709551615 would read as -1. A number written as 3.0 is refused
    // too, as JSON holds it as a float.
    if (!j.is_number_integer() ||
        (j.is_number_unsigned() &&
         j.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))) {
        return false;
    }
    // Read wide first, so that 3000000000 is seen as out of range and not cut down to an int.
    auto i = j.get<std::int64_t>();
    return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max();
}

bool FieldTraits<float>::Accepts(const nlohmann::json& j) {
    return FiniteNumber(j, std::numeric_limits<float>::max());
}

bool FieldTraits<double>::Accepts(const nlohmann::json& j) {
    return FiniteNumber(j, std::numeric_limits<double>::max());
}

bool FieldTraits<Color>::Accepts(const nlohmann::json& j) {
    return j.is_string() && Color::ParseHtml(j.get<std::string>()).has_value();
}

void FieldTraits<Color>::Assign(Color& out, const nlohmann::json& j, FieldBinder&) {
    // Dereferenced without a test, which relies on Accepts having parsed the same string.
    out = *Color::ParseHtml(j.get<std::string>());
}

bool FieldTraits<Vec2>::Accepts(const nlohmann::json& j) {
    return j.is_array() && j.size() == 2 && FiniteNumber(j[0], std::numeric_limits<float>::max()) &&
           FiniteNumber(j[1], std::numeric_limits<float>::max());
}

void FieldTraits<Vec2>::Assign(Vec2& out, const nlohmann::json& j, FieldBinder&) {
    out = Vec2(j[0].get<float>(), j[1].get<float>());
}

// An empty list is accepted; one item that is not a string refuses the whole list.
bool FieldTraits<std::vector<std::string>>::Accepts(const nlohmann::json& j) {
    if (!j.is_array()) {
        return false;
    }
    for (const auto& item : j) {
        if (!item.is_string()) {
            return false;
        }
    }
    return true;
}

} // namespace detail

} // namespace platform
