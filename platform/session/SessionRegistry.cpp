/*
 * Keeps the live sessions in a map guarded by mutex_ and decides which ones end: Sweep drops the
 * abandoned, Add ends idle ones to stay within the cap and the per-address share, and EndAll drops
 * every one. Ended sessions are gathered under the lock and released after it by posting each an
 * empty task that holds its last reference, so a session is destroyed on its own queue once its
 * pending work is done. StartSweeping runs Sweep on a thread that the destructor stops and joins.
 */
#include "platform/session/SessionRegistry.h"

#include "platform/runtime/Memory.h"

#include <optional>

namespace platform::session {

SessionRegistry::SessionRegistry(std::size_t capacity, Clock::duration grace, Clock::duration unattachedGrace,
                                 std::size_t perAddress)
    : capacity_(capacity), grace_(grace), unattachedGrace_(unattachedGrace), perAddress_(perAddress) {}

SessionRegistry::~SessionRegistry() {
    {
        std::lock_guard lock(sweeperMutex_);
        stopping_ = true;
    }
    sweeperWake_.notify_all();
    if (sweeper_.joinable()) sweeper_.join();
}

bool SessionRegistry::Add(std::shared_ptr<SessionBase> session) {
    // Sweep takes mutex_ itself, so it runs here before the lock; abandoned sessions are gone
    // before the loops below pick among idle ones.
    if (Count() >= capacity_) Sweep();
    std::vector<std::shared_ptr<SessionBase>> ended;  // released after the lock
    bool added = false;
    {
        std::lock_guard lock(mutex_);
        const std::string& address = session->ClientAddress();
        // One address (a script opening start pages by the hundred) makes room among its
        // own sessions and never takes the others'.
        if (perAddress_ > 0)
            while (CountOf(address) >= perAddress_)
                if (!EndOneIdle(ended, address, true)) break;
        // A burst of start pages that never run must not keep a real browser out.
        while (sessions_.size() >= capacity_)
            if (!EndOneIdle(ended, address, false)) break;
        // Checked again because both loops stop when nothing idle is left; with capacity 2 and
        // both sessions attached, nothing ends and the new session is refused.
        added = sessions_.size() < capacity_ && (perAddress_ == 0 || CountOf(address) < perAddress_);
        if (added) sessions_.emplace(session->Identifier(), std::move(session));
    }
    Release(ended);
    return added;
}

std::size_t SessionRegistry::CountOf(const std::string& address) const {
    std::size_t count = 0;
    for (const auto& [id, session] : sessions_) count += session->ClientAddress() == address;
    return count;
}

bool SessionRegistry::EndOneIdle(std::vector<std::shared_ptr<SessionBase>>& ended, const std::string& address,
                                 bool onlyThere) {
    auto chosen = sessions_.end();
    std::optional<Clock::time_point> chosenSince;
    for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
        const auto since = it->second->IdleSince();
        if (!since) continue;
        const bool mine = it->second->ClientAddress() == address;
        if (onlyThere && !mine) continue;
        const bool chosenMine = chosen != sessions_.end() && chosen->second->ClientAddress() == address;
        // Ranking: the given address before others, then never attached before once attached, then
        // the earliest idle time; a session with a browser attached has no IdleSince and is never
        // chosen.
        const bool better = chosen == sessions_.end() || (mine && !chosenMine) ||
                            (mine == chosenMine && !it->second->EverAttached() && chosen->second->EverAttached()) ||
                            (mine == chosenMine && it->second->EverAttached() == chosen->second->EverAttached() &&
                             *since < *chosenSince);
        if (better) {
            chosen = it;
            chosenSince = since;
        }
    }
    if (chosen == sessions_.end()) return false;
    // Moved into ended rather than destroyed here, so the session's destructor never runs under
    // mutex_.
    ended.push_back(std::move(chosen->second));
    sessions_.erase(chosen);
    return true;
}

void SessionRegistry::Release(std::vector<std::shared_ptr<SessionBase>>& ended) {
    // The lambda holds a copy of the pointer, so the session lives until its queue runs this task
    // after everything posted before it; clearing ended drops the caller's copies.
    for (auto& session : ended) session->Post([keep = session] {});
    ended.clear();
}

std::shared_ptr<SessionBase> SessionRegistry::Find(const std::string& identifier) const {
    std::lock_guard lock(mutex_);
    const auto found = sessions_.find(identifier);
    return found == sessions_.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<SessionBase>> SessionRegistry::All() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<SessionBase>> all;
    all.reserve(sessions_.size());
    for (const auto& [id, session] : sessions_) all.push_back(session);
    return all;
}

std::size_t SessionRegistry::Count() const {
    std::lock_guard lock(mutex_);
    return sessions_.size();
}

std::size_t SessionRegistry::Sweep(Clock::time_point now) {
    std::vector<std::shared_ptr<SessionBase>> ended;  // released after the lock
    {
        std::lock_guard lock(mutex_);
        for (auto it = sessions_.begin(); it != sessions_.end();) {
            if (it->second->IsAbandoned(now, grace_, unattachedGrace_)) {
                ended.push_back(std::move(it->second));
                it = sessions_.erase(it);
            } else {
                ++it;
            }
        }
    }
    const std::size_t count = ended.size();
    Release(ended);
    return count;
}

void SessionRegistry::EndAll() {
    std::unordered_map<std::string, std::shared_ptr<SessionBase>> ended;  // released after the lock
    {
        std::lock_guard lock(mutex_);
        // Swapping empties the map in one step under the lock; the sessions are released outside
        // it.
        ended.swap(sessions_);
    }
    for (auto& [id, session] : ended) session->Post([keep = session] {});
}

void SessionRegistry::StartSweeping(Clock::duration interval) {
    sweeper_ = std::thread([this, interval] {
        std::unique_lock lock(sweeperMutex_);
        bool ended = false;
        // wait_for returns true once stopping_ is set, which ends the loop; otherwise it times out
        // after each interval and a sweep follows.
        while (!sweeperWake_.wait_for(lock, interval, [this] { return stopping_; })) {
            lock.unlock();
            // Sessions ended by the last sweep have been freed on their queues by now: what
            // they held goes back to the system, so the daemon shrinks after a busy spell.
            if (ended) ReturnFreeMemory();
            ended = Sweep() > 0;
            lock.lock();
        }
    });
}

}  // namespace platform::session
