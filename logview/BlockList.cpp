#include "logview/BlockList.h"

#include "logview/LogDates.h"
#include "platform/runtime/RuntimeException.h"

dateBlock BlockList::operator[](std::size_t k) const {
    const LogIndex::Run run = index_->RunAt(k);
    // Every run but the last ends with the byte before the next; the last, at the log's end.
    const std::uint64_t end = k + 1 == size() ? EndOf(k) : EndOf(k) - 1;
    return dateBlock{DateOf(k), static_cast<std::int64_t>(run.firstByte), static_cast<std::int64_t>(end), run.lineCount};
}

dateBlock BlockList::at(std::size_t k) const {
    if (k >= size()) throw platform::OutOfBoundsException("block " + std::to_string(k) + " of " + std::to_string(size()));
    return (*this)[k];
}

std::string BlockList::DateOf(std::size_t k) const { return DateAt(*stream_, index_->RunAt(k).firstByte); }
