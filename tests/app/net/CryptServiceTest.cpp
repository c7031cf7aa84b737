/*
 * Pins down the cipher that turns a text into shifted character codes, written as decimal numbers
 * with dots between them and wrapped in Base64. EncryptToNum and DecryptFromNum handle the wrapped
 * form, in which bad input gives a logged error and an empty text, while Encrypt and Decrypt apply
 * the bare shift to 16-bit units.
 */
#include "app/net/CryptService.h"

#include "platform/core/Hash.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

using guide::CryptService;

TEST(CryptServiceTest, ShiftsRunDownFromSecretMinusOneAndStartOver) {
    // Eleven "A"s (65) with the shared secret 11 carry the shifts 10, 9, ..., 1, 11.
    std::string expected = "75.74.73.72.71.70.69.68.67.66.76";
    EXPECT_EQ(CryptService::EncryptToNum(11, "AAAAAAAAAAA"), platform::Base64Encode(expected));
    EXPECT_EQ(CryptService::DecryptFromNum(11, platform::Base64Encode(expected)), "AAAAAAAAAAA");
    // Secret 3 gives the shifts 2, 1, 3, 2: 67 - 2, 66 - 1, 68 - 3 and 67 - 2 are all 65.
    EXPECT_EQ(CryptService::DecryptFromNum(3, platform::Base64Encode("67.66.68.67")), "AAAA");
}

TEST(CryptServiceTest, UpdateListsRoundTripThroughTheSharedSecret) {
    for (std::string text :
         {std::string("[]"), std::string(" [] "), std::string(""),
          std::string(R"({"newVersion":7,"fileList":["/files/a b.zip"],"totalSize":1.5})"),
          std::string("Árvíztűrő tükörfúrógép ß €"), std::string("emoji \xF0\x9F\x8F\x9B")}) {
        auto encoded = CryptService::EncryptToNum(CryptService::UpdateListSecret, text);
        platform::LogCapture log;
        EXPECT_EQ(CryptService::DecryptFromNum(CryptService::UpdateListSecret, encoded), text);
        // An empty result also stands for failure, and decoding an empty input logs an error, so
        // silence is asked only of the other texts.
        if (!text.empty()) {
            EXPECT_FALSE(log.Contains("CryptService"));
        }
    }
}

TEST(CryptServiceTest, BadInputLogsAndGivesEmptyText) {
    struct Case {
        const char* Name;
        std::string Input;
    };
    // The first shift for secret 11 is 10, so "5" would become -5, and "70000" would become 69990,
    // above 65535.
    for (const auto& c : std::vector<Case>{
             {"not Base64", "%%%not base64%%%"},
             {"a piece that is not a number", platform::Base64Encode("75.x.73")},
             {"an empty piece", platform::Base64Encode("75..73")},
             {"a code below zero", platform::Base64Encode("5")},
             {"a code above 16 bits", platform::Base64Encode("70000")},
             {"beyond 32 bits", platform::Base64Encode("99999999999")},
             {"non-ASCII bytes", platform::Base64Encode("7\xC3\xA9")},
             {"nothing at all", ""},
         }) {
        platform::LogCapture log;
        EXPECT_EQ(CryptService::DecryptFromNum(11, c.Input), "") << c.Name;
        EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "CryptService.DecryptFromNum: ")) << c.Name;
    }
}

TEST(CryptServiceTest, DirectShiftWrapsAtSixteenBits) {
    // The zero unit is data like the others and must not end the text. The shifts are 10, 9, 8 and
    // 7.
    std::u16string text = {u'a', 0xFFFF, 0x0000, u'z'};
    auto encrypted = CryptService::Encrypt(11, text);
    EXPECT_EQ(encrypted[0], u'a' + 10);
    EXPECT_EQ(encrypted[1], static_cast<char16_t>(8)); // 0xFFFF + 9 wraps
    EXPECT_EQ(CryptService::Decrypt(11, encrypted), text);
}
