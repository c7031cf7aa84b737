#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace guide {

// A text block without the pieces of picture, rule and heading tags that the cut did not take:
// tags broken over lines, without their attribute, unclosed, in capitals, with a source that was
// refused, or closing tags ("</h1>"). Only markup goes, never the words around it: a piece is
// the tag's name and the attributes that follow it (name=value, the value quoted or not), up to
// and including its ">". A tag that is not closed ends after its last attribute; a quote that is
// not closed on its line ends the piece at the next ">" on that line, or else right after the
// quote. A line left blank by a piece goes with it. Tags of text markup (<b>, …) and all other
// characters stay. The pieces taken out are
// added to removed.
std::string LeaveOutTagRemnants(std::string_view text, std::vector<std::string>& removed);

} // namespace guide
