// A list box's rows: held, or read from a source when they are sent, and sent a window at
// a time.
#include <algorithm>
#include <limits>

#include "platform/protocol/PropertyWriter.h"
#include "platform/runtime/RuntimeException.h"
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

std::string Shown(std::string cell) {
    if (cell.size() <= kCellBytes) return cell;
    std::size_t cut = kCellBytes;
    while (cut > 0 && (static_cast<unsigned char>(cell[cut]) & 0xC0) == 0x80) --cut;  // not mid-character
    cell.resize(cut);
    return cell;
}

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

void WebListBox::ReadRows(std::size_t first, const std::function<bool(std::vector<std::string>&)>& take) const {
    if (source_) {
        source_->ReadRows(first, [&](std::vector<std::string>& cells) {
            if (cells.size() > widths_.size()) cells.resize(widths_.size());
            return take(cells);
        });
        return;
    }
    std::vector<std::string> cells;
    for (std::size_t r = first; r < rows_.size(); ++r) {
        cells.clear();
        for (std::size_t c = 0; c < rows_.CellCount(r); ++c) cells.emplace_back(rows_.Cell(r, c));
        if (!take(cells)) return;
    }
}

std::string WebListBox::Cell(int row, int column) const {
    if (row < 0 || row >= RowCount())
        throw OutOfBoundsException("row " + std::to_string(row) + " of " + std::to_string(RowCount()));
    CheckColumn(column);
    if (!source_) return std::string(rows_.Cell(static_cast<std::size_t>(row), static_cast<std::size_t>(column)));
    std::string text;
    ReadRows(static_cast<std::size_t>(row), [&](std::vector<std::string>& cells) {
        if (static_cast<std::size_t>(column) < cells.size()) text = std::move(cells[static_cast<std::size_t>(column)]);
        return false;
    });
    return text;
}

protocol::RowWindow WebListBox::Window() const {
    protocol::RowWindow window;
    window.count = RowCount();
    window.generation = generation_;
    long long first = windowFirst_;
    if (first < 0) first = listIndex_ < 0 ? 0 : listIndex_ - static_cast<long long>(kWindowRows / 2);
    first = std::clamp(first, 0LL, std::max(0LL, window.count - 1));
    window.first = first;
    std::uint64_t bytes = 0;
    try {
        ReadRows(static_cast<std::size_t>(first), [&](std::vector<std::string>& cells) {
            for (auto& cell : cells) {
                bytes += cell.size();
                cell = Shown(std::move(cell));
            }
            window.cells.push_back(std::move(cells));
            return window.cells.size() < kWindowRows && bytes < kWindowBytes;
        });
    } catch (const RuntimeException&) {
        // Rows from a source are read here, while the changes go out: a failure (a drive
        // pulled) goes the way of a handler's, and the browser gets the rows read before it.
        if (WebSession* session = WebSession::Current()) session->ReportUnhandled(std::current_exception());
        else throw;
    }
    return window;
}

}  // namespace platform
