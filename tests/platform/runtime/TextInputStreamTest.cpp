/*
 * Tests TextInputStream over an in-memory byte source. It covers line splitting on LF, CR LF and
 * lone CR, the byte position after each line, seeking, limited reads, skipping lines by prefix,
 * and read and open failures. ReadAll is the reference reader: it collects every line along with
 * PositionB after it. Most tests repeat with buffers of a few bytes and of 64 KiB, so that refills
 * fall inside lines and between CR and LF.
 */
#include <gtest/gtest.h>


#include "platform/runtime/FolderItem.h"
#include "platform/runtime/RuntimeException.h"
#include "platform/runtime/TextInputStream.h"
#include "platform/testing/MemoryByteSource.h"

using MemorySource = platform::testing::MemoryByteSource;
using platform::TextInputStream;

namespace {

// positionAfter is PositionB just after the line is read: the offset past its terminator, or the
// end of the data for an unterminated last line.
struct Line {
    std::string text;
    std::uint64_t positionAfter;
};

// Every line with the position after it, read to the end.
std::vector<Line> ReadAll(const std::string& bytes, std::size_t bufferSize) {
    // bufferSize is passed on to the stream; small sizes force refills in the middle of a line.
    TextInputStream stream(std::make_unique<MemorySource>(bytes), bufferSize);
    std::vector<Line> lines;
    // The loop tests IsEOF rather than empty text, because blank lines also come back as empty
    // strings.
    while (!stream.IsEOF()) {
        std::string text = stream.ReadLine();
        lines.push_back({std::move(text), stream.PositionB()});
    }
    return lines;
}

struct Case {
    const char* name;
    std::string bytes;
    std::vector<Line> expected;
};

}  // namespace

// Every terminator and buffer size gives the same lines and exact positions: buffers of
// 2 and 3 bytes put a boundary inside lines and between CR and LF.
TEST(TextInputStream, LinesAndPositionsForEveryTerminatorAndBufferSize) {
    // In "mixed", the bytes a CR LF LF CR CR b give five lines: CR LF at 1 and 2 ends a at 3; LF,
    // CR and CR each end an empty line, at 4, 5 and 6; and b ends the data at 7.
    const std::vector<Case> cases = {
        {"line feeds", "ab\ncd\n", {{"ab", 3}, {"cd", 6}}},
        {"CR LF", "ab\r\ncd\r\n", {{"ab", 4}, {"cd", 8}}},
        {"CR alone", "ab\rcd\r", {{"ab", 3}, {"cd", 6}}},
        {"no final terminator", "ab\ncd", {{"ab", 3}, {"cd", 5}}},
        {"mixed, blank lines", "a\r\n\n\r\rb", {{"a", 3}, {"", 4}, {"", 5}, {"", 6}, {"b", 7}}},
        {"CR then LF stays one terminator", "x\r\ny", {{"x", 3}, {"y", 4}}},
        {"LF then CR are two", "x\n\ry", {{"x", 2}, {"", 3}, {"y", 4}}},
        {"empty file", "", {}},
        {"only a terminator", "\n", {{"", 1}}},
        {"bytes kept as they are", std::string("\xff\x00z\n", 4), {{std::string("\xff\x00z", 3), 4}}},
    };
    for (const auto& c : cases) {
        // Buffers of 2 and 3 split CR LF pairs across refills; 64 KiB holds every case whole.
        for (const std::size_t buffer : {std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{64 * 1024}}) {
            const auto lines = ReadAll(c.bytes, buffer);
            // ASSERT on the count, so that the loop below never indexes past either vector.
            ASSERT_EQ(lines.size(), c.expected.size()) << c.name << ", buffer " << buffer;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                EXPECT_EQ(lines[i].text, c.expected[i].text) << c.name << " line " << i << ", buffer " << buffer;
                EXPECT_EQ(lines[i].positionAfter, c.expected[i].positionAfter)
                    << c.name << " line " << i << ", buffer " << buffer;
            }
        }
    }
}

TEST(TextInputStream, SeekingBackAndForthReadsFromTheGivenByte) {
    // The lines start at bytes 0, 4, 8 and 12.
    TextInputStream stream(std::make_unique<MemorySource>("D,X\n1,a\n1,b\n2,c\n"), 4);
    // 12 is the start of the last line, so after reading it the stream is at its end.
    stream.SetPositionB(12);
    EXPECT_EQ(stream.ReadLine(), "2,c");
    EXPECT_TRUE(stream.IsEOF());
    // Seeking back after the end resumes reading from byte 4.
    stream.SetPositionB(4);
    EXPECT_EQ(stream.ReadLine(), "1,a");
    // 8 is just past "1,a\n", four bytes on from 4.
    EXPECT_EQ(stream.PositionB(), 8u);
    stream.SetPositionB(9);  // mid-line
    // The line starts at 8, so from 9 the "1" is passed over and the text begins at the comma.
    EXPECT_EQ(stream.ReadLine(), ",b");
    // A negative position is refused with OutOfBoundsException.
    EXPECT_THROW(stream.SetPositionB(-1), platform::OutOfBoundsException);
}

