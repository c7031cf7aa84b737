#include "app/media/URLFixer.h"
#include "app/media/FileAddress.h"

#include "platform/sim/SimPlatform.h"

#include <gtest/gtest.h>

namespace {

TEST(URLFixerTest, MakesLocalFileAddresses) {
    platform::SimOptions options;
    options.AssetsDir = "/opt/guide/assets";
    // Has to exist before the first URLFixer call: the expected asset addresses start with its
    // AssetsDir.
    platform::SimPlatform sim(options);
    struct Case {
        std::string Path;
        bool Assets;
        std::string Expected;
    };
    for (const Case& c : {
             Case{"/data/12/Images/a.jpg", false, "file:///data/12/Images/a.jpg"},
             Case{"file:///data/12/Images/a.jpg", false, "file:///data/12/Images/a.jpg"},
             Case{"/data/12/http://server:8080/content/Images/x/y.png", false,
                  "file:///data/12/Images/x/y.png"},
             Case{"http://server/Images/b.png", false, "file://Images/b.png"},
             Case{"http://server/media/c.png", false, "file://http://server/media/c.png"},
             Case{"Projects/hr.jpg", true, "file:///opt/guide/assets/Projects/hr.jpg"},
             Case{"/Projects/hr.jpg", true, "file:///opt/guide/assets/Projects/hr.jpg"},
         }) {
        EXPECT_EQ(guide::URLFixer(c.Path, c.Assets), c.Expected) << c.Path;
    }
}

TEST(FileAddressTest, EscapesWhatWouldEndThePath) {
    EXPECT_EQ(guide::FileAddressForRequest("file:///a b/c#1?.png"), "file:///a%20b/c%231%3F.png");
    EXPECT_EQ(guide::FileAddressForRequest("file:///x/100%.png"), "file:///x/100%25.png");
    EXPECT_EQ(guide::FileAddressForRequest("file:///x/árvíztűrő.png"), "file:///x/árvíztűrő.png");
    EXPECT_EQ(guide::FileAddressForRequest("file:///assets/Projects\\hr.jpg"),
              "file:///assets/Projects/hr.jpg");
    EXPECT_EQ(guide::FileAddressForRequest("http://a b"), "http://a b");
}

} // namespace
