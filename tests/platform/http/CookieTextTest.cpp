/*
 * Checks that cookie names, values and paths are encoded so that decoding returns the text
 * exactly, while the encoded form carries no separator, quote, line break or byte of 0x7F or
 * above; plain text passes through unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/http/CookieText.h"

using namespace platform::http;

TEST(CookieEncoding, NamesAndValuesRoundTripAndCannotInjectAttributes) {
    for (const std::string text : {"Col", "ColBrix Min", "Col a;b=c,d\"e", "ColTemp °C", "Col\r\nSet-Cookie: x=1",
                                   "Col%41", "*", "0"}) {
        const std::string name = EncodeCookieName(text);
        const std::string value = EncodeCookieValue(text);
        EXPECT_EQ(DecodeCookieText(name), text);
        EXPECT_EQ(DecodeCookieText(value), text);
        for (const char c : name + value) {
            EXPECT_FALSE(c == ';' || c == ',' || c == ' ' || c == '"' || c == '\r' || c == '\n' ||
                         static_cast<unsigned char>(c) >= 0x7F)
                << "unsafe character in " << name << " / " << value;
        }
        // An '=' in a name would end the name early, so only names are checked for it.
        EXPECT_EQ(name.find('='), std::string::npos) << name;
    }
    EXPECT_EQ(EncodeCookieValue("*"), "*");
    EXPECT_EQ(EncodeCookieName("ColBrix"), "ColBrix");
}

TEST(CookieEncoding, APathKeepsItsSlashesButCannotEndTheAttribute) {
    EXPECT_EQ(EncodeCookiePath("/a/b"), "/a/b");
    // The semicolon would end the Path attribute, so it is escaped while the slashes stay.
    EXPECT_EQ(EncodeCookiePath("/a;b"), "/a%3Bb");
}
