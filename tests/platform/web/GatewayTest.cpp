/*
 * Tests the web gateway, which answers the browser's HTTP requests and channel openings for a
 * running app. Most tests go through the viewer's test harness, while the host and origin tests
 * build a Gateway of their own with a list of host names that count as the device's. The tests
 * cover the client-file table with its validators, gzip choice and versioned caching, the start
 * page and the session it opens, the host and origin checks on every request and channel, the
 * "gone" reply to a channel for an unknown session, and download addresses that live only as long
 * as their file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/TestSupport.h"
#include "platform/testing/TestHarness.h"
#include "platform/web/Gateway.h"
#include "platform/web/WebFile.h"

namespace {

// Returns the first header whose name matches exactly, or an empty string when none does, so an
// expectation of "" holds both when the header is absent and when it is empty.
std::string HeaderOf(const platform::http::HttpResponse& response, const std::string& name) {
    for (const auto& [n, v] : response.headers)
        if (n == name) return v;
    return "";
}

}  // namespace

// A client file comes with an ETag, and a request that sends that ETag back gets 304 instead of
// the body; any path outside the client-file table or a live download answers 404, whether it
// climbs out of the folder, names a folder, a source file, a system file or a download without a
// token.
TEST(Gateway, ServesClientFilesFromTheTableWithValidators) {
    brixtest::TempRoot root;
    brixtest::Viewer viewer;
    const auto script = viewer.harness.Get("/_client/framework.js");
    ASSERT_EQ(script.status, 200);
    EXPECT_EQ(script.contentType, "text/javascript; charset=utf-8");
    EXPECT_GT(script.body->size(), 1000u);
    const std::string etag = HeaderOf(script, "ETag");
    ASSERT_FALSE(etag.empty());
    // The second map gives request headers, so the validator from the first answer is offered back
    // as if-none-match.
    EXPECT_EQ(viewer.harness.Get("/_client/framework.js", {}, {{"if-none-match", etag}}).status, 304);
    EXPECT_EQ(viewer.harness.Get("/_client/framework.css").contentType, "text/css; charset=utf-8");
    for (const char* path : {"/_client/../CMakeLists.txt", "/_client/", "/_client/app/main.cpp", "/etc/passwd",
                             "/index.html", "/_files/", "/_files/abc/userdata.csv"}) {
        EXPECT_EQ(viewer.harness.Get(path).status, 404) << path;
    }
}

// Compressed once at build time, sent compressed to a browser that takes gzip, and kept by
// the browser for a year at the versioned address the start page gives.
TEST(Gateway, ClientFilesGoCompressedAndVersionedAddressesAreKept) {
    brixtest::TempRoot root;
    brixtest::Viewer viewer;
    const auto& file = viewer.app.ClientFiles().at("framework.js");
    const auto plain = viewer.harness.Get("/_client/framework.js");
    ASSERT_FALSE(file.gzipBytes.empty());
    // The stored compressed form must be less than half the plain size, e.g. under 5,000 bytes for
    // a 10,000-byte script.
    EXPECT_LT(file.gzipBytes.size() * 2, file.bytes.size());
    struct Case {
        const char* acceptEncoding;
        bool gzip;
    };
    // The Accept-Encoding parsing these cases pin down is: token names in any case, a q below 1
    // still accepted, "*" standing for gzip, q=0 refusing gzip even next to "*", and no gzip for
    // "identity", an empty header or the "x-gzip" alias.
    for (const Case& c : {Case{"gzip, deflate, br", true}, Case{"GZIP", true}, Case{"br;q=1.0, gzip;q=0.5", true},
                          Case{"*", true}, Case{"gzip;q=0, *", false}, Case{"*;q=0", false}, Case{"identity", false},
                          Case{"", false}, Case{"x-gzip", false}}) {
        const auto got = viewer.harness.Get("/_client/framework.js", {}, {{"accept-encoding", c.acceptEncoding}});
        EXPECT_EQ(HeaderOf(got, "Content-Encoding"), c.gzip ? "gzip" : "") << c.acceptEncoding;
        EXPECT_EQ(*got.body, c.gzip ? file.gzipBytes : file.bytes) << c.acceptEncoding;
        EXPECT_EQ(HeaderOf(got, "Vary"), "Accept-Encoding");
        // Each form has its own validator, so a cache never answers one with the other.
        EXPECT_EQ(HeaderOf(got, "ETag") == HeaderOf(plain, "ETag"), !c.gzip) << c.acceptEncoding;
    }
    EXPECT_EQ(static_cast<unsigned char>(file.gzipBytes[0]), 0x1f);
    // Without a version the browser must revalidate each time, using the ETag above.
    EXPECT_EQ(HeaderOf(plain, "Cache-Control"), "no-cache");
    // Only the version of this build's file earns the year-long immutable caching; any other value
    // is answered as an unversioned request.
    const auto versioned = viewer.harness.Get("/_client/framework.js", {{"v", file.Version()}});
    EXPECT_EQ(HeaderOf(versioned, "Cache-Control"), "public, max-age=31536000, immutable");
    EXPECT_EQ(HeaderOf(viewer.harness.Get("/_client/framework.js", {{"v", "00000000"}}), "Cache-Control"), "no-cache")
        << "another build's version is not this file";
    // The start page links the versioned addresses, the product's icon among them.
    auto session = viewer.NewSession();
    const auto page = viewer.harness.Get("/");
    EXPECT_NE(page.body->find("/_client/icon.svg?v=" + viewer.app.ClientFiles().at("icon.svg").Version()),
              std::string::npos);
    EXPECT_EQ(viewer.harness.Get("/_client/icon.svg").contentType, "image/svg+xml");
}

// The launch text goes into the title with <, > and & written as entities, and the fixed no-script
// and off-line texts are on the page as given.
TEST(Gateway, StartPageCarriesTheTextsEscapedAndTheSession) {
    brixtest::TempRoot root;
    brixtest::Viewer viewer;
    viewer.app.LaunchMessage = "Launching <b>&";
    const auto page = viewer.harness.Get("/");
    ASSERT_EQ(page.status, 200);
    const std::string& html = *page.body;
    EXPECT_NE(html.find("<title>Launching &lt;b&gt;&amp;</title>"), std::string::npos);
    EXPECT_NE(html.find("<noscript><div class=\"fw-noscript\"><p><b>Javascript must be enabled to access this "
                        "page.</b></p><p>To turn Javascript on, please refer to your browser settings window.</p>"),
              std::string::npos);
    EXPECT_NE(html.find("data-disconnect=\"The application has gone off-line. Please try again later.\""),
              std::string::npos);
    // Fetching the start page opens exactly one session, and its identifier is written into the
    // page so the browser can name it when it opens its channel.
    EXPECT_EQ(viewer.app.SessionCount(), 1);
    const std::string id = viewer.app.SessionAtIndex(0)->Identifier();
    EXPECT_NE(html.find("data-session=\"" + id + "\""), std::string::npos);
}

// A channel is taken only on /_ws, with a host that matches in any letter case, and an Origin that
// is either absent or equal in scheme, host and port to the Host; a different port or the literal
// "null" is refused.
TEST(Gateway, ChannelsOnlyFromTheSameOrigin) {
    brixtest::TempRoot root;
    brixtest::Viewer viewer;
    // The gateway is given "dev" as one of the device's own host names, so the host check passes
    // and only the origin decides.
    platform::Gateway gateway(viewer.app, platform::HostNames({"dev"}));
    struct Case {
        std::string path, host, origin;
        bool accepted;
    };
    for (const auto& c : std::vector<Case>{{"/_ws", "dev:10001", "http://dev:10001", true},
                                           {"/_ws", "DEV:10001", "http://dev:10001", true},
                                           {"/_ws", "dev:10001", "", true},
                                           {"/_ws", "dev:10001", "http://evil.example", false},
                                           {"/_ws", "dev:10001", "http://dev:10002", false},
                                           {"/_ws", "dev:10001", "null", false},
                                           {"/other", "dev:10001", "http://dev:10001", false}}) {
        platform::http::HttpRequest request;
        request.path = c.path;
        request.headers["host"] = c.host;
        if (!c.origin.empty()) request.headers["origin"] = c.origin;
        EXPECT_EQ(gateway.AcceptsChannel(request), c.accepted) << c.origin << " -> " << c.host;
    }
}

// A page of another site whose name points at the device (DNS rebinding) gets nothing:
// no session, no page, no file, no channel.
TEST(Gateway, OnlyTheDevicesAddressesAndNamesAreAnswered) {
    // Every refused host gets status 421 on the start page, a client file and a download, and is
    // refused a channel, while an accepted host gets the normal answers.
    brixtest::TempRoot root;
    root.WriteLog("D,X\n1,a\n");
    brixtest::Viewer viewer;
    platform::Gateway gateway(viewer.app, platform::HostNames({"brix-01.plant.example"}));
    // A live download is opened so that its address is one of the paths tried for each host.
    auto file = platform::WebFile::Open(platform::FolderItem("/mnt/pen/userdata.csv"), true);
    // The buffer is zeroed and gethostname may fill only all but its last byte, so the name always
    // ends with a terminator.
    char own[256] = {};
    ::gethostname(own, sizeof own - 1);
    struct Case {
        std::string host;
        bool answered;
    };
    // Accepted are IP literals with or without a port, bracketed IPv6, localhost in any case, the
    // machine's own name, that name with .local, and the configured name in any case with a
    // trailing dot; refused are foreign names, names that only begin with an accepted one, a bad
    // port or bracket, and an empty host.
    for (const auto& c : std::vector<Case>{{"192.168.1.50", true},
                                           {"192.168.1.50:10001", true},
                                           {"[::1]:10001", true},
                                           {"[fe80::1]", true},
                                           {"localhost:10001", true},
                                           {"LOCALHOST", true},
                                           {std::string(own), true},
                                           {std::string(own) + ".local:443", true},
                                           {"brix-01.plant.example", true},
                                           {"Brix-01.Plant.Example.:10001", true},
                                           {"evil.example", false},
                                           {"evil.example:10001", false},
                                           {"192.168.1.50.evil.example", false},
                                           {"localhost.evil.example", false},
                                           {"[::1]x", false},
                                           {"localhost:port", false},
                                           {"", false}}) {
        // The count before the three requests lets the check below see whether this host's start
        // page opened a session.
        const auto sessions = viewer.app.SessionCount();
        for (const std::string& path : std::vector<std::string>{"/", "/_client/framework.js", file->URL()}) {
            platform::http::HttpRequest request;
            request.method = "GET";
            request.path = path;
            request.headers["host"] = c.host;
            // The Origin always equals the Host, so the channel check below turns on the host
            // alone.
            request.headers["origin"] = "http://" + c.host;
            const auto response = gateway.Handle(request);
            EXPECT_EQ(response.status == 421, !c.answered) << c.host << " " << path;
            if (!c.answered) {
                // The refusal page names the --hostname= option.
                EXPECT_NE(response.body->find("--hostname="), std::string::npos);
            }
            request.path = "/_ws";
            EXPECT_EQ(gateway.AcceptsChannel(request), c.answered) << c.host;
        }
        // An accepted host opens exactly one session, from its start page; a refused host opens
        // none.
        EXPECT_EQ(viewer.app.SessionCount(), sessions + (c.answered ? 1 : 0)) << c.host;
    }
}

// A channel naming a well-formed but unknown session gets a single "gone" message and is closed,
// so the page starts afresh.
TEST(Gateway, AChannelForAnUnknownSessionIsToldToStartAfresh) {
    brixtest::TempRoot root;
    brixtest::Viewer viewer;
    platform::Gateway gateway(viewer.app);
    platform::http::HttpRequest request;
    request.path = "/_ws";
    request.query["s"] = "0123456789abcdef0123456789abcdef";
    auto channel = std::make_shared<platform::testing::RecordingChannel>();
    gateway.OpenChannel(request, channel);
    EXPECT_EQ(channel->Messages(), std::vector<std::string>{R"({"t":"gone"})"});
    EXPECT_TRUE(channel->Closed());
}

// A download is a copy of the file taken when it is opened, sent as an attachment at an address
// with a 32-character token, and answered 404 once the file object is gone.
TEST(Gateway, DownloadsAreAttachmentsAtUnguessableAddressesWhileTheFileLives) {
    brixtest::TempRoot root;
    root.WriteLog("D,X\n1,a\n");
    brixtest::Viewer viewer;
    auto file = platform::WebFile::Open(platform::FolderItem("/mnt/pen/userdata.csv"), true);
    file->SetForceDownload(true);
    root.AppendLog("2,b\n");  // the copy is the file as it was
    // "/_files/" is 8 characters and "/userdata.csv" 13, so the address is 8 + 32 + 13 = 53
    // characters long.
    ASSERT_EQ(file->URL().size(), std::string("/_files/").size() + 32 + std::string("/userdata.csv").size());
    const auto response = viewer.harness.Get(file->URL());
    ASSERT_EQ(response.status, 200);
    EXPECT_EQ(platform::testing::TestHarness::BodyOf(response), "D,X\n1,a\n");
    EXPECT_EQ(HeaderOf(response, "Content-Disposition"), "attachment; filename=\"userdata.csv\"");
    const std::string url = file->URL();
    // Releasing the last reference ends the download, so the same address then answers 404.
    file.reset();
    EXPECT_EQ(viewer.harness.Get(url).status, 404);
}
