// A list box's rows: held, or read from a source when they are sent, and sent a window at
// a time.
#include <algorithm>
#include <limits>

#include "platform/protocol/PropertyWriter.h"
#include "platform/runtime/RuntimeException.h"
#include "platform/runtime/TextCut.h"
#include "platform/web/WebListBox.h"
#include "platform/web/WebSession.h"

namespace platform {
namespace {

// What one message carries at most; the browser asks again as it scrolls.
constexpr std::size_t kWindowRows = 300;
constexpr std::uint64_t kWindowBytes = 1 << 20;
// A cell is sent cut to this length: no table cell shows more, and one hostile cell
// must not make a message of hundreds of megabytes.
constexpr std::size_t kCellBytes = 64 * 1024;

std::string Shown(std::string cell) { return CutText(std::move(cell), kCellBytes); }

}  // namespace

void WebListBox::RowsChanged() {
    ++generation_;
    windowFirst_ = -1;
    MarkPending(Property::Rows);
}

void WebListBox::AddRow(std::vector<std::string> cells) {
    if (source_) throw UnsupportedOperationException("rows cannot be added to a list whose rows come from a source");
    rows_.Add(cells, widths_.size());
    RowsChanged();
}

void WebListBox::SetRows(std::unique_ptr<RowSource> source) {
    rows_.Clear();
    source_ = std::move(source);
    if (listIndex_ != -1) {
        listIndex_ = -1;
        MarkPending(Property::ListIndex);
    }
    RowsChanged();
}

void WebListBox::DeleteAllRows() {
    if (rows_.empty() && !source_ && listIndex_ == -1) return;
    rows_.Clear();
    source_.reset();
    listIndex_ = -1;
    RowsChanged();
    MarkPending(Property::ListIndex);
}

int WebListBox::RowCount() const {
    const std::size_t count = source_ ? source_->RowCount() : rows_.size();
    // A list's rows are counted in int by its callers; a source cannot claim more.
    return static_cast<int>(std::min<std::size_t>(count, std::numeric_limits<int>::max()));
}

void WebListBox::ReadRows(std::size_t first, const RowSource::Take& take) const {
    if (source_) {
        source_->ReadRows(first, widths_.size(), [&](std::vector<std::string>& cells, std::size_t cost) {
            if (cells.size() > widths_.size()) cells.resize(widths_.size());
            return take(cells, cost);
        });
        return;
    }
    std::vector<std::string> cells;
    for (std::size_t r = first; r < rows_.size(); ++r) {
        cells.clear();
        std::size_t cost = 0;
        for (std::size_t c = 0; c < rows_.CellCount(r); ++c) cost += cells.emplace_back(rows_.Cell(r, c)).size();
        if (!take(cells, cost)) return;
    }
}

std::string WebListBox::Cell(int row, int column) const {
    if (row < 0 || row >= RowCount())
        throw OutOfBoundsException("row " + std::to_string(row) + " of " + std::to_string(RowCount()));
    CheckColumn(column);
    if (!source_) return std::string(rows_.Cell(static_cast<std::size_t>(row), static_cast<std::size_t>(column)));
    std::string text;
    ReadRows(static_cast<std::size_t>(row), [&](std::vector<std::string>& cells, std::size_t) {
        if (static_cast<std::size_t>(column) < cells.size()) text = std::move(cells[static_cast<std::size_t>(column)]);
        return false;
    });
    return text;
}

protocol::RowWindow WebListBox::Window() const {
    protocol::RowWindow window;
    window.generation = generation_;
    long long first = windowFirst_;
    if (first < 0) first = listIndex_ < 0 ? 0 : listIndex_ - static_cast<long long>(kWindowRows / 2);
    // A source may find fewer rows than it counted (a file cut short): then the window is
    // read again from what is left, and the count that goes out is the new one.
    for (int pass = 0; pass < 4 && window.cells.empty(); ++pass) {
        const int count = RowCount();
        window.first = std::clamp(first, 0LL, std::max(0LL, static_cast<long long>(count) - 1));
        ReadWindow(window);
        if (RowCount() == count) break;
    }
    window.count = RowCount();
    return window;
}

void WebListBox::ReadWindow(protocol::RowWindow& window) const {
    // The budget counts what the rows cost to read, not only what they keep: a row of a
    // million empty fields is as dear as a row of a million letters.
    std::uint64_t bytes = 0;
    try {
        ReadRows(static_cast<std::size_t>(window.first), [&](std::vector<std::string>& cells, std::size_t cost) {
            bytes += cost;
            for (auto& cell : cells) cell = Shown(std::move(cell));
            // A copy of just the cells: no vector keeps the capacity of a hostile line.
            window.cells.emplace_back(std::make_move_iterator(cells.begin()), std::make_move_iterator(cells.end()));
            return window.cells.size() < kWindowRows && bytes < kWindowBytes;
        });
    } catch (const RuntimeException&) {
        // Rows from a source are read here, while the changes go out: a failure (a drive
        // pulled) goes the way of a handler's, and the browser gets the rows read before it.
        if (WebSession* session = WebSession::Current()) session->ReportUnhandled(std::current_exception());
        else throw;
    }
}

}  // namespace platform
