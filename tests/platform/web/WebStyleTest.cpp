#include "platform/web/WebStyle.h"

#include <gtest/gtest.h>

using platform::WebStyle;

// Every control without a style of its own shares one default: a write through one of them
// must not restyle all the others.
TEST(WebStyle, TheSharedDefaultCannotBeChangedThroughOneControl) {
    const auto one = WebStyle::Default();
    const auto other = WebStyle::Default();
    EXPECT_EQ(one, other);
    one->NormalValues()["color"] = "red";
    one->HoverValues()["color"] = "red";
    EXPECT_TRUE(other->NormalValues().empty());
    EXPECT_TRUE(other->HoverValues().empty());
    EXPECT_EQ(other->Name(), "_DefaultStyle");

    WebStyle own("Warning");
    own.NormalValues()["color"] = "red";
    EXPECT_EQ(own.NormalValues().at("color"), "red");
}
