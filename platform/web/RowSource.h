#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class TextFinder;

// What a search of a list's rows came to. `row` is the next row that holds the text after
// the row searched from (before it, searching back), or the first (last) when none was
// given; `ordinal` is its place, from 1, among the rows that hold it, and `total` their
// count. `wrap` is where to go when nothing lies further: the first (last) such row.
struct FindResult {
    std::optional<std::size_t> row;
    std::size_t ordinal = 0;
    std::size_t total = 0;
    std::optional<std::size_t> wrap;
};

// Builds a FindResult from the matching rows, given in increasing order.
class FindTally {
public:
    FindTally(std::optional<std::size_t> from, bool backward) : from_(from), backward_(backward) {}
    void Add(std::size_t row) {
        ++result_.total;
        if (!first_) first_ = row;
        last_ = row;
        const bool further = !from_ || (backward_ ? row < *from_ : row > *from_);
        if (further && (backward_ || !result_.row)) {
            result_.row = row;
            result_.ordinal = result_.total;
        }
    }
    FindResult Result() const {
        FindResult result = result_;
        result.wrap = backward_ ? last_ : first_;
        return result;
    }

private:
    std::optional<std::size_t> from_;
    bool backward_;
    std::optional<std::size_t> first_, last_;
    FindResult result_;
};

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
    // The rows whose cells (the first `columns`) hold the text. This one reads every row
    // through ReadRows; a source that can search its bytes faster says so by its own.
    virtual FindResult Find(const TextFinder& text, std::optional<std::size_t> from, bool backward,
                            std::size_t columns);
};

// The rows that hold the text, found by reading every row that readAll hands over, from 0.
FindResult FindByReading(const TextFinder& text, std::optional<std::size_t> from, bool backward,
                         const std::function<void(const RowSource::Take&)>& readAll);

}  // namespace platform
