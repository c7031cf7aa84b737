/*
 * Reads an upload form and feeds its lines to a store's writer. A first pass picks the fields out
 * as views into the body and checks their escapes; a second decodes the lines character by
 * character and splits them at "|". Refusals before Begin leave the store untouched, and later
 * ones return without Commit, so the writer drops what it was given.
 */
#include "tools/server/StatForm.h"

#include "platform/core/Hex.h"
#include "platform/net/FormEncoding.h"

#include <algorithm>
#include <optional>

namespace guide::server {

namespace {

bool EscapesAreWellFormed(std::string_view raw) {
    // Goes on behind the whole escape, so %2541 is checked as %25 followed by the plain text 41.
    for (size_t i = raw.find('%'); i != std::string_view::npos; i = raw.find('%', i + 3)) {
        if (i + 2 >= raw.size() || platform::HexByteValue(raw[i + 1], raw[i + 2]) < 0) {
            return false;
        }
    }
    return true;
}

StatFormResult Refused(std::string text) {
    return {false, std::move(text)};
}

bool IsBatchId(std::string_view text) {
    return !text.empty() && text.size() <= MaxBatchIdLength &&
           std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_' || c == '.';
           });
}

} // namespace

StatFormResult StoreStatForm(std::string_view body, const std::string& user, const std::string& project,
                             StatStore& store, const std::function<void()>& beforeCommit) {
    std::optional<std::string_view> lines, device, batch;
    for (const auto& field : platform::FormSplit(body)) {
        auto name = platform::FormUnescape(field.Name);
        if (!name || !EscapesAreWellFormed(field.Value)) {
            return Refused("The form needs the fields s and d\n");
        }
        // The first field of a name counts; repeats are ignored.
        if (*name == "s" && !lines) {
            lines = field.Value;
        } else if (*name == "d" && !device) {
            device = field.Value;
        } else if (*name == "b" && !batch) {
            batch = field.Value;
        }
    }
    std::optional<std::string> deviceText = device ? platform::FormUnescape(*device) : std::nullopt;
    if (!lines || !deviceText || deviceText->empty()) {
        return Refused("The form needs the fields s and d\n");
    }

    std::optional<std::string> batchText = batch ? platform::FormUnescape(*batch) : std::nullopt;
    // A batch field that is sent but empty is refused too; only a missing one means "no batch id".
    if (batch && (!batchText || !IsBatchId(*batchText))) {
        return Refused("The batch id b is malformed\n");
    }

    auto writer = store.Begin({user, project, *deviceText, batchText.value_or("")});
    std::string line;
    int number = 1;
    // On failure `number` still names the bad line, for the refusal text.
    auto take = [&]() {
        auto parsed = StatStore::ParseLine(line);
        if (!parsed) {
            return false;
        }
        writer->Add(*parsed);
        line.clear();
        ++number;
        return true;
    };
    std::string_view raw = *lines;
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '+') {
            c = ' ';
        } else if (c == '%') {
            // Both digits exist, because EscapesAreWellFormed has passed this value.
            c = static_cast<char>(platform::HexByteValue(raw[i + 1], raw[i + 2]));
            i += 2;
        }
        // Tests the decoded character, so %7C separates lines just as a bare "|" does.
        if (c == '|') {
            if (!take()) {
                return Refused("Malformed statistics line " + std::to_string(number) + "\n");
            }
        } else {
            line += c;
        }
    }
    // The last line has no "|" after it. An empty "s" or a trailing "|" leaves an empty line here,
    // which is refused.
    if (!take()) {
        return Refused("Malformed statistics line " + std::to_string(number) + "\n");
    }
    writer->Commit(beforeCommit);
    return {true, {}};
}

} // namespace guide::server
