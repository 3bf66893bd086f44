#pragma once
// The wire protocol's names as C++ types, from the one table in Wire.def: the rest of the
// framework names messages, commands, events, control kinds and properties only through these.
#include <array>
#include <bitset>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

namespace platform::protocol {

enum class Direction { ToBrowser, ToServer, Both };

enum class MessageType : unsigned char {
#define WIRE_MESSAGE(Identifier, name, direction, fields) Identifier,
#include "platform/protocol/Wire.def"
};
enum class CommandType : unsigned char {
#define WIRE_COMMAND(Identifier, name, arguments) Identifier,
#include "platform/protocol/Wire.def"
};
enum class EventType : unsigned char {
#define WIRE_EVENT(Identifier, name, kinds, value) Identifier,
#include "platform/protocol/Wire.def"
};
enum class ControlKind : unsigned char {
#define WIRE_KIND(Identifier, name) Identifier,
#include "platform/protocol/Wire.def"
};
enum class Property : unsigned char {
#define WIRE_PROPERTY(Identifier, name, kinds, type) Identifier,
#include "platform/protocol/Wire.def"
};

// One row of the table: the name on the wire and what the table says of it.
struct Entry {
    std::string_view name;
    std::string_view fields;  // a message's fields, a command's arguments, an event's value, a property's kinds
    Direction direction = Direction::ToBrowser;
};

namespace detail {
inline constexpr Entry kMessages[] = {
#define WIRE_MESSAGE(Identifier, name, direction, fields) {name, fields, Direction::direction},
#include "platform/protocol/Wire.def"
};
inline constexpr Entry kCommands[] = {
#define WIRE_COMMAND(Identifier, name, arguments) {name, arguments},
#include "platform/protocol/Wire.def"
};
inline constexpr Entry kEvents[] = {
#define WIRE_EVENT(Identifier, name, kinds, value) {name, value, Direction::ToServer},
#include "platform/protocol/Wire.def"
};
inline constexpr Entry kKinds[] = {
#define WIRE_KIND(Identifier, name) {name, ""},
#include "platform/protocol/Wire.def"
};
inline constexpr Entry kProperties[] = {
#define WIRE_PROPERTY(Identifier, name, kinds, type) {name, kinds},
#include "platform/protocol/Wire.def"
};
}  // namespace detail

inline constexpr std::size_t kPropertyCount = std::size(detail::kProperties);

// Which properties of a control are waiting to go to the browser.
using PropertySet = std::bitset<kPropertyCount>;

constexpr const Entry& Describe(MessageType t) { return detail::kMessages[static_cast<std::size_t>(t)]; }
constexpr const Entry& Describe(CommandType t) { return detail::kCommands[static_cast<std::size_t>(t)]; }
constexpr const Entry& Describe(EventType t) { return detail::kEvents[static_cast<std::size_t>(t)]; }
constexpr const Entry& Describe(ControlKind k) { return detail::kKinds[static_cast<std::size_t>(k)]; }
constexpr const Entry& Describe(Property p) { return detail::kProperties[static_cast<std::size_t>(p)]; }

// The name on the wire.
template <class T>
constexpr std::string_view Name(T value) {
    return Describe(value).name;
}

// The event of that name, or nothing for a name the table does not have.
std::optional<EventType> EventNamed(std::string_view name);
// The message type of that name, or nothing.
std::optional<MessageType> MessageNamed(std::string_view name);

// Every entry of a kind, in table order (for tests and checks that walk the table).
template <class T>
constexpr auto All() {
    constexpr std::size_t count = std::is_same_v<T, MessageType>   ? std::size(detail::kMessages)
                                  : std::is_same_v<T, CommandType> ? std::size(detail::kCommands)
                                  : std::is_same_v<T, EventType>   ? std::size(detail::kEvents)
                                  : std::is_same_v<T, ControlKind> ? std::size(detail::kKinds)
                                                                   : kPropertyCount;
    std::array<T, count> all{};
    for (std::size_t i = 0; i < count; ++i) all[i] = static_cast<T>(i);
    return all;
}

}  // namespace platform::protocol
