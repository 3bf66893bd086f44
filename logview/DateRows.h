#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "logview/LogIndex.h"
#include "platform/runtime/TextInputStream.h"
#include "platform/web/RowSource.h"

// The table's rows for one shown date, read from the log when the table sends them: a
// date of a million records holds its text on disk only. Where every 1,024th line starts
// is noted in the shared index the first time it is passed, so any row is reached by one
// seek and at most 1,023 skipped lines, by this page and by every later one.
class DateRows final : public platform::RowSource {
public:
    // Run `run` of the index, up to endByte, read through the page's stream.
    DateRows(platform::TextInputStream& stream, std::shared_ptr<const LogIndex> index, std::size_t run,
             std::uint64_t endByte);

    std::size_t RowCount() const override {
        return static_cast<std::size_t>(std::min<std::uint64_t>(lines_, SIZE_MAX));
    }
    // A row is the line's fields after the date, without double quotes, split no further
    // than the table's columns. Where the file now ends before the run does (it was cut
    // short since the index was made), the rows end too and RowCount falls to match.
    void ReadRows(std::size_t first, std::size_t columns, const Take& take) override;
    // Searches the run's bytes once, a piece at a time, without making any row.
    platform::FindResult Find(const platform::TextFinder& text, std::optional<std::size_t> from, bool backward,
                              std::size_t columns) override;

private:
    bool AtLine() { return stream_.PositionB() < end_ && !stream_.IsEOF(); }
    // The file ends before `line`: so does the run.
    void EndsAt(std::uint64_t line) { lines_ = std::min(lines_, line); }

    platform::TextInputStream& stream_;
    std::shared_ptr<const LogIndex> index_;
    std::size_t run_;
    std::uint64_t end_;
    std::uint64_t lines_;
};
