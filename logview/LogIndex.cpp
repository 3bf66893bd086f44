#include "logview/LogIndex.h"

#include <algorithm>

#include "logview/LogDates.h"
#include "platform/web/Progress.h"

namespace {

// The last bytes of the indexed log kept to recognise it once it has grown.
constexpr std::size_t kTailBytes = 64;

std::string ReadRaw(platform::ByteSource& source, std::uint64_t offset, std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        const std::size_t n = source.ReadAt(offset + got, std::span<char>(bytes.data() + got, count - got));
        if (n == 0) break;
        got += n;
    }
    bytes.resize(got);
    return bytes;
}

// Tells the browser waiting for the page how far the pass has come, looking at the clock
// only every few MiB so that the pass keeps its speed.
class ReadingProgress {
public:
    explicit ReadingProgress(platform::TextInputStream& stream) : stream_(stream), length_(stream.Length()) {}
    void Note() {
        if (stream_.PositionB() < next_) return;
        next_ = stream_.PositionB() + kStep;
        platform::ReportProgress(stream_.PositionB(), length_);
    }

private:
    static constexpr std::uint64_t kStep = 1 << 20;
    platform::TextInputStream& stream_;
    std::uint64_t length_;
    std::uint64_t next_ = kStep;
};

}  // namespace

// The pass over the log's lines: the run being read (its date, start and lines so far) and
// the index it appends the finished runs to.
class LogIndex::Pass {
public:
    Pass(LogIndex& index, platform::TextInputStream& stream) : index_(index), stream_(stream) {}

    // From byte 0: the heading, then the records. False for an empty log.
    bool Start() {
        if (stream_.IsEOF()) return false;
        const std::string_view heading = stream_.ReadLineView(kLongestLine);
        index_.headingFields_ = static_cast<std::size_t>(std::count(heading.begin(), heading.end(), ',')) + 1;
        for (const auto& field : SplitFields(heading, kMostColumns + 1)) index_.headings_.push_back(StripQuotesFrom(field));
        OpenRun(stream_.PositionB(), 0);
        return true;
    }

    // From the last line of an index of the same log when it was shorter: that line may
    // have been half written, and a CR that ended it may have had its LF written since.
    void Resume(const LogIndex& shorter) {
        index_.headings_ = shorter.headings_;
        index_.headingFields_ = shorter.headingFields_;
        index_.runs_ = shorter.runs_;
        {
            std::lock_guard lock(shorter.marksMutex_);
            index_.marks_ = shorter.marks_;
        }
        Run last = index_.runs_.Pop();
        // The run read on: the last one less its last line, or the one before when that
        // line was all it had (the line read again may carry the earlier run's date).
        if (--last.lineCount == 0 && index_.runs_.size() > 0) last = index_.runs_.Pop();
        OpenRun(last.firstByte, last.lineCount);
        stream_.SetPositionB(static_cast<std::int64_t>(shorter.lastLineStart_));
    }

    void ReadToEnd() {
        ReadingProgress progress(stream_);
        std::string scratch;
        while (!stream_.IsEOF()) {
            const std::uint64_t lineStart = stream_.PositionB();
            const std::string_view date = ReadDate(stream_, scratch);
            if (date != Date()) {
                CloseRun();
                SetDate(date);
                runStart_ = lineStart;
            }
            index_.lastLineStart_ = lineStart;
            // The rest of the run at memory speed (the date holds no quote: they are
            // stripped); whatever it leaves goes through the lines above.
            runLines_ += 1 + stream_.SkipLinesStartingWith(sameDate_, &index_.lastLineStart_);
            progress.Note();
        }
        CloseRun();
    }

private:
    // The run that starts at `start` with `lines` lines read; its date is that of its first line.
    void OpenRun(std::uint64_t start, std::uint64_t lines) {
        runStart_ = start;
        runLines_ = lines;
        SetDate(DateAt(stream_, start));  // empty at the end of the log
        stream_.SetPositionB(static_cast<std::int64_t>(start));
        index_.lastLineStart_ = start;
    }
    // The run's date is sameDate_ less its ",": one string, its room reused from line to
    // line, so a log of a date per line costs no allocation per line.
    std::string_view Date() const { return std::string_view(sameDate_).substr(0, sameDate_.size() - 1); }
    void SetDate(std::string_view date) {
        sameDate_.assign(date);
        sameDate_ += ',';
    }
    void CloseRun() {
        if (runLines_ > 0) index_.runs_.Append(Run{runStart_, runLines_});
        runLines_ = 0;
    }

    LogIndex& index_;
    platform::TextInputStream& stream_;
    std::string sameDate_ = ",";  // the run's date and ",": a line that begins so has that date
    std::uint64_t runStart_ = 0;
    std::uint64_t runLines_ = 0;
};

std::shared_ptr<const LogIndex> LogIndex::Build(platform::TextInputStream& stream, const LogIndex* grown) {
    auto index = std::make_shared<LogIndex>();
    Pass pass(*index, stream);
    if (grown && grown->RunCount() > 0) {
        pass.Resume(*grown);
        pass.ReadToEnd();
    } else if (pass.Start()) {
        pass.ReadToEnd();
    }
    index->length_ = stream.PositionB();
    index->runs_.Seal();
    const std::size_t tail = static_cast<std::size_t>(std::min<std::uint64_t>(kTailBytes, index->length_));
    index->tail_ = ReadRaw(stream.Source(), index->length_ - tail, tail);
    return index;
}

bool LogIndex::GrewInto(platform::TextInputStream& stream) const {
    if (stream.Length() <= length_) return false;
    return ReadRaw(stream.Source(), length_ - tail_.size(), tail_.size()) == tail_;
}

std::pair<std::uint64_t, std::uint64_t> LogIndex::NearestMark(std::size_t run, std::uint64_t line) const {
    std::lock_guard lock(marksMutex_);
    const auto found = marks_.find(run);
    const std::uint64_t k = found == marks_.end() ? 0 : std::min<std::uint64_t>(line / kMarkEvery, found->second.size());
    if (k == 0) return {0, RunAt(run).firstByte};
    return {k * kMarkEvery, found->second[static_cast<std::size_t>(k - 1)]};
}

void LogIndex::NoteMark(std::size_t run, std::uint64_t line, std::uint64_t offset) const {
    if (line == 0 || line % kMarkEvery != 0) return;
    std::lock_guard lock(marksMutex_);
    auto& marks = marks_[run];
    if (line / kMarkEvery == marks.size() + 1) marks.push_back(offset);
}
