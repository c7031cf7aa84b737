#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>

namespace platform {

// Typed key-value store kept as one JSON object in a file. Changes are visible at once
// in memory and reach the disk only on Save(), which replaces the file atomically.
class Preferences {
public:
    using Value = std::variant<std::int64_t, double, std::string>;

    Preferences() = default;
    // Reads the file; a missing or unreadable one starts the store empty (and is logged).
    explicit Preferences(std::filesystem::path file);

    int GetInt(const std::string& key, int fallback = 0) const;
    std::int64_t GetInt64(const std::string& key, std::int64_t fallback = 0) const;
    double GetFloat(const std::string& key, double fallback = 0) const;
    std::string GetString(const std::string& key, const std::string& fallback = "") const;

    void SetInt(const std::string& key, std::int64_t value);
    void SetFloat(const std::string& key, double value);
    void SetString(const std::string& key, std::string value);

    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes the store to its file: temporary file, flush, rename. Returns false
    // (and logs) when the file cannot be written; the memory state is kept.
    bool Save();

    const std::filesystem::path& File() const { return file_; }

private:
    void Load();
    const Value* Find(const std::string& key) const;
    // The value when it has type T; another type is logged once per key and gives none.
    template <class T> const T* Typed(const std::string& key, const char* wanted) const;

    std::filesystem::path file_;
    std::map<std::string, Value> values_;
    mutable std::set<std::string> wrongTypeLogged_;
};

} // namespace platform
