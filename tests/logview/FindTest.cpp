#include <gtest/gtest.h>

#include <future>
#include <random>
#include <string>
#include <vector>

#include "logview/LineScan.h"
#include "platform/protocol/Inbound.h"
#include "platform/runtime/TextFind.h"
#include "platform/web/SessionChannel.h"
#include "platform/testing/MemoryByteSource.h"
#include "tests/TestSupport.h"

namespace {

std::string Fold(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The lines holding the text past their first comma, found the slow, obvious way: lines
// split at LF, CR and CRLF as the log's reader splits them.
std::vector<LineMatch> Expected(const std::string& bytes, const std::string& text) {
    std::vector<LineMatch> found;
    const std::string needle = Fold(text);
    std::uint64_t line = 0;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        const std::string content = Fold(bytes.substr(start, end - start));
        const auto comma = content.find(',');
        if (comma != std::string::npos && content.find(needle, comma + 1) != std::string::npos)
            found.push_back({line, start});
        ++line;
        start = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return found;
}

// A source that hands over a few hundred bytes at most per read, as a slow device may.
class DribblingSource final : public platform::testing::MemoryByteSource {
public:
    using MemoryByteSource::MemoryByteSource;
    std::size_t ReadAt(std::uint64_t offset, std::span<char> into) override {
        return MemoryByteSource::ReadAt(offset, into.first(std::min<std::size_t>(into.size(), 333)));
    }
};

std::vector<LineMatch> Scanned(platform::ByteSource& source, std::uint64_t begin, std::uint64_t end,
                               const std::string& text) {
    std::vector<LineMatch> found;
    ScanLines(source, begin, end, platform::TextFinder(text), [&](const LineMatch& m) {
        found.push_back(m);
        return true;
    });
    return found;
}

}  // namespace

void PrintTo(const LineMatch& m, std::ostream* out) { *out << "line " << m.line << " at " << m.start; }

// The finder against the obvious search, over every starting place, on bytes where
// letters of both cases, letters' neighbours in ASCII ('@', '[', '`', '{') and UTF-8 meet.
TEST(TextFinder, FindsWhatTheObviousSearchFindsFromEveryPlace) {
    std::mt19937 random(7);
    const std::string alphabet = "aAbB@[`{,\xC3\xA9";
    for (int round = 0; round < 200; ++round) {
        std::string hay(static_cast<std::size_t>(random() % 80), ' ');
        for (char& c : hay) c = alphabet[random() % alphabet.size()];
        std::string text(1 + random() % 4, ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        const platform::TextFinder finder(text);
        for (std::size_t from = 0; from <= hay.size(); ++from)
            ASSERT_EQ(finder.Find(hay, from), Fold(hay).find(Fold(text), from)) << '"' << hay << "\" for \"" << text << '"';
    }
    EXPECT_EQ(platform::TextFinder("[").Find("{"), std::string_view::npos) << "only letters are folded";
    EXPECT_EQ(platform::TextFinder("").Find("abc", 1), 1u);
}

// The scan against the obvious one on logs of several pieces: lines of every ending, a
// CRLF and texts split across the seam between pieces, a line longer than a piece, the
// text in the date only, and a source that reads a few bytes at a time.
TEST(LineScan, FindsTheLinesTheObviousSearchFindsAcrossPieces) {
    std::mt19937 random(11);
    const char* endings[] = {"\n", "\r\n", "\r"};
    const std::vector<std::string> texts = {"ab", "AB,", "b", ",a", "needle", "aab ba"};
    for (int round = 0; round < 12; ++round) {
        std::string log;
        while (log.size() < 200 * 1024) {
            const bool huge = random() % 400 == 0;
            std::string line = (random() % 5 == 0) ? "dab," : "d,";  // a date holding the text now and then
            const std::size_t size = huge ? 70 * 1024 : random() % 60;
            for (std::size_t i = 0; i < size; ++i) line += "aAb ,xN"[random() % 7];
            if (random() % 50 == 0) line += "NeEdLe";
            log += line + endings[random() % 3];
        }
        if (round % 2) log.pop_back();  // a last line without its end, or a lone CR for LF
        for (const auto& text : texts) {
            SCOPED_TRACE("round " + std::to_string(round) + ", text \"" + text + '"');
            platform::testing::MemoryByteSource whole(log);
            EXPECT_EQ(Scanned(whole, 0, log.size(), text), Expected(log, text));
            DribblingSource dribbling(log);
            EXPECT_EQ(Scanned(dribbling, 0, log.size(), text), Expected(log, text));
        }
    }
}

// A CRLF, or a text, astride the seam of two pieces, at every place around 64 KiB.
TEST(LineScan, ALineEndOrATextAstrideTheSeamIsReadAsOne) {
    for (std::size_t at = 64 * 1024 - 8; at < 64 * 1024 + 8; ++at) {
        const std::string crlf = "d," + std::string(at - 3, 'x') + "\r\nd,ab\r\nd,x\r\n";
        const std::string split = "d," + std::string(at - 3, 'x') + "ab\nd,ab\n";
        for (const auto& log : {crlf, split}) {
            platform::testing::MemoryByteSource source(log);
            for (const std::string text : {"ab", "a", "xab"})
                ASSERT_EQ(Scanned(source, 0, log.size(), text), Expected(log, text)) << "at " << at << ", " << text;
        }
    }
}

TEST(LineScan, StopsWhenToldAndReadsOnlyItsRange) {
    const std::string log = "d,x\nd,needle\nd,y\nd,needle\n";
    platform::testing::MemoryByteSource source(log);
    std::vector<LineMatch> found;
    ScanLines(source, 0, log.size(), platform::TextFinder("needle"), [&](const LineMatch& m) {
        found.push_back(m);
        return false;
    });
    EXPECT_EQ(found, (std::vector<LineMatch>{{1, 4}}));
    // From the third line to the end of the log: line numbers count from there.
    EXPECT_EQ(Scanned(source, 13, log.size(), "needle"), (std::vector<LineMatch>{{1, 17}}));
    EXPECT_TRUE(Scanned(source, 0, 11, "needle").empty()) << "a match cut by the range's end is none";
    EXPECT_TRUE(Scanned(source, 0, log.size(), "needle\nd").empty()) << "a text across lines is in none";
}

namespace {

// What the browser was told of the last find, and where the selection stands.
struct Outcome {
    std::string status;
    int date;
    int row;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* out) { *out << '"' << o.status << "\" at " << o.date << '/' << o.row; }

Outcome Find(brixtest::Viewer& viewer, brixtest::Viewer::Browser& b, const std::string& text, bool back = false) {
    b.channel->TakeMessages();
    viewer.harness.Raise(*b.session, "lbData", "Find",
                         nlohmann::json{{"text", text}, {"back", back}}.dump());
    const auto found = brixtest::Commands(b.channel->Messages(), "found");
    const std::string status = found.empty() ? "(nothing)" : found.back().at(1);
    return {status, b.page().lbDates->ListIndex(), b.page().lbData->ListIndex()};
}

}  // namespace

// A find in the table goes through the shown date, on into the later dates and round from
// the first (back: the earlier, round from the last), and counts rows, not occurrences.
TEST(LogPage, AFindGoesOnThroughTheDatesAndRoundAgain) {
    brixtest::TempRoot root;
    root.WriteLog("Date,Sample,Operator\nA,1,kim\nA,2,Lee\nB,1,x\nB,2,LEE lee\nC,1,y\nC,2,lee\nC,3,z\n");
    brixtest::Viewer viewer;
    auto browser = viewer.Open();
    ASSERT_EQ(browser.page().lbDates->ListIndex(), 2);

    const std::vector<std::pair<std::pair<std::string, bool>, Outcome>> steps = {
        {{"lee", false}, {"1 of 1", 2, 1}},  // the shown date first
        {{"LEE", false}, {"1 of 1", 0, 1}},  // none later: round to the first date
        {{"lee", false}, {"1 of 1", 1, 1}},  // one row, two matches: one find
        {{"lee", true}, {"1 of 1", 0, 1}},   // back into an earlier date
        {{"lee", true}, {"1 of 1", 2, 1}},   // none earlier: round to the last match
        {{"z", false}, {"1 of 1", 2, 2}},
        {{"z", false}, {"1 of 1", 2, 2}},    // the only match: found again where it is
        {{"zzz", false}, {"No match", 2, 2}},
        {{"A", false}, {"No match", 2, 2}},  // the date is no match: every row has it
        {{"y\nC", false}, {"No match", 2, 2}},
        {{"", false}, {"No match", 2, 2}},
    };
    for (const auto& [ask, outcome] : steps)
        EXPECT_EQ(Find(viewer, browser, ask.first, ask.second), outcome) << "find \"" << ask.first << '"';

    // Only a findable list searches; a value of the wrong shape is ignored.
    browser.channel->TakeMessages();
    viewer.harness.Raise(*browser.session, "lbDates", "Find", R"({"text":"B"})");
    viewer.harness.Raise(*browser.session, "lbData", "Find", R"("lee")");
    viewer.harness.Raise(*browser.session, "lbData", "Find", R"({"text":7})");
    EXPECT_TRUE(brixtest::Commands(browser.channel->Messages(), "found").empty());
    EXPECT_TRUE(brixtest::Commands(browser.channel->Messages(), "error").empty());
}

// Each find may read the whole log: a browser gets a few queued, and the rest are dropped,
// never queued and never taken for a flood that cuts its channel off.
TEST(LogPage, FindsPressedFarAheadAreDroppedPastAFew) {
    using namespace std::chrono_literals;
    brixtest::TempRoot root;
    root.WriteLog("Date,Sample\nA,lee\nA,x\nA,lee\n");
    brixtest::Viewer viewer;
    auto session = viewer.NewSession();
    auto live = viewer.harness.ConnectLive(*session);
    ASSERT_TRUE(live.channel->WaitFor(R"("t":"page")", 10s));
    const std::string id = viewer.harness.Within(*session, [&] {
        return dynamic_cast<pgLog*>(session->CurrentPage())->lbData->ControlID();
    });

    std::promise<void> release;
    std::promise<void> idle;
    session->Post([held = release.get_future().share()] { held.wait(); });  // the session busy
    const std::string find = platform::protocol::EventMessage(id, "Find", R"({"text":"lee","back":false})");
    for (int i = 0; i < 20; ++i) live.listener->OnMessage(find);
    release.set_value();
    session->PostLong([&] { idle.set_value(); });
    ASSERT_EQ(idle.get_future().wait_for(10s), std::future_status::ready);
    EXPECT_EQ(brixtest::Commands(live.channel->Messages(), "found").size(),
              platform::SessionChannel::kMaxWaitingFinds);
    EXPECT_FALSE(live.channel->Closed());
}
