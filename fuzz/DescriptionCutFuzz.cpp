// The POI description cut on arbitrary text: tags are well placed, every picture it keeps is a
// file below the project folder (or the packaged rule), and splitting long blocks drops nothing
// but the line breaks and spaces it cuts at.

#include "app/media/DescriptionItems.h"
#include "app/media/ProjectPicturePath.h"
#include "app/media/TextBlockSplit.h"
#include "app/settings/AppSettings.h"
#include "platform/core/Log.h"
#include "platform/sim/SimPlatform.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

std::unique_ptr<platform::SimPlatform> sim;
guide::ProjectData project;

std::string Squeezed(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\n') {
            out += c;
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetConsoleEnabled(false);
    sim = std::make_unique<platform::SimPlatform>();
    project.Id = 7;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto tags = guide::FindRichTextTags(text);
    size_t end = 0;
    for (const auto& tag : tags) {
        const std::string_view match = text.substr(tag.Position, tag.Length);
        if (tag.Position < end || tag.Position + tag.Length > size || !match.starts_with('<') ||
            !match.ends_with('>') || match.find('\n') != std::string_view::npos) {
            __builtin_trap();
        }
        end = tag.Position + tag.Length;
    }
    for (const auto& item : guide::DescriptionItems(text, tags, &project, 1)) {
        if (item.Type == guide::RichTextItem::Kind::Picture && !item.IsRule() &&
            !guide::IsInProjectFolder(item.Value, project)) {
            __builtin_trap(); // a picture that would read outside the project folder
        }
    }
    std::string joined;
    for (const auto& part : guide::SplitTextBlock(text, 64)) {
        joined += part;
    }
    if (Squeezed(joined) != Squeezed(text)) {
        __builtin_trap(); // the split lost or changed text
    }
    return 0;
}
