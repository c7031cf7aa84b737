#pragma once

#include <rapidjson/document.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace guide {

// Reads a JSON file whose root object holds long lists one list element at a time, so that
// memory follows the largest element instead of the file: a site's content.json reaches a
// hundred megabytes, one POI a few kilobytes.
class JsonElementReader {
public:
    struct Handlers {
        // A value of the root object that is not read element by element: every value of a
        // key outside `lists`, and a value of a list key that is not an array.
        std::function<void(const std::string& key, const rapidjson::Value& value)> Field;
        // One element of the array of a key in `lists`, in file order.
        std::function<void(const std::string& list, const rapidjson::Value& element)> Element;
        // The array of a key in `lists` has ended.
        std::function<void(const std::string& list)> ListEnd;
    };

    struct Result {
        bool RootIsObject = true; // false: the root was read whole and given to Field with key ""
        std::string Error;        // why the file is not valid JSON ("" when it is)
        bool Ok() const { return Error.empty(); }
    };

    // Reads the file; a handler may throw to stop, which leaves the reader.
    static Result Read(const std::filesystem::path& file, const std::set<std::string>& lists,
                       const Handlers& handlers);
};

} // namespace guide
