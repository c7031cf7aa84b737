/*
 * Covers the reading of an update list from JSON, its way back to text, and the size shown for it.
 * FromJson keeps three outcomes apart: a filled result, no result for a plain "null", and a
 * Failure for text that is malformed or has members of the wrong type.
 */
#include "app/net/VersionUpdateResult.h"

#include "platform/core/Failure.h"

#include <gtest/gtest.h>

using guide::VersionUpdateResult;

TEST(VersionUpdateResultTest, ReadsTheKnownMembersAndIgnoresOthers) {
    // "NewVersion" differs from "newVersion" only in case and counts as unknown, so 7 stands and
    // not 99.
    auto result = VersionUpdateResult::FromJson(
        R"({"newVersion":7,"fileList":["/f/1.zip","/f/2.zip"],"fileSizes":[100,250.5],"totalSize":350.5,)"
        R"("fileCount":2,"NewVersion":99,"extra":{"x":[1]}})");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->newVersion, 7);
    EXPECT_EQ(result->fileList, (std::vector<std::string>{"/f/1.zip", "/f/2.zip"}));
    EXPECT_EQ(result->fileSizes, (std::vector<double>{100, 250.5}));
    EXPECT_EQ(result->totalSize, 350.5);
    EXPECT_EQ(result->fileCount, 2);
    EXPECT_EQ(result->ToString(), "[VersionUpdateResult: newVersion=7, fileList=[/f/1.zip,/f/2.zip], "
                                  "fileSizes=[100,250.5], totalSize=350.5, fileCount=2]");

    // Members that are left out are no error and keep zero or an empty list.
    auto sparse = VersionUpdateResult::FromJson(R"({"fileCount":1})");
    ASSERT_TRUE(sparse);
    EXPECT_EQ(sparse->newVersion, 0);
    EXPECT_TRUE(sparse->fileList.empty());
    EXPECT_FALSE(VersionUpdateResult::FromJson("null"));
    auto again = VersionUpdateResult::FromJson(result->ToJson());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->ToString(), result->ToString());
}

TEST(VersionUpdateResultTest, MalformedListsFail) {
    // Numbers are not converted to fit: 7.5 is not a whole number and 4294967296 is 2 to the power
    // of 32, too large for 32 bits. A null member fails, although a null document does not.
    for (const char* text : {"", "{", "[1,2]", "\"text\"", R"({"newVersion":"7"})", R"({"newVersion":7.5})",
                             R"({"newVersion":4294967296})", R"({"fileList":"/a.zip"})",
                             R"({"fileList":[1]})", R"({"fileSizes":["1"]})", R"({"totalSize":null})"}) {
        EXPECT_THROW(VersionUpdateResult::FromJson(text), platform::Failure) << text;
    }
}

TEST(VersionUpdateResultTest, SizeTextIsMegabytesRoundedUp) {
    struct Case {
        double Bytes;
        const char* Text;
    };
    // One megabyte is 1024 × 1024 = 1048576 bytes, and a single byte more already gives "2".
    // 100000 bytes are about 0.1 and give "1", while zero and negative sizes give "~1".
    for (const auto& c : std::vector<Case>{{100000, "1"},
                                           {0, "~1"},
                                           {-5, "~1"},
                                           {1.5 * 1024 * 1024, "2"},
                                           {1024 * 1024, "1"},
                                           {1024 * 1024 + 1, "2"},
                                           {300 * 1024, "1"},
                                           {100.0 * 1024 * 1024, "100"}}) {
        EXPECT_EQ(guide::UpdateSizeText(c.Bytes), c.Text) << c.Bytes;
    }
}
