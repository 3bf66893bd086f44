#pragma once
// The messages a browser sends, parsed. A browser is untrusted: whatever it sends is taken
// apart without throwing, and anything of the wrong shape comes out as unknown.
#include <optional>
#include <string>
#include <string_view>

#include "platform/protocol/Wire.h"

namespace platform::protocol {

// A user's action on a control, as the browser reported it; absent parts were not sent,
// and a name the table does not have leaves type empty.
struct BrowserEvent {
    std::optional<EventType> type;
    std::optional<long long> number;  // an integer value
    std::optional<bool> flag;         // a boolean value, or an object's "back"
    std::optional<std::string> text;  // an object's "text"
};

struct InboundMessage {
    std::optional<MessageType> type;  // empty: malformed, or not a message a browser sends
    std::string controlId;            // an event's control
    BrowserEvent event;
    std::string text;                 // a report's text
};

InboundMessage ParseInbound(std::string_view text);

// An event message as the browser script writes it; value is JSON text, empty for none
// (for the test harness and the fuzzers). Throws on a value that is not JSON.
std::string EventMessage(const std::string& controlId, const std::string& eventName, const std::string& value);

}  // namespace platform::protocol
