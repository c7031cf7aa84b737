#include "platform/scene/JsonText.h"

#include "platform/scene/TemplateError.h"

#include <fstream>
#include <sstream>

namespace platform {

namespace {
// nlohmann reports the byte offset just past the offending character; people want lines.
std::string Position(std::string_view text, size_t byte) {
    size_t end = std::min(byte == 0 ? 0 : byte - 1, text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The part of nlohmann's message after its "[json.exception...] parse error at ...: " prefix.
std::string Reason(const std::string& what) {
    auto colon = what.find(": ");
    return colon == std::string::npos ? what : what.substr(colon + 2);
}
} // namespace

nlohmann::json ParseJsonText(std::string_view text, const std::string& fileLabel) {
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        throw TemplateError(fileLabel, "",
                            "malformed JSON at " + Position(text, e.byte) + ": " + Reason(e.what()));
    } catch (const nlohmann::json::exception& e) {
        // A number too large for any type ends the parse with an out-of-range error instead.
        throw TemplateError(fileLabel, "", "malformed JSON: " + Reason(e.what()));
    }
}

nlohmann::json ReadJsonFile(const std::filesystem::path& path, const std::string& fileLabel) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw TemplateError(fileLabel, "", "cannot be read");
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return ParseJsonText(buffer.str(), fileLabel);
}

} // namespace platform
