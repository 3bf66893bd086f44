/*
 * Implements the list box's columns, selection and browser events. The column count sizes widths_
 * and headings_ and cuts the rows to match; per-column setters check the index and mark the whole
 * list pending. Selection from code and from the browser both pass through SetListIndex, which
 * raises SelectionChanged. A browser's own choice is then unmarked so it is not echoed back.
 * Scroll events move windowFirst_, and rows go out as a window.
 */
#include "platform/web/WebListBox.h"

#include <cstdio>

#include "platform/protocol/PropertyWriter.h"
#include "platform/runtime/RuntimeException.h"

namespace platform {
namespace {
// Keeps only the low 24 bits as #rrggbb, for example 0x12FF8040 gives #ff8040; the buffer fits
// seven characters and the terminator.
std::string Hex(int rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", rgb & 0xFFFFFF);
    return text;
}
}  // namespace

WebListBox::WebListBox(std::string name) : WebControl(protocol::ControlKind::ListBox, std::move(name)) {}

void WebListBox::CheckColumn(int column) const {
    if (column < 0 || column >= ColumnCount())
        throw OutOfBoundsException("column " + std::to_string(column) + " of " + std::to_string(ColumnCount()));
}

void WebListBox::SetColumnCount(int count) {
    // At least one column always remains; zero or a negative count becomes 1.
    if (count < 1) count = 1;
    if (count == ColumnCount()) return;
    // Added columns get width "*" and an empty heading; shrinking drops the trailing entries, and
    // rows are truncated to the new count.
    widths_.resize(static_cast<std::size_t>(count), "*");
    headings_.resize(static_cast<std::size_t>(count));
    rows_.Truncate(widths_.size());
    MarkPending(Property::ColumnWidths);
    MarkPending(Property::Headings);
    RowsChanged();
}

void WebListBox::SetColumnWidths(const std::string& widths) {
    // Earlier widths are not kept: every column restarts at "*", and an empty or missing entry
    // leaves it so, while entries past the column count are ignored. With three columns, "50,,2*"
    // gives 50,*,2* and "40" gives 40,*,*.
    std::vector<std::string> next(widths_.size(), "*");
    std::size_t column = 0, start = 0;
    while (column < next.size() && start <= widths.size()) {
        const auto comma = widths.find(',', start);
        const auto end = comma == std::string::npos ? widths.size() : comma;
        std::string entry = widths.substr(start, end - start);
        if (!entry.empty()) next[column] = std::move(entry);
        ++column;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // Assign compares whole vectors, so an identical list marks nothing.
    Assign(widths_, std::move(next), Property::ColumnWidths);
}

std::string WebListBox::ColumnWidths() const {
    std::string joined;
    for (std::size_t i = 0; i < widths_.size(); ++i) joined += (i ? "," : "") + widths_[i];
    return joined;
}

void WebListBox::SetColumnEntry(std::vector<std::string>& entries, int column, std::string text,
                                Property property) {
    CheckColumn(column);
    auto& field = entries[static_cast<std::size_t>(column)];
    if (field == text) return;
    field = std::move(text);
    MarkPending(property);
}

const std::string& WebListBox::ColumnWidth(int column) const {
    CheckColumn(column);
    return widths_[static_cast<std::size_t>(column)];
}

void WebListBox::SetColumnWidth(int column, std::string width) {
    SetColumnEntry(widths_, column, std::move(width), Property::ColumnWidths);
}

const std::string& WebListBox::Heading(int column) const {
    CheckColumn(column);
    return headings_[static_cast<std::size_t>(column)];
}

void WebListBox::SetHeading(int column, std::string text) { SetColumnEntry(headings_, column, std::move(text), Property::Headings); }

void WebListBox::SetHeaderStyle(std::shared_ptr<WebStyle> style) {
    headerStyle_ = style ? std::move(style) : WebStyle::Default();
}

void WebListBox::SetSelectionStyle(std::shared_ptr<WebStyle> style) {
    selectionStyle_ = style ? std::move(style) : WebStyle::Default();
}

void WebListBox::SetListIndex(int index) {
    if (index < -1 || index >= RowCount())
        throw OutOfBoundsException("list index " + std::to_string(index) + " of " + std::to_string(RowCount()));
    // The range check comes first, so an invalid index throws even when nothing would change; -1
    // means no selection.
    if (index == listIndex_) return;
    listIndex_ = index;
    MarkPending(Property::ListIndex);
    // Raised after the new index is stored and marked, so a handler that sets another index
    // re-enters here and wins.
    SelectionChanged.Raise(*this);
}

void WebListBox::HandleBrowserEvent(const BrowserEvent& event) {
    // Find events are consumed even when the list is not findable.
    if (event.type == protocol::EventType::Find && event.text) {
        if (findable_) HandleFind({*event.text, event.flag.value_or(false)});
        return;
    }
    if (event.type == protocol::EventType::Rows && event.number) {
        // The browser scrolled to rows it does not hold. Any row number is safe: the window is clamped.
        windowFirst_ = std::max(0LL, *event.number);
        MarkPending(Property::Rows);
        return;
    }
    if (event.type != protocol::EventType::SelectionChanged || !event.number) return;
    // A stale or forged index is ignored rather than trusted.
    if (*event.number < -1 || *event.number >= RowCount()) return;
    // The cast cannot overflow after the range check against RowCount.
    const int chosen = static_cast<int>(*event.number);
    SetListIndex(chosen);
    // When a handler moved the selection elsewhere, the mark stays and the browser gets the
    // handler's choice.
    if (listIndex_ == chosen) UnmarkPending(Property::ListIndex);  // unless a handler chose otherwise
}

void WebListBox::WriteProperties(protocol::PropertyWriter& w) const {
    WebControl::WriteProperties(w);
    w.Write(Property::ColumnWidths, widths_);
    w.Write(Property::Headings, headings_);
    w.Write(Property::HasHeading, hasHeading_);
    w.Write(Property::PrimaryRowColor, Hex(primaryRowColor_));
    w.Write(Property::AlternateRowColor, Hex(alternateRowColor_));
    w.Write(Property::MinimumRowHeight, minimumRowHeight_);
    w.Write(Property::Multiline, multiline_);
    // Rows are written only when the writer asks, and only the current window, not every row.
    if (w.Wants(Property::Rows)) w.Write(Property::Rows, Window());
    w.Write(Property::ListIndex, listIndex_);
    w.Write(Property::Findable, findable_);
}

}  // namespace platform
