/*
 * Checks which addresses are accepted for opening and how they reach the desktop. SimBrowser keeps
 * accepted addresses in a list, so the choice can be tested without starting a program.
 * DesktopBrowser is given a small script as its opener, which writes down the arguments it
 * receives.
 */
#include "platform/core/SystemBrowser.h"
#include "platform/core/Log.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(SystemBrowserTest, OnlyWebAddressesAreOpened) {
    // The scheme alone is not enough: a host must follow it, and a blank or line break in the
    // address refuses it.
    struct Case {
        const char* Url;
        bool Opened;
    };
    for (const Case& c : {
             Case{"https://example.org/privacy", true},
             Case{"http://example.org", true},
             Case{"HTTPS://Example.org/a?b=1#c", true},
             Case{"https://", false},
             Case{"https:///etc/passwd", false},
             Case{"file:///etc/passwd", false},
             Case{"javascript:alert(1)", false},
             Case{"example.org", false},
             Case{"--help", false},
             Case{"", false},
             Case{"https://example.org/a b", false},
             Case{"https://example.org/\n--new-window", false},
             Case{" https://example.org", false},
         }) {
        SimBrowser browser;
        LogCapture log;
        EXPECT_EQ(browser.Open(c.Url), c.Opened) << c.Url;
        EXPECT_EQ(browser.Opened.size(), c.Opened ? 1u : 0u) << c.Url;
        EXPECT_EQ(log.Contains(LogLevel::Warning, "only http and https addresses are opened"), !c.Opened)
            << c.Url;
    }
}

// The opener receives the address as its only argument, exactly as given: nothing in it runs.
TEST(SystemBrowserTest, TheDesktopOpenerGetsTheAddressAsOneArgument) {
    testing_support::TempDir dir;
    const fs::path record = dir.Path() / "argv.txt";
    const fs::path opener = dir.Path() / "opener.sh";
    // The script writes the number of arguments and then each one followed by |, so a split
    // address would show. It fills a .part file and renames it, so the wait below cannot find a
    // half-written record.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" << record.string()
                          << ".part\"\nmv \"" << record.string() << ".part\" \"" << record.string() << "\"\n";
    fs::permissions(opener, fs::perms::owner_all);
    // This file would appear if a shell ran the commands inside the address. They use ${IFS} where
    // a command needs a blank, because an address with a real blank is refused before the opener
    // starts.
    const fs::path witness = dir.Path() / "ran";
    const std::string url = "https://example.org/p?a=1&b=$(touch${IFS}" + witness.string() +
                            ");`touch${IFS}" + witness.string() + "`|x'\"";

    DesktopBrowser browser(opener.string());
    ASSERT_TRUE(browser.Open(url));
    // The record may appear after Open has returned, so it is awaited for about five seconds.
    for (int i = 0; i < 500 && !fs::exists(record); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::stringstream seen;
    seen << std::ifstream(record).rdbuf();
    EXPECT_EQ(seen.str(), "1|" + url + "|");
    EXPECT_FALSE(fs::exists(witness));

    LogCapture log;
    DesktopBrowser missing((dir.Path() / "no-such-opener").string());
    EXPECT_FALSE(missing.Open("https://example.org"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "SystemBrowser: cannot start "));
}

} // namespace
} // namespace platform