TEST(TextInputStream, ReadLineAtEndGivesEmptyText) {
    TextInputStream stream(std::make_unique<MemorySource>("a"));
    EXPECT_EQ(stream.ReadLine(), "a");
    EXPECT_TRUE(stream.IsEOF());
    // Reading at the end is not an error: it gives empty text and leaves the position at 1.
    EXPECT_EQ(stream.ReadLine(), "");
    EXPECT_EQ(stream.PositionB(), 1u);
}

TEST(TextInputStream, LongLinesOfCarriageReturnsStayLinear) {
    // Many CR-only lines in one buffer: each is found without rescanning the buffer.
    std::string bytes;
    // 100000 bytes in all, held whole in the 1 MiB buffer.
    for (int i = 0; i < 20000; ++i) bytes += "line\r";
    TextInputStream stream(std::make_unique<MemorySource>(bytes), 1 << 20);
    int count = 0;
    while (!stream.IsEOF()) {
        ASSERT_EQ(stream.ReadLine(), "line");
        ++count;
    }
    EXPECT_EQ(count, 20000);
}

TEST(TextInputStream, ReadAndOpenFailuresAreIOExceptions) {
    // The second read, for the rest of the first line, fails: the error leaves ReadLine.
    TextInputStream stream(std::make_unique<MemorySource>("aaaa\nbbbb\n", 2), 4);
    EXPECT_THROW(stream.ReadLine(), platform::IOException);

    // A folder where a file was expected cannot be opened as a stream.
    EXPECT_THROW(TextInputStream::Open(platform::FolderItem("/tmp")), platform::IOException);
    // A path that does not exist fails with the same exception.
    EXPECT_THROW(TextInputStream::Open(platform::FolderItem("/nonexistent/file")), platform::IOException);
}

// Skipping lines by prefix lands on line starts and never passes a line without it,
// whatever the terminators and the buffer boundaries.
TEST(TextInputStream, SkippingLinesByPrefixNeverPassesAnotherLine) {
    // The terminators are LF, CR LF and CR; "A" alone does not match the prefix while "A,," does;
    // the last log starts with a line that does not match and has a blank line.
    const std::vector<std::string> logs = {"A,1\nA,2\nB,3\nA,4\n", "A,1\r\nA,2\r\nB,3\r\n", "A,1\rA,2\rB\r",
                                           "A,1\nA\nA,,\nA,2", "B\nA,1\n\nA,2\n"};
    for (const auto& log : logs) {
        for (const std::size_t buffer : {std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{64 * 1024}}) {
            const auto all = ReadAll(log, buffer);
            TextInputStream stream(std::make_unique<MemorySource>(log), buffer);
            std::vector<std::string> read;
            std::uint64_t skipped = 0;
            // Skipping alternates with reading one line, so every line without the prefix must be
            // read, never skipped.
            while (!stream.IsEOF()) {
                skipped += stream.SkipLinesStartingWith("A,");
                // Skipping may reach the end, where ReadLine would add an empty line that ReadAll
                // never saw.
                if (stream.IsEOF()) break;
                read.push_back(stream.ReadLine());
            }
            // Every line is either skipped or read, and counted once.
            EXPECT_EQ(read.size() + skipped, all.size()) << log << ", buffer " << buffer;
            std::size_t r = 0;
            for (const auto& line : all) {
                // Walks all the lines in order: a line equal to the next read one is matched; any
                // other must start with "A," and so was skipped.
                if (r < read.size() && read[r] == line.text) ++r;
                else EXPECT_EQ(line.text.rfind("A,", 0), 0u) << "passed over " << line.text << " in " << log;
            }
            // Every read line was matched, in order.
            EXPECT_EQ(r, read.size()) << log << ", buffer " << buffer;
        }
    }
}

TEST(TextInputStream, ALimitedReadKeepsThePrefixAndSkipsTheRestOfTheLine) {
    // 40 a's and ",b", ended by CR LF at 44; "xy" ended by CR at 47; "last" runs to the end at 51.
    const std::string log = std::string(40, 'a') + ",b\r\nxy\rlast";
    for (const std::size_t buffer : {2u, 3u, 7u, 64u * 1024u}) {
        TextInputStream stream(std::make_unique<MemorySource>(log), buffer);
        // Only 5 bytes are kept, but the stream moves past the whole line and its CR LF.
        EXPECT_EQ(stream.ReadLineView(5), "aaaaa") << buffer;
        EXPECT_EQ(stream.PositionB(), 44u) << "past the CR LF, exactly: " << buffer;
        // With a limit of 1, x is kept even though the stop byte is not on the line; the rest, y
        // and CR, is skipped.
        EXPECT_EQ(stream.ReadLineUntil(',', 1), "x") << buffer;
        EXPECT_EQ(stream.PositionB(), 47u) << buffer;
        EXPECT_EQ(stream.ReadLine(100), "last") << buffer;
        EXPECT_TRUE(stream.IsEOF());
        stream.SetPositionB(0);
        // With the limit past the comma, the text stops at the comma instead.
        EXPECT_EQ(stream.ReadLineUntil(',', 100), std::string(40, 'a')) << "a stop byte before the limit wins";
    }
}
