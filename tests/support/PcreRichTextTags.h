/*
 * Compiles RichTextTagPattern once with PCRE2 and lists its matches in a text from left to right,
 * without overlaps. The constructor prepares the compiled pattern and one match buffer, which each
 * Find call reuses, so an object must not run Find on two threads at once.
 */
#pragma once

// The rich-text tag pattern run by a second, independent engine (PCRE2, a backtracking engine
// with its own case folding and UTF-8 handling), for the comparison test and the benchmark.

#include "app/media/RichTextTag.h"

// Must come before pcre2.h, which uses it to map the plain function names to the 8-bit library.
// Offsets are therefore in bytes.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace guide::testing {

class PcreRichTextTags {
public:
    enum class Mode { Interpreted, Jit };

    explicit PcreRichTextTags(Mode mode = Mode::Interpreted) {
        std::unique_ptr<pcre2_compile_context, decltype(&pcre2_compile_context_free)> context(
            pcre2_compile_context_create(nullptr), pcre2_compile_context_free);
        // "." stops at a line feed only, whatever newline convention the library was built with.
        pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
        int error = 0;
        PCRE2_SIZE offset = 0;
        // With UTF on, case folding follows Unicode, so a long s matches an s. Invalid bytes in a
        // text are never matched, instead of making the whole call fail.
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(RichTextTagPattern), PCRE2_ZERO_TERMINATED,
                              PCRE2_CASELESS | PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &error, &offset,
                              context.get());
        if (!code_) {
            throw std::runtime_error("PCRE2 does not compile the tag pattern: error " +
                                     std::to_string(error));
        }
        // After this, pcre2_match uses the JIT code by itself, so Find is the same for both modes.
        if (mode == Mode::Jit && pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE) != 0) {
            throw std::runtime_error("PCRE2 JIT compilation failed");
        }
        // Sized from the pattern, so there is room for every group and a match never returns 0.
        data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
    }
    ~PcreRichTextTags() {
        pcre2_match_data_free(data_);
        pcre2_code_free(code_);
    }
    // A copy would free the same two pointers a second time.
    PcreRichTextTags(const PcreRichTextTags&) = delete;
    PcreRichTextTags& operator=(const PcreRichTextTags&) = delete;

    std::vector<RichTextTag> Find(std::string_view text) const {
        std::vector<RichTextTag> tags;
        const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
        for (PCRE2_SIZE at = 0; at <= text.size();) {
            // Passes the whole text with a start offset, not a substring, so the offsets count
            // from the start of the text.
            const int rc = pcre2_match(code_, subject, text.size(), at, 0, data_, nullptr);
            if (rc == PCRE2_ERROR_NOMATCH) {
                break;
            }
            if (rc < 0) {
                throw std::runtime_error("PCRE2 match error " + std::to_string(rc));
            }
            const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_);
            // rc is one more than the highest group that was set: with rc 3, group 3 took no part.
            // Such a group gives an empty string, just like one that matched nothing.
            const auto group = [&](int i) {
                if (i >= rc || ovector[2 * i] == PCRE2_UNSET) {
                    return std::string();
                }
                return std::string(text.substr(ovector[2 * i], ovector[2 * i + 1] - ovector[2 * i]));
            };
            tags.push_back({ovector[0], ovector[1] - ovector[0], group(2), group(3)});
            // A match over bytes 5 to 9 is stored as position 5, length 4, and the search resumes
            // at 9. The pattern must consume at least one byte for the loop to advance.
            at = ovector[1];
        }
        return tags;
    }

private:
    pcre2_code* code_ = nullptr;
    pcre2_match_data* data_ = nullptr;
};

} // namespace guide::testing
