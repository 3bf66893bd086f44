#include <atomic>
#include <string>
#include <string_view>

#include "logview/LineFields.h"
#include "logview/LogDates.h"
#include "logview/SharedLogIndex.h"
#include "logview/pgLog.h"
#include "platform/runtime/Print.h"

namespace {

// The heading line's fields: the date list's heading, then the table's, the table grown to
// as many columns as the heading names (up to kMostColumns), so that no field is hidden.
void SetHeadings(const LogIndex& index, platform::WebListBox& dates, platform::WebListBox& table) {
    const auto& fields = index.Headings();
    if (fields.empty()) return;  // an empty file has no heading line: the lists keep theirs
    dates.SetHeading(0, fields[0]);
    if (index.HeadingFieldCount() - 1 > kMostColumns) {
        // No real log comes near it; a hostile heading of thousands of fields would make
        // as many columns, check boxes and cookies. The fields past it are not shown.
        static std::atomic<bool> noted{false};
        if (!noted.exchange(true))
            platform::PrintError("The log's heading names " + std::to_string(index.HeadingFieldCount() - 1) +
                                 " columns; the first " + std::to_string(kMostColumns) + " are shown");
    }
    const auto columns = static_cast<int>(fields.size() - 1);
    if (columns > table.ColumnCount()) table.SetColumnCount(columns);
    for (int i = 0; i < columns; ++i) table.SetHeading(i, fields[static_cast<std::size_t>(i) + 1]);
}

}  // namespace

void pgLog::CreateBlockArray() {
    // The log file is indexed once for every page that opens it as it is; a stand-in
    // stream is read through here.
    std::shared_ptr<const LogIndex> index = logSource_ ? SharedLogIndex(logSource_) : LogIndex::Build(*logStream);
    SetHeadings(*index, *lbDates, *lbData);
    block = BlockList(std::move(index), *logStream);
    logStream->SetPositionB(static_cast<std::int64_t>(block.Index()->Length()));
}

std::optional<dateBlock> pgLog::FindBlock(const std::string& date) const {
    // Dates live in the log, not in memory: read one after another, through the buffer.
    for (std::size_t k = 0; k < block.size(); ++k)
        if (block.DateOf(k) == date) return block[k];
    return std::nullopt;
}

std::string pgLog::StripQuotes(std::string_view s) { return StripQuotesFrom(s); }
