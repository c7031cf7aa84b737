/*
 * Prepares description texts for display: pieces of broken tags are taken out and logged, then
 * long blocks are split. DescriptionItems does this to the text blocks among the cut items and
 * passes other kinds on unchanged, in their order; PlainDescriptionParts treats the whole text as
 * one block.
 */
#include "app/media/DescriptionItems.h"

#include "app/media/TagRemnants.h"
#include "app/media/TextBlockSplit.h"
#include "platform/core/Log.h"

namespace guide {

namespace {

// The text without broken tag pieces, and whether it had any (logged).
std::pair<std::string, bool> WithoutRemnants(std::string_view text, int rowId) {
    std::vector<std::string> removed;
    std::string kept = LeaveOutTagRemnants(text, removed);
    if (removed.empty()) {
        return {std::move(kept), false};
    }
    std::string list;
    for (const auto& piece : removed) {
        list += (list.empty() ? "\"" : ", \"") + piece + "\"";
    }
    platform::Log::Warning("ParseHTML.run: the broken tag pieces " + list + " were left out" +
                           RowIdNote(rowId));
    return {std::move(kept), true};
}

} // namespace

std::vector<RichTextItem> DescriptionItems(std::string_view text, const std::vector<RichTextTag>& tags,
                                           const ProjectData* project, int rowId) {
    std::vector<RichTextItem> items;
    for (const RichTextItem& item : CutRichText(text, tags, project, rowId)) {
        if (item.Type != RichTextItem::Kind::Text) {
            items.push_back(item);
            continue;
        }
        auto [kept, mended] = WithoutRemnants(item.Value, rowId);
        // Only a block that lost a piece is trimmed, since the removal can leave bare white space
        // behind; an untouched block keeps its white space as written.
        if (mended) {
            kept = std::string(TrimWhiteSpace(kept));
            if (kept.empty()) {
                continue;
            }
        }
        for (std::string& part : SplitTextBlock(kept)) {
            items.push_back({RichTextItem::Kind::Text, std::move(part)});
        }
    }
    return items;
}

// Unlike DescriptionItems, this does not trim a mended text.
std::vector<std::string> PlainDescriptionParts(std::string_view text, int rowId) {
    return SplitTextBlock(WithoutRemnants(text, rowId).first);
}

} // namespace guide
