#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "logview/RunList.h"
#include "platform/runtime/ByteSource.h"
#include "platform/runtime/TextInputStream.h"

// The index of one log as it stood at one length: its heading's fields and, for every run
// of consecutive lines with the same date, where the run starts and how many lines it has.
// A run costs 8 bytes whatever its date's length: dates are read from the log when they
// are shown. Immutable once built, so every page that opens the same log shares one;
// only the places noted inside long runs (Marks) are added to as pages read them.
class LogIndex {
public:
    using Run = RunList::Run;

    // One pass over the stream from byte 0 to its end. With `grown`, an index of the same
    // log when it was shorter, whose last bytes the stream still holds: the pass carries on
    // from that index's last line instead. The stream is left at its end.
    static std::shared_ptr<const LogIndex> Build(platform::TextInputStream& stream, const LogIndex* grown = nullptr);

    // Whether the stream holds this index's last bytes where it had them, and more after:
    // the same log, written on since.
    bool GrewInto(platform::TextInputStream& stream) const;

    // The heading line's fields without quotes, the date's first, at most one more than
    // the columns shown; empty for an empty log.
    const std::vector<std::string>& Headings() const { return headings_; }
    // How many fields the heading had in all.
    std::size_t HeadingFieldCount() const { return headingFields_; }
    std::size_t RunCount() const { return runs_.size(); }
    Run RunAt(std::size_t run) const { return runs_.At(run); }
    // One past the run's last byte: the next run's first byte, or the indexed length.
    std::uint64_t RunEnd(std::size_t run) const { return run + 1 < RunCount() ? RunAt(run + 1).firstByte : length_; }
    // The bytes of the log that the index covers.
    std::uint64_t Length() const { return length_; }

    // Places noted inside long runs, every kMarkEvery-th line, kept as long as the index:
    // going back to a run reads no more than the rows asked for. Any thread.
    static constexpr std::uint64_t kMarkEvery = 1024;
    // The last noted line at or before `line` of the run (a multiple of kMarkEvery) and its offset.
    std::pair<std::uint64_t, std::uint64_t> NearestMark(std::size_t run, std::uint64_t line) const;
    // Notes where `line` of the run starts, if it is the next mark of that run.
    void NoteMark(std::size_t run, std::uint64_t line, std::uint64_t offset) const;

private:
    class Pass;

    std::vector<std::string> headings_;
    std::size_t headingFields_ = 0;
    // An index of this log grown shares all but the last chunk of these.
    RunList runs_;
    std::uint64_t length_ = 0;
    std::uint64_t lastLineStart_ = 0;  // where the last line read started: a grown log is read on from there
    std::string tail_;                 // the last bytes indexed, to know the same log when it has grown

    mutable std::mutex marksMutex_;  // guards marks_; leaf lock
    mutable std::unordered_map<std::size_t, std::vector<std::uint64_t>> marks_;  // run -> offset of line k * kMarkEvery
};
