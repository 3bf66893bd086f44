#pragma once
#include <string>
#include <vector>

#include "platform/protocol/Wire.h"

namespace platform::protocol {

// Something for the browser to do after it has applied a batch of changes, in order; the
// arguments are those the table gives the command, as texts.
struct Command {
    CommandType type;
    std::vector<std::string> args;
};

}  // namespace platform::protocol
