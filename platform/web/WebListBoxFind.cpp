// A list box's find: the rows that hold a text, searched where they are kept (a source
// may search its file's bytes) and shown to the browser as "3 of 17".
#include <string>

#include "platform/protocol/Command.h"
#include "platform/runtime/TextCut.h"
#include "platform/runtime/TextFind.h"
#include "platform/web/WebListBox.h"
#include "platform/web/WebSession.h"

namespace platform {
namespace {
// A text typed into a find field; anything longer is a client's mischief, and is cut.
constexpr std::size_t kLongestFind = 1024;
}  // namespace

FindResult WebListBox::Find(const TextFinder& text, bool backward) const {
    const std::optional<std::size_t> from =
        listIndex_ < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(listIndex_));
    if (source_) return source_->Find(text, from, backward, widths_.size());
    return FindByReading(text, from, backward, [&](const RowSource::Take& take) { ReadRows(0, take); });
}

void WebListBox::ShowFound(std::optional<std::size_t> row, std::size_t ordinal, std::size_t total) {
    foundShown_ = true;
    std::string status = "No match";
    if (row && *row < static_cast<std::size_t>(RowCount())) {
        SetListIndex(static_cast<int>(*row));
        status = std::to_string(ordinal) + " of " + std::to_string(total);
    }
    if (WebSession* session = WebSession::Current())
        session->QueueCommand({protocol::CommandType::Found, {ControlID(), status}});
}

void WebListBox::HandleFind(const FindRequest& asked) {
    const FindRequest request{CutText(asked.text, kLongestFind), asked.backward};
    // A row is one line: a text that spans lines is in none.
    if (request.text.empty() || request.text.find_first_of("\r\n") != std::string::npos) return ShowFound({});
    const TextFinder text(request.text);
    const FindResult found = Find(text, request.backward);
    if (found.row) return ShowFound(found.row, found.ordinal, found.total);
    foundShown_ = false;
    NotFound.Raise(*this, request);
    if (foundShown_) return;
    if (found.wrap) return ShowFound(found.wrap, request.backward ? found.total : 1, found.total);
    ShowFound({});
}

}  // namespace platform
