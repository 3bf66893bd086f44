#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/TestSupport.h"
#include "platform/http/HttpTypes.h"
#include "platform/web/WebFile.h"

namespace {

// Everything a browser's download gets, and whether it got all that Content-Length promised.
struct Download {
    int status = 200;
    std::string bytes;
    bool complete = false;
};

Download Fetch(brixtest::Viewer& viewer, const std::string& url) {
    const auto response = viewer.harness.Get(url);
    Download got{response.status, platform::testing::TestHarness::BodyOf(response), false};
    got.complete = response.stream && got.bytes.size() == response.stream->Size();
    return got;
}


}  // namespace

// The download is the log as it was published, read from the file that its page holds
// open; once nothing holds it, from the same file found again by name, or not at all.
TEST(WebFile, ADownloadGivesTheBytesOfItsPublishingOrBreaksOff) {
    const std::string published = "D,X\n1,a\n1,b\n";
    const Download whole{200, published, true}, broken{200, "", false}, gone{404, "Not found\n", false};
    struct Case {
        const char* name;
        void (*change)(const brixtest::TempRoot&);
        Download whileHeld, afterwards;
    };
    const Case cases[] = {
        {"unchanged", [](const brixtest::TempRoot&) {}, whole, whole},
        {"lines appended", [](const brixtest::TempRoot& r) { r.AppendLog("2,c\n"); }, whole, whole},
        {"replaced by a new file",
         [](const brixtest::TempRoot& r) {
             std::ofstream(r.Drive() / "new.csv", std::ios::binary) << "D,Y\n9,z\n9,z\n9,z\n";
             std::filesystem::rename(r.Drive() / "new.csv", r.LogPath());
         },
         whole, gone},
        {"removed", [](const brixtest::TempRoot& r) { std::filesystem::remove(r.LogPath()); }, whole, gone},
        // Cut, or rewritten in place shorter: not one byte goes as if it were the log.
        {"truncated", [](const brixtest::TempRoot& r) { std::filesystem::resize_file(r.LogPath(), 5); }, broken, gone},
        {"rewritten shorter in place", [](const brixtest::TempRoot& r) { r.WriteLog("Q,R\n"); }, broken, gone},
    };
    for (const auto& c : cases) {
        brixtest::TempRoot root;
        root.WriteLog(published);
        brixtest::Viewer viewer;
        const platform::FolderItem item("/mnt/pen/userdata.csv");
        auto held = platform::FileByteSource::OpenIn(item.Parent(), item.Name());
        ASSERT_TRUE(held);
        const auto file = platform::WebFile::Open(item, held, held->Size());
        c.change(root);
        const Download got = Fetch(viewer, file->URL());
        EXPECT_EQ(got.status, c.whileHeld.status) << c.name;
        EXPECT_EQ(got.bytes, c.whileHeld.bytes) << c.name;
        EXPECT_EQ(got.complete, c.whileHeld.complete) << c.name;

        held.reset();
        EXPECT_EQ(brixtest::OpenDescriptorsOf(root.LogPath()), 0) << c.name << ": nothing is kept open on the drive";
        const Download later = Fetch(viewer, file->URL());
        EXPECT_EQ(later.status, c.afterwards.status) << c.name;
        EXPECT_EQ(later.bytes, c.afterwards.bytes) << c.name;
        EXPECT_EQ(brixtest::OpenDescriptorsOf(root.LogPath()), 0) << c.name << ": nor after a download";
    }
}

TEST(WebFile, AFileNotFixedAtPublishingIsReadAsItIsAtEachRequest) {
    brixtest::TempRoot root;
    root.WriteLog("D,X\n");
    brixtest::Viewer viewer;
    const auto file = platform::WebFile::Open(platform::FolderItem("/mnt/pen/userdata.csv"), false);
    root.AppendLog("1,a\n");
    EXPECT_EQ(Fetch(viewer, file->URL()).bytes, "D,X\n1,a\n");
}
