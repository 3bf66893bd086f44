/*
 * Searches a row source by reading it whole: rows from 0 are fed in order to a FindTally, whose
 * rule wants matches in increasing order.
 */
#include "platform/web/RowSource.h"

#include "platform/runtime/TextFind.h"

namespace platform {

FindResult FindByReading(const TextFinder& text, std::optional<std::size_t> from, bool backward,
                         const std::function<void(const RowSource::Take&)>& readAll) {
    FindTally tally(from, backward);
    std::size_t row = 0;
    readAll([&](std::vector<std::string>& cells, std::size_t) {
        for (const auto& cell : cells) {
            if (text.In(cell)) {
                tally.Add(row);
                // A row counts once, however many of its cells match.
                break;
            }
        }
        ++row;
        // Returning true never stops the read, so every row is tallied.
        return true;
    });
    return tally.Result();
}

FindResult RowSource::Find(const TextFinder& text, std::optional<std::size_t> from, bool backward,
                           std::size_t columns) {
    return FindByReading(text, from, backward, [&](const Take& take) { ReadRows(0, columns, take); });
}

}  // namespace platform
