#include "platform/scene/ComponentTypes.h"

#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"
#include "platform/gfx/PictureDecoder.h"
#include "platform/scene/BuiltinComponents.h"
#include "platform/scene/ElementPath.h"

namespace platform {

ComponentData::ComponentData(const nlohmann::json& object, std::string file, std::string elementPath,
                             std::string type, PictureCache& pictures)
    : Properties(object, std::move(file), std::move(elementPath), std::move(type)), pictures_(pictures) {}

PicturePtr ComponentData::Picture(const std::string& key) {
    auto path = String(key);
    if (!path) {
        return nullptr;
    }
    try {
        return pictures_.Get(*path);
    } catch (const Failure& e) {
        Fail(FailureText("picture \"" + *path + "\" cannot be loaded: ", e));
    }
}

std::optional<std::string> ComponentData::ElementLink(const std::string& key) {
    auto path = String(key);
    if (path) {
        if (!ParseElementPath(*path)) {
            Fail("property \"" + key + "\" is not a valid element path: \"" + *path + "\"");
        }
        required_.emplace_back(key, *path);
    }
    return path;
}

std::optional<std::vector<std::string>> ComponentData::ElementLinks(const std::string& key) {
    auto paths = Strings(key);
    if (paths) {
        for (const auto& path : *paths) {
            if (!ParseElementPath(path)) {
                Fail("property \"" + key + "\" holds an invalid element path: \"" + path + "\"");
            }
            required_.emplace_back(key, path);
        }
    }
    return paths;
}

std::map<std::string, ComponentReader, std::less<>>& ComponentTypes::Readers() {
    static std::map<std::string, ComponentReader, std::less<>> readers = [] {
        std::map<std::string, ComponentReader, std::less<>> builtins;
        AddBuiltinComponentReaders(builtins);
        return builtins;
    }();
    return readers;
}

void ComponentTypes::Register(std::string name, ComponentReader reader) {
    Readers()[std::move(name)] = std::move(reader);
}

const ComponentReader* ComponentTypes::Find(std::string_view name) {
    auto& readers = Readers();
    auto it = readers.find(name);
    return it == readers.end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentTypes::Names() {
    std::vector<std::string> names;
    for (const auto& [name, reader] : Readers()) {
        names.push_back(name);
    }
    return names;
}

PicturePtr PictureCache::Get(const std::string& assetPath) {
    if (!IsSafeAssetPath(assetPath)) {
        throw Failure("not a relative path inside the assets folder");
    }
    auto it = pictures_.find(assetPath);
    if (it != pictures_.end()) {
        return it->second;
    }
    PicturePtr picture = PictureDecoder::DecodeFile(assetsDir_ / assetPath);
    pictures_.emplace(assetPath, picture);
    return picture;
}

} // namespace platform
