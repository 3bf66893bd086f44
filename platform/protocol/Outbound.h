#pragma once
// The messages the server sends to a browser, as their JSON texts.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/protocol/Command.h"
#include "platform/protocol/PropertyWriter.h"

namespace platform::protocol {

// The page painted whole: the root control's id, the page's style sheet, every control
// (parents before children) and the queued commands.
std::string PageMessage(const std::string& rootId, const std::string& styleSheet,
                        std::vector<PropertyWriter> controls, const std::vector<Command>& commands);
// The changes since the last message: new and changed controls, parents first, the ids of
// removed ones, and the queued commands.
std::string UpdateMessage(std::vector<PropertyWriter> controls, const std::vector<std::string>& removed,
                          const std::vector<Command>& commands);
// How far the making of the page has come, done of total.
std::string ProgressMessage(std::uint64_t done, std::uint64_t total);
// The application had no page to show.
std::string NoPageMessage();
// The server has no session of that id: the browser starts afresh.
std::string GoneMessage();
// The heartbeat, the same text both ways, so that it is answered without being parsed.
const std::string& BeatMessage();

}  // namespace platform::protocol
