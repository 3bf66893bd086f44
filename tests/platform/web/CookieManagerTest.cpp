#include <gtest/gtest.h>

#include <algorithm>

#include "tests/TestSupport.h"
#include "platform/web/WebCookieManager.h"

using platform::WebCookieManager;

namespace {
std::vector<std::string> SetCookieHeaders(const platform::http::HttpResponse& response) {
    std::vector<std::string> found;
    for (const auto& [name, value] : response.headers)
        if (name == "Set-Cookie") found.push_back(value);
    return found;
}
}  // namespace

TEST(CookieManager, ReadsTheOpeningRequestThenWhatWasSetAndDeliversAHeaderOnce) {
    brixtest::TempRoot root;
    brixtest::Viewer viewer;
    auto session = viewer.NewSession("ColBrix%20Min=0; other=x; ColBrix%20Min=*; quoted=\"q\"");
    auto& cookies = session->Cookies();
    EXPECT_EQ(cookies.Value("ColBrix Min"), "0") << "the first of two same-named cookies wins";
    EXPECT_EQ(cookies.Value("other"), "x");
    EXPECT_EQ(cookies.Value("quoted"), "q");
    EXPECT_EQ(cookies.Value("missing"), "");

    viewer.harness.Within(*session, [&] {
        cookies.Set("ColBrix Min", "*", platform::Date(1800000000.0), "", "", false, true);
    });
    EXPECT_EQ(cookies.Value("ColBrix Min"), "*");

    // Without a channel the order waits; the browser, once attached, is told to fetch a
    // one-time address that carries the headers: ours first, then the column boxes' of the
    // page's opening, all in one request.
    const auto url = std::string("/_cookie?s=") + session->Identifier() + "&t=";
    auto channel = viewer.harness.Connect(*session);
    const auto fetches = brixtest::Commands(channel->Messages(), "cookie");
    ASSERT_EQ(fetches.size(), 1u);
    ASSERT_EQ(fetches[0][0].rfind(url, 0), 0u);
    const std::string token = fetches[0][0].substr(url.size());
    const auto response = viewer.harness.Get("/_cookie", {{"s", session->Identifier()}, {"t", token}});
    ASSERT_GT(SetCookieHeaders(response).size(), 1u);
    EXPECT_EQ(SetCookieHeaders(response)[0],
              "ColBrix%20Min=*; Expires=Fri, 15 Jan 2027 08:00:00 GMT; Path=/; HttpOnly; SameSite=Lax");
    const auto again = viewer.harness.Get("/_cookie", {{"s", session->Identifier()}, {"t", token}});
    EXPECT_TRUE(SetCookieHeaders(again).empty());

    // Once the address has gone to the browser, a later cookie has an address of its own.
    viewer.harness.Within(*session, [&] {
        cookies.Set("a", "1", platform::Date(1800000000.0), "", "", false, false);
        cookies.Set("b", "2", platform::Date(1800000000.0), "", "", false, false);
        session->Flush();
    });
    const auto later = brixtest::Commands(channel->Messages(), "cookie");
    ASSERT_EQ(later.size(), 2u);
    EXPECT_NE(later[1][0], fetches[0][0]);
    const auto both = viewer.harness.Get("/_cookie", {{"s", session->Identifier()}, {"t", later[1][0].substr(url.size())}});
    ASSERT_EQ(SetCookieHeaders(both).size(), 2u);
    EXPECT_EQ(SetCookieHeaders(both)[0].rfind("a=1;", 0), 0u);
    EXPECT_EQ(SetCookieHeaders(both)[1].rfind("b=2;", 0), 0u);
}

// A browser keeps a cookie of at most about 4 KiB; a bigger one it refuses or, kept, would
// make every later request of its too large for the server.
TEST(CookieManager, ACookieTooBigForABrowserIsNotSet) {
    brixtest::TempRoot root;
    brixtest::Viewer viewer;
    auto session = viewer.NewSession();
    auto& cookies = session->Cookies();
    // "name=value" of 4,096 bytes, the most a browser keeps, and one byte more.
    const std::string fits(4094, 'n'), over(4095, 'n');
    viewer.harness.Within(*session, [&] {
        cookies.Set(fits, "*", platform::Date(1800000000.0), "", "", false, false);
        cookies.Set(over, "*", platform::Date(1800000000.0), "", "", false, false);
    });
    EXPECT_EQ(cookies.Value(fits), "*");
    EXPECT_EQ(cookies.Value(over), "");
    // Every header the page's fetches bring: the one that fits is there, the other nowhere.
    const auto channel = viewer.harness.Connect(*session);
    std::vector<std::string> headers;
    for (const auto& fetch : brixtest::Commands(channel->Messages(), "cookie")) {
        const auto answer = viewer.harness.Get(
            "/_cookie", {{"s", session->Identifier()}, {"t", fetch.at(0).substr(fetch.at(0).rfind('=') + 1)}});
        for (auto& header : SetCookieHeaders(answer)) headers.push_back(std::move(header));
    }
    EXPECT_EQ(std::count_if(headers.begin(), headers.end(), [&](const std::string& h) { return h.rfind(fits + "=*;", 0) == 0; }), 1);
    for (const auto& header : headers) EXPECT_NE(header.rfind(over + "=", 0), 0u) << "the refused cookie was sent";
}

// A browser that sets a cookie again and again and never fetches them holds one header per
// cookie name: the newest. Addresses sent before it give nothing, so no fetch, however late,
// can set an older value over a newer one.
TEST(CookieManager, UnfetchedBatchesKeepOnlyTheNewestValueOfEachCookie) {
    brixtest::TempRoot root;
    brixtest::Viewer viewer;
    auto session = viewer.NewSession();
    auto& cookies = session->Cookies();
    const auto channel = viewer.harness.Connect(*session);
    channel->TakeMessages();
    for (int i = 0; i < 1000; ++i) {
        viewer.harness.Within(*session, [&] {
            cookies.Set("ColA", i % 2 ? "0" : "*", platform::Date(1800000000.0), "", "", false, false);
            if (i == 999) cookies.Set("ColB", "0", platform::Date(1800000000.0), "", "", false, false);
            session->Flush();
        });
    }
    const auto fetches = brixtest::Commands(channel->TakeMessages(), "cookie");
    ASSERT_EQ(fetches.size(), 1000u);
    std::vector<std::string> delivered;
    for (const auto& fetch : fetches) {
        const std::string token = fetch[0].substr(fetch[0].rfind('=') + 1);
        for (auto& header : SetCookieHeaders(viewer.harness.Get("/_cookie", {{"s", session->Identifier()}, {"t", token}})))
            delivered.push_back(header.substr(0, header.find(';')));
    }
    EXPECT_EQ(delivered, (std::vector<std::string>{"ColA=0", "ColB=0"}));
}
