#pragma once

#include "app/media/RichTextItems.h"

#include <string>
#include <string_view>
#include <vector>

namespace guide {

struct ProjectData;

// What ParseHTML lays out for a text that uses tags: the cut at its tags (CutRichText; the tags
// are FindRichTextTags(text), given apart so that another engine's can be compared), with the pieces of
// broken tags taken out of the text blocks (a block left with nothing else is dropped) and long blocks split
// (SplitTextBlock). Faulty pieces are logged with the row id.
std::vector<RichTextItem> DescriptionItems(std::string_view text, const std::vector<RichTextTag>& tags,
                                           const ProjectData* project, int rowId);

// The parts a text without tags is shown in: the text without pieces of broken tags, split
// like a long block.
std::vector<std::string> PlainDescriptionParts(std::string_view text, int rowId);

} // namespace guide
