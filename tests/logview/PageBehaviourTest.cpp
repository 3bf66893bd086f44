/*
 * Writes small logs into a temporary root, opens a viewer page on them, and checks what the user
 * sees: the list of date runs, the table's cells for the chosen run, message boxes, download links
 * and progress reports. The helpers read the table row by row, the date list, and the text of each
 * message box sent to the browser. Most tests follow one order: write the log, open a browser,
 * select a date by its index, and compare the table. Others cover a missing drive or file, logs
 * appended between pages, very long lines, file types other than a regular file, and lookup of
 * controls by their identifier.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/TestSupport.h"
#include "logview/LineFields.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The first n cells of every row of the table.
Rows Table(const platform::WebListBox& list, int n) {
    // n may exceed the cells a line supplies; such cells read as "", so short lines pad their
    // rows.
    Rows rows;
    for (int r = 0; r < list.RowCount(); ++r) {
        std::vector<std::string> cells;
        for (int c = 0; c < n; ++c) cells.emplace_back(list.Cell(r, c));
        rows.push_back(std::move(cells));
    }
    return rows;
}

// Each entry is a run's date text, in log order, with one entry per run rather than per distinct
// date.
std::vector<std::string> Dates(const pgLog& page) {
    std::vector<std::string> dates;
    for (int r = 0; r < page.lbDates->RowCount(); ++r) dates.emplace_back(page.lbDates->List(r));
    return dates;
}

// Only the first argument of each "msgbox" command is kept, in the order the commands were sent.
std::vector<std::string> Messages(const brixtest::Viewer::Browser& b) {
    std::vector<std::string> texts;
    for (const auto& args : brixtest::Commands(b.channel->Messages(), "msgbox")) texts.push_back(args[0]);
    return texts;
}

}  // namespace

// The log has runs A (two lines) and B (one line). The page opens on index 1, the last run. The
// first heading field names the date list, and the rest name the table, so Heading(1) is "Y". The
// third cell is "" because B's line has only two data fields.
TEST(LogPage, OpensOnTheLastDateAndShowsExactlyTheChosenRun) {
    brixtest::TempRoot root;
    root.WriteLog("Date,X,Y\nA,1,2\nA,3,4\nB,5,6\n");
    brixtest::Viewer viewer;
    auto browser = viewer.Open();
    pgLog& page = browser.page();
    EXPECT_EQ(Dates(page), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(page.lbDates->ListIndex(), 1);
    EXPECT_EQ(page.lbDates->Heading(0), "Date");
    EXPECT_EQ(page.lbData->Heading(1), "Y");
    EXPECT_EQ(Table(*page.lbData, 3), (Rows{{"5", "6", ""}}));

    // Selecting a run replaces the table with exactly that run's lines, and neither switch raises
    // a message box.
    viewer.Select(browser, 0);
    EXPECT_EQ(Table(*page.lbData, 2), (Rows{{"1", "2"}, {"3", "4"}}));
    viewer.Select(browser, 1);
    EXPECT_EQ(Table(*page.lbData, 2), (Rows{{"5", "6"}}));
    EXPECT_TRUE(Messages(browser).empty());
}

// The runs are A, the blank line, and A again. In A's line, "q""r" yields qr, and "s,t" fills two
// cells, s and t.
TEST(LogPage, FieldsLoseTheirQuotesAndAQuotedCommaSplitsACell) {
    brixtest::TempRoot root;
    root.WriteLog("D,X,Y,Z\nA,\"q\"\"r\",\"s,t\"\n\nA,x\n");
    brixtest::Viewer viewer;
    auto browser = viewer.Open();
    viewer.Select(browser, 0);
    EXPECT_EQ(Table(*browser.page().lbData, 3), (Rows{{"qr", "s", "t"}}));
    // The blank line is a run of its own, shown as one row of empty cells.
    viewer.Select(browser, 1);
    EXPECT_EQ(Table(*browser.page().lbData, 3), (Rows{{"", "", ""}}));
}

// Runs are consecutive lines sharing a date, so A appears twice. The page opens on the later A,
// whose only row is "3".
TEST(LogPage, ChoosingARowOfARepeatedDateShowsThatRowsRun) {
    brixtest::TempRoot root;
    root.WriteLog("D,X\nA,1\nB,2\nA,3\n");
    brixtest::Viewer viewer;
    auto browser = viewer.Open();
    EXPECT_EQ(Dates(browser.page()), (std::vector<std::string>{"A", "B", "A"}));
    EXPECT_EQ(Table(*browser.page().lbData, 1), (Rows{{"3"}}));
    viewer.Select(browser, 0);
    EXPECT_EQ(Table(*browser.page().lbData, 1), (Rows{{"1"}}));
}

// The runs are A, the two blank lines, and B. Index 1 is the blank run and shows both lines as
// rows.
TEST(LogPage, EveryLineOfARunIsShownIncludingAOneByteLastLine) {
    brixtest::TempRoot root;
    root.WriteLog("D,X\nA,1\n\n\nB,2\n");  // a run of two blank lines, the second a bare LF
    brixtest::Viewer viewer;
    auto browser = viewer.Open();
    viewer.Select(browser, 1);
    EXPECT_EQ(browser.page().lbData->RowCount(), 2);
    viewer.Select(browser, 0);
    EXPECT_EQ(Table(*browser.page().lbData, 1), (Rows{{"1"}})) << "and nothing of the next run";
}

// Index -1 clears the date selection. The empty captured output shows that no "Unhandled
// Exception" was printed.
TEST(LogPage, ClearingTheSelectionEmptiesTheTable) {
    brixtest::TempRoot root;
    root.WriteLog("D,X\nA,1\n");
    brixtest::Viewer viewer;
    auto browser = viewer.Open();
    ASSERT_EQ(browser.page().lbData->RowCount(), 1);
    testing::internal::CaptureStdout();
    viewer.Select(browser, -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no failure";
    EXPECT_EQ(browser.page().lbData->RowCount(), 0);
}

// The heading has 22 data fields and the record has 25. The table takes its 22 columns from the
// heading, the record is cut to fields 1 to 22, and B's single field leaves column 1 empty.
TEST(LogPage, ColumnsFollowTheHeadingAndRecordsAreCutToTheTable) {
    std::string wide = "D";
    for (int i = 1; i <= 22; ++i) wide += ",H" + std::to_string(i);
    std::string record = "A";
    for (int i = 1; i <= 25; ++i) record += "," + std::to_string(i);
    brixtest::TempRoot root;
    root.WriteLog(wide + "\n" + record + "\nB,1\n");
    brixtest::Viewer viewer;
    auto browser = viewer.Open();
    const auto& table = *browser.page().lbData;
    ASSERT_EQ(table.ColumnCount(), 22) << "no field of the log is hidden";
    EXPECT_EQ(table.Heading(21), "H22");
    viewer.Select(browser, 0);
    EXPECT_EQ(table.Cell(0, 21), "22");
    EXPECT_EQ(Table(table, 2), (Rows{{"1", "2"}}));
    viewer.Select(browser, 1);
    EXPECT_EQ(Table(table, 2), (Rows{{"1", ""}})) << "a short line leaves its last cells empty";

    // With the layout's 20 columns a longer record shows data fields 1 to 20 only.
    brixtest::TempRoot narrow;
    // Here the heading has one data field, so the column count falls back to the layout's 20.
    narrow.WriteLog("D,X\n" + record + "\n");
    brixtest::Viewer second;
    auto other = second.Open();
    EXPECT_EQ(other.page().lbData->ColumnCount(), 20);
    EXPECT_EQ(other.page().lbData->Cell(0, 19), "20");
}

// With only a heading line there is no run to select, yet the data headings come from it, starting
// at "Brix", and the log is still published for download.
TEST(LogPage, AHeadingOnlyLogHasNoDatesButItsHeadingsAndADownload) {
    brixtest::TempRoot root;
    root.WriteLog("When,Brix\n");
    brixtest::Viewer viewer;
    auto browser = viewer.Open();
    EXPECT_EQ(browser.page().lbDates->RowCount(), 0);
    EXPECT_EQ(browser.page().lbDates->ListIndex(), -1);
    EXPECT_EQ(browser.page().lbData->Heading(0), "Brix");
    EXPECT_EQ(browser.page().lbData->RowCount(), 0);
    EXPECT_NE(viewer.app.webFile.load(), nullptr);
}

// Without a drive the user sees two messages, drive first, then file. With a drive but no file,
// only the file message appears. Either way the lists keep their empty headings and nothing is
// published.
TEST(LogPage, WithoutTheDriveOrTheFileTheUserIsToldInOrder) {
    struct Case {
        const char* name;
        bool drive;
        std::vector<std::string> messages;
    };
    for (const auto& c : std::vector<Case>{
             {"no drive", false, {"USB drive not found", "Cannot find the Log file."}},
             {"no file", true, {"Cannot find the Log file."}},
         }) {
        brixtest::TempRoot root;
        if (c.drive) root.MakeDrive();
        brixtest::Viewer viewer;
        auto browser = viewer.Open();
        EXPECT_EQ(Messages(browser), c.messages) << c.name;
        EXPECT_EQ(browser.page().lbDates->RowCount(), 0) << c.name;
        EXPECT_EQ(browser.page().lbData->Heading(0), "Column 0") << c.name;
        EXPECT_EQ(browser.page().lbDates->Heading(0), "") << c.name;
        EXPECT_EQ(viewer.app.webFile.load(), nullptr) << c.name;

        // Download pressed with nothing published: told, not failed.
        testing::internal::CaptureStdout();
        // Pressing Download adds the file message again, sends no url command and prints nothing.
        viewer.harness.Raise(*browser.session, "btDownload", "Action");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.name;
        EXPECT_EQ(Messages(browser).back(), "Cannot find the Log file.") << c.name;
        EXPECT_TRUE(brixtest::Commands(browser.channel->Messages(), "url").empty()) << c.name;
    }
}

// The first page indexes only A. B is appended before the second page opens, and C is appended
// after both, so no page sees C.
TEST(LogPage, DownloadIsTheLogAsItWasWhenTheLastPageOpened) {
    brixtest::TempRoot root;
    root.WriteLog("D,X\nA,1\n");
    brixtest::Viewer viewer;
    auto first = viewer.Open();
    root.AppendLog("B,2\n");
    auto second = viewer.Open();
    root.AppendLog("C,3\n");

    // Lines written after a page opened are not in its index.
    EXPECT_EQ(first.page().lbDates->RowCount(), 1);
    EXPECT_EQ(second.page().lbDates->RowCount(), 2);
    // Selecting away and back makes the second page read B's run again. The run still holds only
    // "2", even though C now follows it in the file.
    viewer.Select(second, 0);
    viewer.Select(second, 1);
    EXPECT_EQ(Table(*second.page().lbData, 1), (Rows{{"2"}}));

    // Both sessions download the copy that the page opened last published.
    viewer.harness.Raise(*first.session, "btDownload", "Action");
    // The url command carries the published file's URL and "0". The first session gets the copy
    // published by the later page, so its body holds B but not C.
    const auto urls = brixtest::Commands(first.channel->Messages(), "url");
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], (std::vector<std::string>{viewer.app.webFile.load()->URL(), "0"}));
    const auto response = viewer.harness.Get(urls[0][0]);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(platform::testing::TestHarness::BodyOf(response), "D,X\nA,1\nB,2\n");
}

// The first line is "A," followed by 3 MiB of 'g' and ",tail". The second line is the 3 MiB of 'g'
// alone, so its date field is the whole line, and B follows.
TEST(LogPage, AMonstrousLineIsCutAndTheLinesAfterItStayExact) {
    const std::string giant(3 << 20, 'g');  // 3 MiB with no comma: a date and a record at once
    brixtest::TempRoot root;
    root.WriteLog("Date,X\nA," + giant + ",tail\n" + giant + "\nB,1\n");
    brixtest::Viewer viewer;
    auto browser = viewer.Open();
    pgLog& page = browser.page();
    const auto dates = Dates(page);
    ASSERT_EQ(dates.size(), 3u);
    // The second line's date is cut at kLongestLine bytes.
    EXPECT_EQ(dates[1].size(), kLongestLine) << "the date is read only so far";
    EXPECT_EQ(dates[2], "B");
    EXPECT_EQ(Table(*page.lbData, 1), (Rows{{"1"}}));
    viewer.Select(browser, 0);
    ASSERT_EQ(page.lbData->RowCount(), 1);
    // The cut counts the line from its start. With the date "A," taking two bytes, the first cell
    // holds kLongestLine minus 2 bytes, and ",tail" lies past the cut.
    EXPECT_EQ(page.lbData->Cell(0, 0).size(), kLongestLine - 2) << "the record is cut, the date's two bytes included";
    EXPECT_EQ(page.lbData->Cell(0, 1), "") << "what lay past the cut is not shown";
}

TEST(LogPage, ABrowserWaitingForThePageIsToldHowFarTheLogIsRead) {
    // About 3 MiB of lines, so reading the log takes long enough for progress messages to be sent.
    std::string log = "D,X\n";
    while (log.size() < (3 << 20)) log += "2026-01-01,12345678901234567890\n";
    brixtest::TempRoot root;
    root.WriteLog(log);
    brixtest::Viewer viewer;
    auto browser = viewer.Open();
    const auto messages = brixtest::Parse(browser.channel->Messages());
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0]["t"], "progress");
    EXPECT_GT(messages[0]["done"].get<std::uint64_t>(), 0u);
    // "total" is the file's full size, and the first message, a progress report with some bytes
    // done, arrives before the page.
    EXPECT_EQ(messages[0]["total"].get<std::uint64_t>(), log.size());
    bool painted = false;
    // Once a "page" message has been seen, no later message may be "progress".
    for (const auto& m : messages) {
        EXPECT_FALSE(painted && m["t"] == "progress") << "no progress once the page is there";
        painted = painted || m["t"] == "page";
    }
    EXPECT_TRUE(painted);
}

// Only a regular file of the drive itself is read: whatever else stands in the log's
// place, a link above all (to the device's secrets, out of the drive, or even within it),
// is to the user no log at all, is never opened, and nothing is published for download.
TEST(LogPage, OnlyTheDrivesOwnRegularFileIsRead) {
    namespace fs = std::filesystem;
    // Each case replaces the log's path with something other than a regular file on the drive,
    // while a "secret" file sits in the root outside the drive.
    struct Case {
        const char* name;
        void (*make)(const brixtest::TempRoot&);
    };
    const Case cases[] = {
        {"absolute link out of the drive", [](const brixtest::TempRoot& r) { fs::create_symlink("/etc/passwd", r.LogPath()); }},
        {"absolute link to a secret", [](const brixtest::TempRoot& r) { fs::create_symlink(r.Path() / "secret", r.LogPath()); }},
        {"relative link with ..", [](const brixtest::TempRoot& r) { fs::create_symlink("../../secret", r.LogPath()); }},
        {"chained links",
         [](const brixtest::TempRoot& r) {
             fs::create_symlink("../../secret", r.Drive() / "next.csv");
             fs::create_symlink("next.csv", r.LogPath());
         }},
        {"link that stays on the drive",
         [](const brixtest::TempRoot& r) {
             std::ofstream(r.Drive() / "today.csv") << "D,X\n1,a\n";
             fs::create_symlink("today.csv", r.LogPath());
         }},
        {"/proc/self/environ", [](const brixtest::TempRoot& r) { fs::create_symlink("/proc/self/environ", r.LogPath()); }},
        {"/proc/self/maps", [](const brixtest::TempRoot& r) { fs::create_symlink("/proc/self/maps", r.LogPath()); }},
        {"dangling link", [](const brixtest::TempRoot& r) { fs::create_symlink("nowhere.csv", r.LogPath()); }},
        // A FIFO must not hold a worker for good: it is never opened.
        {"FIFO", [](const brixtest::TempRoot& r) { ASSERT_EQ(::mkfifo(r.LogPath().c_str(), 0600), 0); }},
        {"folder", [](const brixtest::TempRoot& r) { fs::create_directory(r.LogPath()); }},
        {"socket",
         [](const brixtest::TempRoot& r) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             // snprintf cuts the path to the size of sun_path. bind then leaves a socket file at
             // the log's place, which stays there after the descriptor is closed.
             std::snprintf(address.sun_path, sizeof address.sun_path, "%s", r.LogPath().c_str());
             ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
         }},
    };
    // The drive exists in every case, so the only expected message is the missing-file one. The
    // empty stdout shows that no exception reached the session's handler.
    for (const auto& c : cases) {
        brixtest::TempRoot root;
        root.MakeDrive();
        std::ofstream(root.Path() / "secret") << "root:x:0:0:root:/root:/bin/sh\nkey,material\n";
        c.make(root);
        brixtest::Viewer viewer;
        testing::internal::CaptureStdout();
        auto browser = viewer.Open();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.name;
        EXPECT_EQ(Messages(browser), std::vector<std::string>{"Cannot find the Log file."}) << c.name;
        EXPECT_EQ(browser.page().lbDates->RowCount(), 0) << c.name;
        EXPECT_EQ(browser.page().lbDates->Heading(0), "") << c.name;
        EXPECT_EQ(viewer.app.webFile.load(), nullptr) << c.name << ": nothing to download";
    }
}

// A browser names a control only by the identifier the session wrote: any other spelling of
// the same number (a leading zero, a trailing letter, another case, too many digits) is none.
TEST(LogPage, AControlIsFoundOnlyByItsOwnIdentifier) {
    // digits is the identifier without its first character, so the list below respells the same
    // number in other forms, and also tries the bare prefix and the empty string.
    brixtest::TempRoot root;
    root.WriteLog("Date,N\nA,1\n");
    brixtest::Viewer viewer;
    auto browser = viewer.Open();
    const std::string id = browser.page().lbData->ControlID();
    ASSERT_EQ(browser.session->FindControl(id), browser.page().lbData.get());
    const std::string digits = id.substr(1);
    for (const auto& other : {"c0" + digits, id + "x", "C" + digits, " " + id, std::string("c"), std::string("c0"),
                                    "c" + std::string(25, '9'), std::string("c18446744073709551616"), std::string("")})
        EXPECT_EQ(browser.session->FindControl(other), nullptr) << '"' << other << '"';
}
