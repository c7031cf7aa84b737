/*
 * Checks form escaping in both directions, for single texts and for whole field lists, and that
 * broken escapes are refused.
 */
#include "platform/net/FormEncoding.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(FormEncodingTest, EscapesAndRoundTripsUtf8Text) {
    struct Case {
        std::string Text;
        std::string Escaped;
    };
    // The letter ő is two bytes in UTF-8, C5 91, and each is escaped by itself. A space becomes +,
    // so a real + must become %2B.
    for (const auto& c : std::vector<Case>{{"abc-_.*", "abc-_.*"},
                                           {"a b", "a+b"},
                                           {"POI,1|2", "POI%2C1%7C2"},
                                           {"ő&=+%", "%C5%91%26%3D%2B%25"},
                                           {"", ""}}) {
        EXPECT_EQ(FormEscape(c.Text), c.Escaped);
        EXPECT_EQ(FormUnescape(c.Escaped), c.Text);
    }
    auto fields = FormDecode(FormEncode({{"s", "a|b c"}, {"d", "dev=A"}, {"empty", ""}}));
    ASSERT_TRUE(fields);
    EXPECT_EQ(*fields, (FormFields{{"s", "a|b c"}, {"d", "dev=A"}, {"empty", ""}}));
}

TEST(FormEncodingTest, MalformedEscapesAreRefused) {
    for (const char* body : {"s=%", "s=%4", "s=%zz", "%G1=x"}) {
        EXPECT_FALSE(FormDecode(body)) << body;
    }
    // Empty parts around & are skipped; a name without = gets an empty value.
    EXPECT_EQ(FormDecode("a&&b=1&"), (FormFields{{"a", ""}, {"b", "1"}}));
}
