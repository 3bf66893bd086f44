#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Rows that a list box reads when it sends them, instead of holding their text: a list
// of a million rows then costs the server what the rows in the browser's view cost.
// Used on the owning session's thread only.
class RowSource {
public:
    // Hands over one row: its cells (take may move from them) and the bytes it cost to
    // read, which may be far more than the cells hold. Returns false to stop.
    using Take = std::function<bool(std::vector<std::string>& cells, std::size_t cost)>;

    virtual ~RowSource() = default;
    // May fall when a read finds that rows are gone (a file cut short since).
    virtual std::size_t RowCount() const = 0;
    // Hands the cells of each row from `first` on to `take`, in order, at most `columns`
    // cells a row, until take returns false or the rows end.
    virtual void ReadRows(std::size_t first, std::size_t columns, const Take& take) = 0;
};

}  // namespace platform
