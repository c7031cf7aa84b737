/*
 * Checks which addresses may be loaded: http and https ones with a host, and file addresses whose
 * target lies inside one of the given folders. The test builds real files and a link, because the
 * decision depends on where a path leads and not only on how it is written. Percent decoding is
 * tested by itself, as is the codec that packs a text into one line and splits a command into verb
 * and argument.
 */
#include "platform/core/WebAddress.h"
#include "platform/core/LineCodec.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using platform::CheckWebAddress;

TEST(WebAddress, WebAddressesAndFilesOfTheAllowedFoldersOnly) {
    testing_support::TempDir dir;
    const auto pages = dir / "pages";
    std::filesystem::create_directories(pages / "sub");
    std::ofstream(pages / "a b.html") << "<p>";
    std::ofstream(dir / "secret.html") << "<p>";
    // The link's own path lies inside pages but its target does not, so comparing the path text
    // alone would let it through.
    std::filesystem::create_symlink(dir / "secret.html", pages / "link.html");
    const std::string root = "file://" + pages.string();

    // Dots count after decoding: /sub/../a%20b.html stays inside the folder, while
    // /%2e%2e/secret.html leads out of it just as /../secret.html does.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"http://example.org/a%20b", true},
        {"http://example.org/a b", false}, // blanks go as %20
        {"HTTPS://example.org", true},
        {"https://example.org:8080/x?y#z", true},
        {"http://", false},
        {"http:///path", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<p>", false},
        {"about:blank", false},
        {"ftp://example.org/file", false},
        {pages.string() + "/a b.html", false}, // a bare path
        {root + "/a%20b.html", true},
        {root + "/a b.html", true},
        {root + "/sub/../a%20b.html", true},
        {root + "/missing.html", true}, // allowed; the engine reports that it is missing
        {root + "/../secret.html", false},
        {root + "/%2e%2e/secret.html", false},
        {root + "/link.html", false}, // a link that points out of the folder
        {root + "%00/x", false},
        {"file://" + dir.Path().string() + "/secret.html", false},
        {"file:///etc/passwd", false},
        {"file://host/etc/passwd", false},
        {root, false}, // the folder itself is no page in it
    };
    for (const auto& [address, allowed] : cases) {
        const auto check = CheckWebAddress(address, {pages});
        EXPECT_EQ(check.Allowed, allowed) << address << ": " << check.Reason;
        // A reason is given exactly when the address is refused.
        EXPECT_EQ(check.Reason.empty(), allowed) << address;
    }
    EXPECT_TRUE(CheckWebAddress(root + "/a%20b.html", {pages.string() + "/"}).Allowed)
        << "a folder given with a slash";
    EXPECT_FALSE(CheckWebAddress(root + "/a%20b.html", {}).Allowed) << "no folder, no files";
    // File holds the decoded path, with a real blank in the name, and not the text of the address.
    EXPECT_EQ(CheckWebAddress(root + "/a%20b.html", {pages}).File, pages / "a b.html");
}

TEST(WebAddress, PercentDecoding) {
    // Only a % followed by two hex digits is decoded; %zz, %4 and a % at the end stay as they are.
    // %C5%91 gives two bytes, which together form one UTF-8 letter.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a%20b", "a b"}, {"%2F%2f", "//"}, {"100%", "100%"}, {"%zz%4", "%zz%4"}, {"%C5%91", "\xC5\x91"},
    };
    for (const auto& [text, decoded] : cases) {
        EXPECT_EQ(platform::PercentDecode(text), decoded) << text;
    }
}

TEST(LineCodec, AnyTextTravelsAsOneLine) {
    for (const std::string text :
         {"", "plain", "two\nlines", "back\\slash\\n", "cr\r\nlf", "end\\", "\\\\\n\n"}) {
        // The backslash has to be escaped as well as the line break, or a text that already holds
        // a backslash and an n would come back with a line break.
        const std::string line = platform::EscapeLine(text);
        EXPECT_EQ(line.find('\n'), std::string::npos) << text;
        EXPECT_EQ(platform::UnescapeLine(line), text);
    }
    const auto command = platform::LineCommand::Parse("message a b  c");
    EXPECT_EQ(command.Verb, "message");
    // Only the first blank separates the verb; the two blanks before c belong to the argument.
    EXPECT_EQ(command.Argument, "a b  c");
    EXPECT_EQ(platform::LineCommand::Parse("ready").Verb, "ready");
    EXPECT_EQ(platform::LineCommand::Parse("ready").Argument, "");
}

} // namespace
