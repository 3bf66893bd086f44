#include <algorithm>
#include <optional>

#include "logview/LineScan.h"
#include "logview/pgLog.h"
#include "platform/runtime/TextFind.h"

namespace {

// The first (or, with last, the final) line in [begin, end) holding the text: its first byte.
std::optional<std::uint64_t> MatchIn(platform::ByteSource& source, std::uint64_t begin, std::uint64_t end,
                                     const platform::TextFinder& text, bool last) {
    std::optional<std::uint64_t> at;
    if (begin < end) {
        ScanLines(source, begin, end, text, [&](const LineMatch& match) {
            at = match.start;
            return last;
        });
    }
    return at;
}

}  // namespace

void pgLog::lbData_NotFound(platform::WebListBox& /*sender*/, const platform::FindRequest& request) {
    const int shown = lbDates->ListIndex();
    if (shown < 0 || !logStream) return;
    const auto index = block.Index();
    const auto run = static_cast<std::size_t>(shown);
    const std::uint64_t logStart = index->RunAt(0).firstByte;
    const std::uint64_t shownStart = index->RunAt(run).firstByte;
    const std::uint64_t shownEnd = index->RunEnd(run);
    const platform::TextFinder text(request.text);
    auto& source = logStream->Source();

    // The shown date itself has been searched; its own earlier (later) matches come last.
    std::optional<std::uint64_t> at;
    if (!request.backward) {
        at = MatchIn(source, shownEnd, index->Length(), text, false);
        if (!at) at = MatchIn(source, logStart, shownStart, text, false);
    } else {
        at = MatchIn(source, logStart, shownStart, text, true);
        if (!at) at = MatchIn(source, shownEnd, index->Length(), text, true);
    }
    if (!at) return;
    // The run holding that line: the last whose first byte is at or before it.
    std::size_t lo = 0, hi = index->RunCount();
    while (hi - lo > 1) {
        const std::size_t mid = lo + (hi - lo) / 2;
        (index->RunAt(mid).firstByte <= *at ? lo : hi) = mid;
    }
    lbDates->SetListIndex(static_cast<int>(lo));
    const platform::FindResult found = lbData->Find(text, request.backward);
    lbData->ShowFound(found.row, found.ordinal, found.total);
}
