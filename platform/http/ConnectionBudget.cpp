#include "platform/http/ConnectionBudget.h"

#include <sys/resource.h>

#include <algorithm>

namespace platform::http {

ConnectionBudget::Ticket ConnectionBudget::Take(const std::string& address) {
    {
        std::lock_guard lock(mutex_);
        auto& mine = byAddress_[address];
        if (held_ >= total_ || mine >= perAddress_) {
            if (mine == 0) byAddress_.erase(address);
            return nullptr;
        }
        ++held_;
        ++mine;
    }
    // The ticket gives its place back when the last of its holders lets go. It points at
    // the budget only so that it tests true; the deleter frees nothing.
    return Ticket(static_cast<void*>(this), [budget = shared_from_this(), address](void*) { budget->Give(address); });
}

void ConnectionBudget::Give(const std::string& address) {
    std::lock_guard lock(mutex_);
    --held_;
    const auto found = byAddress_.find(address);
    if (found != byAddress_.end() && --found->second == 0) byAddress_.erase(found);
}

std::size_t DescriptorBudget() {
    constexpr rlim_t kReserve = 64;  // log files, downloads' files, listeners, pid file, standard streams
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 256;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = std::min<rlim_t>(limit.rlim_max, 1 << 16);
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    const rlim_t soft = limit.rlim_cur == RLIM_INFINITY ? (1 << 16) : limit.rlim_cur;
    return static_cast<std::size_t>(soft > 2 * kReserve ? soft - kReserve : soft / 2);
}

}  // namespace platform::http
