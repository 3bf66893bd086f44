#include <gtest/gtest.h>

#include <filesystem>

#include "tests/TestSupport.h"

namespace {

// The rows window of the table in the last message that carried one.
nlohmann::json LastWindow(const brixtest::Viewer::Browser& b) {
    const std::string id = b.page().lbData->ControlID();
    nlohmann::json window;
    for (const auto& m : brixtest::Parse(b.channel->Messages()))
        for (const auto& c : m.value("controls", nlohmann::json::array()))
            if (c.value("id", "") == id && c.contains("rows")) window = c["rows"];
    return window;
}

}  // namespace

// A date's rows are read from the log only when they are sent, by seeking into its run:
// every window, wherever it lies, holds exactly the rows of those lines.
TEST(DateRows, EveryWindowOfAHugeDateHoldsExactlyItsLinesAndTheStreamKeepsNoBuffer) {
    constexpr int kLines = 5000;
    const char* terminators[] = {"\n", "\r\n", "\r"};
    std::string log = "Date,N,Q,X\n";
    for (int i = 0; i < kLines; ++i)
        log += "A," + std::to_string(i) + ",\"q" + std::to_string(i) + "\",x" + terminators[i % 3];
    log += "B,end\n";
    brixtest::TempRoot root;
    root.WriteLog(log);
    brixtest::Viewer viewer;
    auto browser = viewer.Open();
    pgLog& page = browser.page();
    EXPECT_LT(page.logStream->BufferedCapacity(), 1024u) << "an idle page holds its stream's place, not a buffer";
    viewer.Select(browser, 0);
    ASSERT_EQ(page.lbData->RowCount(), kLines);

    for (const int first : {0, 1023, 1024, 1025, 2500, 4999, 1, 3333}) {
        viewer.harness.Raise(*browser.session, "lbData", "Rows", std::to_string(first));
        const auto window = LastWindow(browser);
        ASSERT_EQ(window["first"], first);
        ASSERT_EQ(window["count"], kLines);
        const auto& cells = window["cells"];
        ASSERT_FALSE(cells.empty());
        for (std::size_t k = 0; k < cells.size(); ++k) {
            const std::string n = std::to_string(first + static_cast<int>(k));
            ASSERT_EQ(cells[k], (nlohmann::json{n, "q" + n, "x"})) << "row " << n;
        }
        EXPECT_LT(page.logStream->BufferedCapacity(), 1024u);
    }
    EXPECT_EQ(page.lbData->Cell(4321, 1), "q4321");

    // The file lost its end since the index pass: the table ends where the file now ends,
    // and a window asked for past it gets the last rows there are.
    std::filesystem::resize_file(root.LogPath(), log.find("A,4000,"));
    viewer.harness.Raise(*browser.session, "lbData", "Rows", "3990");
    auto window = LastWindow(browser);
    EXPECT_EQ(window["count"], 4000);
    ASSERT_EQ(window["cells"].size(), 10u);
    EXPECT_EQ(window["cells"][9], (nlohmann::json{"3999", "q3999", "x"}));
    EXPECT_EQ(page.lbData->RowCount(), 4000);
    std::filesystem::resize_file(root.LogPath(), log.find("A,3000,"));
    viewer.harness.Raise(*browser.session, "lbData", "Rows", "3500");
    window = LastWindow(browser);
    EXPECT_EQ(window["count"], 3000);
    EXPECT_EQ(window["first"], 2999);
    EXPECT_EQ(window["cells"], (nlohmann::json{{"2999", "q2999", "x"}}));
}

// A window is bounded by the bytes its rows cost to read, not only by the cells it keeps:
// rows of a hundred thousand empty fields fill it as fast as rows of as many letters, and
// each row holds no more cells than the table has columns.
TEST(DateRows, AWindowOfHostileLinesIsBoundedByTheBytesRead) {
    std::string log = "Date,A,B\n";
    for (int i = 0; i < 40; ++i) log += "A" + std::string(100'000, ',') + "\n";
    brixtest::TempRoot root;
    root.WriteLog(log);
    brixtest::Viewer viewer;
    auto browser = viewer.Open();
    const auto window = LastWindow(browser);
    ASSERT_EQ(window["count"], 40);
    EXPECT_GE(window["cells"].size(), 1u);
    EXPECT_LE(window["cells"].size(), 11u) << "1 MiB of 100 kB lines";
    for (const auto& cells : window["cells"]) {
        EXPECT_LE(cells.size(), static_cast<std::size_t>(browser.page().lbData->ColumnCount()));
        for (const auto& cell : cells) EXPECT_EQ(cell, "");
    }
}
