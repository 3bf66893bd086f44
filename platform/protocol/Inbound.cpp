/*
 * Turns a browser's JSON text into an InboundMessage without throwing, and builds event messages
 * the way the browser script writes them. ParseInbound parses with exceptions off, reads the "t"
 * name, drops any type whose direction is ToBrowser, and only then reads the event or report
 * fields through TextField and Event, so a field of the wrong type is skipped rather than failing.
 */
#include "platform/protocol/Inbound.h"

#include "platform/protocol/Json.h"

namespace platform::protocol {
namespace {

// A field's text, or empty when it is missing or not a text: a wrong type is ignored, never thrown.
std::string TextField(const Json& message, const char* key) {
    const auto found = message.find(key);
    return found != message.end() && found->is_string() ? found->get<std::string>() : std::string();
}

BrowserEvent Event(const Json& message) {
    BrowserEvent event;
    event.type = EventNamed(TextField(message, "name"));
    const auto value = message.find("value");
    if (value != message.end()) {
        // Only integers fill number; a value such as 1.5 is left out.
        if (value->is_boolean()) event.flag = value->get<bool>();
        else if (value->is_number_integer()) event.number = value->get<long long>();
        else if (value->is_object()) {
            const auto text = value->find("text");
            if (text != value->end() && text->is_string()) event.text = text->get<std::string>();
            const auto back = value->find("back");
            if (back != value->end() && back->is_boolean()) event.flag = back->get<bool>();
        }
    }
    return event;
}

}  // namespace

InboundMessage ParseInbound(std::string_view text) {
    InboundMessage result;
    // With a null callback and exceptions off, malformed text gives a discarded value, which is
    // not an object, so the result keeps an empty type.
    const Json message = Json::parse(text, nullptr, false);
    if (!message.is_object()) return result;
    result.type = MessageNamed(TextField(message, "t"));
    if (result.type && Describe(*result.type).direction == Direction::ToBrowser) result.type.reset();
    if (result.type == MessageType::Event) {
        result.controlId = TextField(message, "id");
        result.event = Event(message);
    } else if (result.type == MessageType::Report) {
        result.text = TextField(message, "text");
    }
    return result;
}

std::string EventMessage(const std::string& controlId, const std::string& eventName, const std::string& value) {
    Json message{{"t", std::string(Name(MessageType::Event))}, {"id", controlId}, {"name", eventName}};
    // This parse throws on text that is not JSON, unlike the one in ParseInbound.
    if (!value.empty()) message["value"] = Json::parse(value);
    return message.dump();
}

}  // namespace platform::protocol
