/*
 * Builds each message the server sends as a JSON object whose "t" field holds the message type's
 * wire name, adds that message's own fields and serializes it with DumpJson. Control records are
 * moved out of the PropertyWriter objects the builders receive, and commands become objects
 * holding "kind" and "args". The heartbeat text is built once and reused.
 */
#include "platform/protocol/Outbound.h"

#include "platform/protocol/Json.h"

namespace platform::protocol {
namespace {

Json Message(MessageType type) { return Json{{"t", std::string(Name(type))}}; }

Json Controls(std::vector<PropertyWriter>& controls) {
    Json list = Json::array();
    // Each writer's object is moved out of its record, so the writers are not to be read again;
    // the array keeps the vector's order, parents before children.
    for (auto& control : controls) list.push_back(std::move(control.Take().object));
    return list;
}

Json Commands(const std::vector<Command>& commands) {
    Json list = Json::array();
    for (const auto& command : commands)
        list.push_back(Json{{"kind", std::string(Name(command.type))}, {"args", command.args}});
    return list;
}

}  // namespace

std::string PageMessage(const std::string& rootId, const std::string& styleSheet,
                        std::vector<PropertyWriter> controls, const std::vector<Command>& commands) {
    Json message = Message(MessageType::Page);
    message["root"] = rootId;
    message["styles"] = styleSheet;
    message["controls"] = Controls(controls);
    message["commands"] = Commands(commands);
    return DumpJson(message);
}

std::string UpdateMessage(std::vector<PropertyWriter> controls, const std::vector<std::string>& removed,
                          const std::vector<Command>& commands) {
    Json message = Message(MessageType::Update);
    message["controls"] = Controls(controls);
    message["removed"] = removed;
    message["commands"] = Commands(commands);
    return DumpJson(message);
}

std::string ProgressMessage(std::uint64_t done, std::uint64_t total) {
    Json message = Message(MessageType::Progress);
    message["done"] = done;
    message["total"] = total;
    return DumpJson(message);
}

std::string NoPageMessage() { return DumpJson(Message(MessageType::NoPage)); }
std::string GoneMessage() { return DumpJson(Message(MessageType::Gone)); }

const std::string& BeatMessage() {
    // A function-local static is built once, on the first call, and is thread-safe in C++11 and
    // later; every caller then gets the same text.
    static const std::string beat = DumpJson(Message(MessageType::Beat));
    return beat;
}

}  // namespace platform::protocol
