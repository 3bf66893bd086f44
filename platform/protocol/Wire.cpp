/*
 * Maps a wire name back to its enum value by walking All<T>() in table order and comparing each
 * entry's Name; the first match wins, and an unknown name gives nullopt.
 */
#include "platform/protocol/Wire.h"

namespace platform::protocol {
namespace {

template <class T>
std::optional<T> Named(std::string_view name) {
    for (const T value : All<T>())
        if (Name(value) == name) return value;
    return std::nullopt;
}

}  // namespace

std::optional<EventType> EventNamed(std::string_view name) { return Named<EventType>(name); }
std::optional<MessageType> MessageNamed(std::string_view name) { return Named<MessageType>(name); }

}  // namespace platform::protocol
