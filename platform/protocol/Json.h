#pragma once
// Internal to platform/protocol: the JSON library, which no other room sees.
#include <nlohmann/json.hpp>

#include "platform/protocol/PropertyWriter.h"

namespace platform::protocol {

using Json = nlohmann::json;

struct PropertyWriter::Record {
    Json object = Json::object();
};

// Texts from the log are bytes; invalid UTF-8 is replaced (U+FFFD), never a failure.
inline std::string DumpJson(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace platform::protocol
