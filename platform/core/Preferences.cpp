/*
 * Holds settings in memory as integers, fractions or texts, and moves them between a JSON file and
 * a map sorted by key. Load fills the map once, from the constructor that takes a path; getters
 * and setters then work on memory, and Save writes the whole map back. The getters go through
 * Typed, which accepts just the exact stored type and does no conversion between integer and
 * fraction. The type therefore has to survive the file, which is why Save writes fractions in a
 * form that Load reads back as fractions.
 */
#include "platform/core/Preferences.h"

#include "platform/core/Log.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

// Members keep their defaults before Load runs, so the map is empty and each early return in Load
// leaves a usable empty store.
Preferences::Preferences(fs::path file) : file_(std::move(file)) {
    Load();
}

void Preferences::Load() {
    values_.clear();
    wrongTypeLogged_.clear();
    std::error_code ec;
    if (!fs::exists(file_, ec)) {
        Log::Info("Preferences: no file at " + file_.string() + ", starting empty");
        return;
    }
    std::ifstream in(file_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, a syntax error yields a discarded value instead of a throw. A
    // file that could not be read gives empty text and ends up in the same branch.
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::Warning("Preferences: " + file_.string() + " is not a JSON object, starting empty");
        return;
    }
    for (auto& [key, value] : doc.items()) {
        // This test has to come first, because is_number_integer is also true for unsigned values.
        // Without it, 9223372036854775808 would reach the int64 branch and wrap to a negative
        // number.
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max()) {
            Log::Warning("Preferences: key " + key +
                         " holds an integer beyond the 64-bit range and is dropped");
        } else if (value.is_number_integer()) {
            values_[key] = value.get<std::int64_t>();
        } else if (value.is_number()) {
            // Numbers written with a fraction or exponent arrive here, so 3 is stored as an
            // integer but 3.0 as a double.
            values_[key] = value.get<double>();
        } else if (value.is_string()) {
            values_[key] = value.get<std::string>();
        } else {
            Log::Warning("Preferences: key " + key + " has an unsupported value and is dropped");
        }
    }
}

// The pointer leads into the map node. It stays valid while other keys are added or removed, but
// not after this key is erased.
const Preferences::Value* Preferences::Find(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

namespace {

// The cases follow the order of the alternatives in Value; reordering the variant means reordering
// them too.
const char* TypeName(const Preferences::Value& value) {
    switch (value.index()) {
    case 0:
        return "an integer";
    case 1:
        return "a number with a fraction";
    default:
        return "a text";
    }
}

} // namespace

// Gives null both for a missing key, silently, and for a value of another type, with a warning.
// The getters turn either into their fallback. After SetInt("a", 3), GetFloat("a", 1.5) returns
// 1.5, not 3.0.
template <class T> const T* Preferences::Typed(const std::string& key, const char* wanted) const {
    auto* v = Find(key);
    if (!v) {
        return nullptr;
    }
    if (auto* typed = std::get_if<T>(v)) {
        return typed;
    }
    // Once per key, so that a value read every frame does not fill the log.
    if (wrongTypeLogged_.insert(key).second) {
        Log::Warning("Preferences: " + key + " holds " + TypeName(*v) + ", not " + wanted +
                     "; the default stays");
    }
    return nullptr;
}

int Preferences::GetInt(const std::string& key, int fallback) const {
    // The lookup is done at 64 bits, so both integer getters share the type check and its warning.
    return static_cast<int>(GetInt64(key, fallback));
}

std::int64_t Preferences::GetInt64(const std::string& key, std::int64_t fallback) const {
    auto* i = Typed<std::int64_t>(key, "an integer");
    return i ? *i : fallback;
}

double Preferences::GetFloat(const std::string& key, double fallback) const {
    auto* d = Typed<double>(key, "a number with a fraction");
    return d ? *d : fallback;
}

std::string Preferences::GetString(const std::string& key, const std::string& fallback) const {
    auto* s = Typed<std::string>(key, "a text");
    return s ? *s : fallback;
}

void Preferences::SetInt(const std::string& key, std::int64_t value) {
    values_[key] = value;
    // Each setter forgets an earlier type warning for the key, so a mismatch with the new value is
    // logged again.
    wrongTypeLogged_.erase(key);
}
void Preferences::SetFloat(const std::string& key, double value) {
    values_[key] = value;
    wrongTypeLogged_.erase(key);
}
void Preferences::SetString(const std::string& key, std::string value) {
    values_[key] = std::move(value);
    wrongTypeLogged_.erase(key);
}
bool Preferences::HasKey(const std::string& key) const {
    return values_.contains(key);
}
void Preferences::DeleteKey(const std::string& key) {
    values_.erase(key);
    wrongTypeLogged_.erase(key);
}
void Preferences::DeleteAll() {
    values_.clear();
    wrongTypeLogged_.clear();
}

namespace {

// Floats always carry a fraction part so that a reader tells them from integers.
std::string FloatText(double d) {
    // JSON has no NaN or infinity; the library would write null, which Load drops as unsupported.
    // Writing 0.0 keeps the key and its type.
    if (!std::isfinite(d)) {
        return "0.0";
    }
    nlohmann::json j = d;
    std::string text = j.dump();
    // An exponent is enough to mark a fraction: 1e+20 is read back as a double, and adding ".0"
    // after it would break the number.
    if (text.find_first_of(".eE") == std::string::npos) {
        text += ".0";
    }
    return text;
}

} // namespace

bool Preferences::Save() {
    // A default-constructed store has no path, so it lives in memory alone and this returns false
    // without logging.
    if (file_.empty()) {
        return false;
    }
    std::string out = "{\n";
    bool first = true;
    // The map iterates in key order, so equal contents give an identical file.
    for (auto& [key, value] : values_) {
        out += first ? "  " : ",\n  ";
        first = false;
        // Dumping through the library adds the quotes and escapes what JSON requires inside the
        // key.
        out += nlohmann::json(key).dump();
        out += ": ";
        if (auto* i = std::get_if<std::int64_t>(&value)) {
            out += std::to_string(*i);
        } else if (auto* d = std::get_if<double>(&value)) {
            out += FloatText(*d);
        } else {
            out += nlohmann::json(std::get<std::string>(value)).dump();
        }
    }
    out += "\n}\n";

    std::error_code ec;
    // The result is not checked here: a directory that could not be made shows up as a failed
    // fopen below.
    fs::create_directories(file_.parent_path(), ec);
    fs::path temp = file_;
    // The temporary file sits beside the target, for example prefs.json.tmp for prefs.json, so the
    // rename normally stays within one file system.
    temp += ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        Log::Error("Preferences: cannot write " + temp.string());
        return false;
    }
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // The call stands left of && in these lines so that it runs even after an earlier failure;
    // otherwise a short write would skip fclose and leak the stream.
    ok = std::fflush(f) == 0 && ok;
    // fflush hands the bytes to the kernel and fsync asks for them to reach the disk. Both come
    // before the rename, so the new name does not point at contents still waiting to be written.
    ok = ::fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        Log::Error("Preferences: writing " + temp.string() + " failed");
        fs::remove(temp, ec);
        return false;
    }
    fs::rename(temp, file_, ec);
    if (ec) {
        Log::Error("Preferences: cannot replace " + file_.string() + ": " + ec.message());
        // This reuses ec and overwrites the rename error, so it has to follow the log line.
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

} // namespace platform
