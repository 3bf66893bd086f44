#include <gtest/gtest.h>

#include <filesystem>

#include "logview/LogIndex.h"
#include "platform/testing/MemoryByteSource.h"
#include "tests/TestSupport.h"

namespace {

struct Run {  // a run of the index as the tests compare it
    std::uint64_t firstByte, lineCount;
    bool operator==(const Run&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Run& r) { return out << "{" << r.firstByte << ", " << r.lineCount << "}"; }

std::vector<Run> Runs(const LogIndex& index) {
    std::vector<Run> runs;
    for (std::size_t k = 0; k < index.RunCount(); ++k) runs.push_back({index.RunAt(k).firstByte, index.RunAt(k).lineCount});
    return runs;
}

// The index of these bytes made in one pass from the start.
std::shared_ptr<const LogIndex> Fresh(const std::string& bytes) {
    platform::TextInputStream stream(std::make_unique<platform::testing::MemoryByteSource>(bytes));
    return LogIndex::Build(stream);
}

std::vector<std::string> Dates(const pgLog& page) {
    std::vector<std::string> dates;
    for (const auto& b : page.block) dates.push_back(b.logDate);
    return dates;
}


}  // namespace

// Pages that open one log as it is share one index; once they are gone it is freed and
// nothing holds the drive.
TEST(SharedLogIndex, PagesOfOneLogShareOneIndexFreedWithTheLastOfThem) {
    brixtest::TempRoot root;
    root.WriteLog("D,X\n1,a\n1,b\n2,c\n");
    std::weak_ptr<const LogIndex> shared;
    {
        brixtest::Viewer viewer;
        auto first = viewer.Open();
        auto second = viewer.Open();
        shared = first.page().block.Index();
        EXPECT_EQ(second.page().block.Index(), shared.lock());
        EXPECT_EQ(Dates(second.page()), (std::vector<std::string>{"1", "2"}));

        // Another log put in its place, even of the same length, is indexed anew.
        std::ofstream(root.Drive() / "new.csv", std::ios::binary) << "D,X\n3,a\n3,b\n4,c\n";
        std::filesystem::rename(root.Drive() / "new.csv", root.LogPath());
        auto third = viewer.Open();
        EXPECT_NE(third.page().block.Index(), shared.lock());
        EXPECT_EQ(Dates(third.page()), (std::vector<std::string>{"3", "4"}));
        EXPECT_EQ(Dates(first.page()), (std::vector<std::string>{"1", "2"})) << "a page keeps the log it opened";
    }
    EXPECT_TRUE(shared.expired());
    EXPECT_EQ(brixtest::OpenDescriptorsOf(root.LogPath()), 0);
}

// A log that has only grown is read on from its last line, and the index is the one a
// whole pass would make, whatever that last line was when it was first read.
TEST(SharedLogIndex, AGrownLogIsReadOnAndIndexedAsAWholePassWould) {
    struct Case {
        const char* name;
        std::string before, appended;
    };
    const Case cases[] = {
        {"whole lines", "D,X\n1,a\n", "1,b\n2,c\n"},
        {"a half-written line", "D,X\n1,a\n1,", "b\n2,c\n"},
        {"a half-written date", "D,X\n1,a\n2", "2,b\n2,c\n"},
        {"a CR whose LF came later", "D,X\n1,a\r", "\n1,b\r\n"},
        {"a quote that made the date empty", "D,X\n1,a\n2,b\n\"", "2\",c\n3,d\n"},
        {"the last run one line long", "D,X\n1,a\n2,b\n", "2,c\n1,d\n"},
        {"heading only", "D,X\n", "1,a\n"},
        {"empty", "", "D,X\n1,a\n"},
        {"a long run", "D,X\n" + std::string(3000 * 4, '\0'), "1,a\n"},
    };
    for (const auto& c : cases) {
        brixtest::TempRoot root;
        std::string before = c.before;
        if (c.name == std::string("a long run"))
            for (std::size_t i = 4; i < before.size(); i += 4) before.replace(i, 4, "0,x\n");
        root.WriteLog(before);
        brixtest::Viewer viewer;
        auto old = viewer.Open();
        const auto shorter = old.page().block.Index();
        root.AppendLog(c.appended);
        auto grown = viewer.Open();
        const auto& index = *grown.page().block.Index();
        EXPECT_EQ(Runs(index), Runs(*Fresh(before + c.appended))) << c.name;
        EXPECT_EQ(index.Length(), before.size() + c.appended.size()) << c.name;
        EXPECT_EQ(Runs(*old.page().block.Index()), Runs(*Fresh(before))) << c.name << ": the older page keeps its index";
        EXPECT_EQ(Dates(grown.page()).back(), grown.page().block.DateOf(index.RunCount() - 1)) << c.name;
    }
}

// A log whose last bytes differ from those indexed is not taken for the same log grown.
TEST(SharedLogIndex, ALogRewrittenLongerIsIndexedWhole) {
    brixtest::TempRoot root;
    root.WriteLog("D,X\n1,a\n1,b\n");
    brixtest::Viewer viewer;
    auto old = viewer.Open();
    const std::string rewritten = "D,X\n7,a\n8,b\n9,c\n";
    root.WriteLog(rewritten);
    auto page = viewer.Open();
    EXPECT_EQ(Runs(*page.page().block.Index()), Runs(*Fresh(rewritten)));
    EXPECT_EQ(Dates(page.page()), (std::vector<std::string>{"7", "8", "9"}));
}

// Only what was written since is read: a change before the last indexed bytes (which a
// logger never makes) goes unseen by the pass that reads on.
TEST(SharedLogIndex, OnlyTheBytesWrittenSinceAreRead) {
    brixtest::TempRoot root;
    std::string before = "D,X\n0,a\n";
    for (int i = 0; i < 20; ++i) before += "1,a\n";
    root.WriteLog(before);
    brixtest::Viewer viewer;
    auto old = viewer.Open();
    {
        std::fstream file(root.LogPath(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(4);
        file << '1';  // a whole pass would see one run
    }
    root.AppendLog("1,b\n");
    auto grown = viewer.Open();
    EXPECT_EQ(Runs(*grown.page().block.Index()), (std::vector<::Run>{{4, 1}, {8, 21}}));
}
