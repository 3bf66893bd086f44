/*
 * Stores runs in chunks held by shared pointers. Append opens a chunk when the last one cannot
 * take a run, Last copies a shared last chunk before any change, and Pop takes runs off the end. A
 * copy shares every chunk and owns none, so its first change copies only the last chunk.
 */
#include "logview/RunList.h"

#include <algorithm>
#include <limits>

namespace {
// The largest offset or line count a narrow entry holds.
constexpr std::uint64_t kNarrowMost = std::numeric_limits<std::uint32_t>::max();
}

bool RunList::Chunk::Takes(const Run& run) const {
    if (size() == kChunkRuns) return false;
    // A wide chunk holds only runs too long for a narrow one: each is 4 G lines of the log.
    if (wide) return run.lineCount > kNarrowMost;
    // Worked example: with base 100, a run at byte 100 + 2^32 is 2^32 on, one more than
    // kNarrowMost, so it opens a new chunk.
    return run.firstByte - base <= kNarrowMost && run.lineCount <= kNarrowMost;
}

// The copy owns no chunk, so its first Append or Pop copies the last chunk through Last instead of
// changing the other list's runs.
RunList::RunList(const RunList& other) : chunks_(other.chunks_), size_(other.size_), lastOwned_(false) {}

RunList& RunList::operator=(const RunList& other) {
    chunks_ = other.chunks_;
    size_ = other.size_;
    lastOwned_ = false;
    return *this;
}

const RunList::Chunk& RunList::ChunkOf(std::size_t k) const {
    // Chunks are full but where a run did not fit: found by their first runs.
    const auto after = std::upper_bound(chunks_.begin(), chunks_.end(), k,
                                        [](std::size_t run, const auto& chunk) { return run < chunk->first; });
    return **(after - 1);
}

RunList::Run RunList::At(std::size_t k) const {
    const Chunk& chunk = ChunkOf(k);
    const std::size_t i = k - chunk.first;
    if (chunk.wide) return chunk.wideRuns[i];
    return Run{chunk.base + chunk.narrow[i].offset, chunk.narrow[i].lineCount};
}

RunList::Chunk& RunList::Last() {
    if (!lastOwned_) {
        // Copying before the first change keeps a list that shares this chunk from seeing the runs
        // added or removed here.
        chunks_.back() = std::make_shared<Chunk>(*chunks_.back());
        lastOwned_ = true;
    }
    return *chunks_.back();
}

void RunList::Append(Run run) {
    if (chunks_.empty() || !chunks_.back()->Takes(run)) {
        // Trims the chunk being left, and only if this list owns it.
        Seal();
        auto chunk = std::make_shared<Chunk>();
        chunk->base = run.firstByte;
        chunk->first = size_;
        chunk->wide = run.lineCount > kNarrowMost;
        // A log that filled a chunk will likely fill the next: it is made whole at once.
        if (!chunks_.empty() && !chunk->wide) chunk->narrow.reserve(kChunkRuns);
        chunks_.push_back(std::move(chunk));
        lastOwned_ = true;
    }
    Chunk& chunk = Last();
    if (chunk.wide)
        chunk.wideRuns.push_back(run);
    else
        chunk.narrow.push_back(Narrow{static_cast<std::uint32_t>(run.firstByte - chunk.base),
                                      static_cast<std::uint32_t>(run.lineCount)});
    ++size_;
}

// Requires a non-empty list.
RunList::Run RunList::Pop() {
    const Run run = At(size_ - 1);
    Chunk& chunk = Last();
    if (chunk.wide)
        chunk.wideRuns.pop_back();
    else
        chunk.narrow.pop_back();
    --size_;
    if (chunk.size() == 0) {
        chunks_.pop_back();
        // The chunk now last may be shared with a copy, so it is not assumed owned.
        lastOwned_ = false;
    }
    return run;
}

void RunList::Seal() {
    // A shared chunk is left as it is, since another list holds it too.
    if (chunks_.empty() || !lastOwned_) return;
    chunks_.back()->narrow.shrink_to_fit();
    chunks_.back()->wideRuns.shrink_to_fit();
}

std::size_t RunList::Bytes() const {
    // Counts capacity, not size, and counts each chunk fully even when another list shares it.
    std::size_t bytes = chunks_.capacity() * sizeof(chunks_[0]);
    for (const auto& chunk : chunks_)
        bytes += sizeof(Chunk) + chunk->narrow.capacity() * sizeof(Narrow) + chunk->wideRuns.capacity() * sizeof(Run);
    return bytes;
}
