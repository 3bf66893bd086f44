#include "logview/SharedLogIndex.h"

#include <future>
#include <mutex>
#include <unordered_map>

namespace {

struct IdentityHash {
    std::size_t operator()(const platform::FileIdentity& id) const {
        std::size_t h = std::hash<std::uint64_t>()(id.inode);
        for (const std::uint64_t part : {id.device, id.size, static_cast<std::uint64_t>(id.modifiedNs)})
            h = h * 1'000'003u ^ std::hash<std::uint64_t>()(part);
        return h;
    }
};

using Pending = std::shared_future<std::shared_ptr<const LogIndex>>;

// One log as it stood: its index while some page holds it, or the pass making it.
struct Entry {
    std::weak_ptr<const LogIndex> built;
    Pending pending;  // valid while the pass runs
};

struct Registry {
    std::mutex mutex;  // guards entries; leaf lock, never held during a pass
    std::unordered_map<platform::FileIdentity, Entry, IdentityHash> entries;

    // Forgets the logs that no page holds any more. Under mutex.
    void Sweep() {
        std::erase_if(entries, [](const auto& item) { return !item.second.pending.valid() && item.second.built.expired(); });
    }
    // The longest live index of the same file that is shorter than it is now. Under mutex.
    std::shared_ptr<const LogIndex> Shorter(const platform::FileIdentity& id) {
        std::shared_ptr<const LogIndex> best;
        for (const auto& [other, entry] : entries) {
            if (!other.SameFile(id) || other.size >= id.size) continue;
            if (auto index = entry.built.lock(); index && (!best || index->Length() > best->Length())) best = std::move(index);
        }
        return best;
    }
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

std::shared_ptr<const LogIndex> SharedLogIndex(const std::shared_ptr<platform::FileByteSource>& file) {
    const platform::FileIdentity id = file->Identity();
    Registry& registry = TheRegistry();
    std::promise<std::shared_ptr<const LogIndex>> promise;
    std::shared_ptr<const LogIndex> shorter;
    {
        std::unique_lock lock(registry.mutex);
        registry.Sweep();
        if (const auto found = registry.entries.find(id); found != registry.entries.end()) {
            if (found->second.pending.valid()) {
                Pending pending = found->second.pending;
                lock.unlock();
                return pending.get();
            }
            if (auto index = found->second.built.lock()) return index;
        }
        shorter = registry.Shorter(id);
        registry.entries[id] = Entry{{}, promise.get_future().share()};
    }
    try {
        // The pass reads the length seen above, whatever is written meanwhile.
        platform::TextInputStream stream(std::make_unique<platform::ByteSourceView>(file, id.size));
        if (shorter && !shorter->GrewInto(stream)) shorter.reset();
        std::shared_ptr<const LogIndex> index = LogIndex::Build(stream, shorter.get());
        {
            std::lock_guard lock(registry.mutex);
            registry.entries[id] = Entry{index, {}};
        }
        promise.set_value(index);
        return index;
    } catch (...) {
        {
            std::lock_guard lock(registry.mutex);
            registry.entries.erase(id);
        }
        promise.set_exception(std::current_exception());
        throw;
    }
}
