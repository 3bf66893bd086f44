#pragma once
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace platform::http {

// The connections the server holds, in all and per client address. A connection holds a
// ticket for its life; one that gets none is closed at once, so that a host opening
// connections by the thousand neither runs the process out of descriptors nor keeps
// another host's browser waiting. Any thread.
class ConnectionBudget : public std::enable_shared_from_this<ConnectionBudget> {
public:
    using Ticket = std::shared_ptr<void>;

    ConnectionBudget(std::size_t total, std::size_t perAddress) : total_(total), perAddress_(perAddress) {}
    // A ticket, or null when the server or the address holds all it may.
    Ticket Take(const std::string& address);
    std::size_t Total() const { return total_; }

private:
    void Give(const std::string& address);

    std::size_t total_;
    std::size_t perAddress_;
    std::mutex mutex_;  // guards held_ and byAddress_; leaf lock
    std::size_t held_ = 0;
    std::unordered_map<std::string, std::size_t> byAddress_;
};

// The connections this process can hold: its descriptor limit, first raised to the hard
// limit, less a reserve for the log files, the listeners and the rest.
std::size_t DescriptorBudget();

}  // namespace platform::http
