#include "logview/DateList.h"

void DateList::ReadRows(std::size_t first, std::size_t columns, const Take& take) {
    platform::TextInputStream& stream = blocks_.Stream();
    std::vector<std::string> cells;
    for (std::size_t k = first; k < blocks_.size() && columns > 0; ++k) {
        const std::uint64_t start = blocks_.Index()->RunAt(k).firstByte;
        cells.assign(1, blocks_.DateOf(k));
        if (!take(cells, static_cast<std::size_t>(stream.PositionB() - start))) break;
    }
    // Between reads the page holds its stream's place, not a buffer.
    stream.ReleaseBuffer();
}
