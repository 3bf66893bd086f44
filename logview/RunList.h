#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The runs of an index in file order, 8 bytes a run: runs stand in chunks, each run as its
// offset from its chunk's first run and its line count, both 32-bit. A run more than 4 GiB on
// from its chunk's start starts a new chunk; a run of more than 4 G lines goes to a wide
// chunk of 16-byte runs, which holds only such runs.
// A copy shares the chunks it does not change: an index of a grown log costs the runs added.
class RunList {
public:
    struct Run {
        std::uint64_t firstByte;
        std::uint64_t lineCount;
    };

    std::size_t size() const { return size_; }
    Run At(std::size_t k) const;
    void Append(Run run);
    Run Pop();
    // Gives back the room the last chunk holds beyond its runs.
    void Seal();
    std::size_t Bytes() const;

    RunList() = default;
    RunList(const RunList& other);
    RunList& operator=(const RunList& other);

private:
    static constexpr std::size_t kChunkRuns = 1 << 16;
    struct Narrow {
        std::uint32_t offset;  // from the chunk's base
        std::uint32_t lineCount;
    };
    struct Chunk {
        std::uint64_t base = 0;   // the first run's first byte
        std::size_t first = 0;    // the index of the chunk's first run in the list
        bool wide = false;
        std::vector<Narrow> narrow;
        std::vector<Run> wideRuns;
        std::size_t size() const { return wide ? wideRuns.size() : narrow.size(); }
        bool Takes(const Run& run) const;
    };
    // The last chunk, copied first if a copy of the list shares it.
    Chunk& Last();
    const Chunk& ChunkOf(std::size_t k) const;

    std::vector<std::shared_ptr<Chunk>> chunks_;
    std::size_t size_ = 0;
    bool lastOwned_ = true;
};
