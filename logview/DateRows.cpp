/*
 * Serves the table one date's rows from the log. ReadRows seeks to the line and offset the shared
 * index gives, skips forward to the first row wanted while noting marks, then splits each line no
 * further than the table's columns. Find scans the run's bytes through the stream's source without
 * moving the stream.
 */
#include "logview/DateRows.h"

#include "logview/LineFields.h"
#include "logview/LineScan.h"

DateRows::DateRows(platform::TextInputStream& stream, std::shared_ptr<const LogIndex> index, std::size_t run,
                   std::uint64_t endByte)
    : stream_(stream), index_(std::move(index)), run_(run), end_(endByte), lines_(index_->RunAt(run).lineCount) {}

void DateRows::ReadRows(std::size_t first, std::size_t columns, const Take& take) {
    if (first >= lines_) return;
    auto [line, offset] = index_->NearestMark(run_, first);
    stream_.SetPositionB(static_cast<std::int64_t>(offset));
    for (; line < first && AtLine(); ++line) {
        index_->NoteMark(run_, line, stream_.PositionB());
        stream_.ReadLineView(0);  // skipped, never held
    }
    // The file ended before `first`, so the run is cut to the lines passed and RowCount falls to
    // match.
    if (line < first) EndsAt(line);
    std::vector<std::string> cells;
    for (; line < lines_; ++line) {
        if (!AtLine()) {
            EndsAt(line);
            break;
        }
        const std::uint64_t start = stream_.PositionB();
        index_->NoteMark(run_, line, start);
        // The date and the table's columns; the fields past them are never made.
        cells = SplitFields(stream_.ReadLineView(kLongestLine), columns + 1);
        // The date field is dropped; with columns + 1 fields made, each row holds at most
        // `columns` cells.
        cells.erase(cells.begin());
        for (auto& field : cells)
            if (field.find('"') != std::string::npos) field = StripQuotesFrom(field);
        if (!take(cells, static_cast<std::size_t>(stream_.PositionB() - start))) break;
    }
    // Between reads the page holds its stream's place, not a buffer.
    stream_.ReleaseBuffer();
}

platform::FindResult DateRows::Find(const platform::TextFinder& text, std::optional<std::size_t> from, bool backward,
                                    std::size_t /*columns*/) {
    platform::FindTally tally(from, backward);
    ScanLines(stream_.Source(), index_->RunAt(run_).firstByte, end_, text, [&](const LineMatch& match) {
        // A match past the run's known lines, left by a run cut short, ends the scan.
        if (match.line >= lines_) return false;
        tally.Add(static_cast<std::size_t>(match.line));
        return true;
    });
    return tally.Result();
}
