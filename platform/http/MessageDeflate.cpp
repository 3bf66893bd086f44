#include "platform/http/MessageDeflate.h"

#include <zlib.h>

#include <array>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace platform::http {
namespace {

class Deflater {
public:
    Deflater() {
        // A 32 KiB window reaches back across a window of rows; the state is some 300 KiB,
        // shared by every channel (below).
        if (deflateInit2(&z_, 6, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("zlib: cannot make a compressor");
    }
    ~Deflater() { deflateEnd(&z_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    std::optional<std::string> Compress(std::string_view message) {
        deflateReset(&z_);
        std::string out;
        std::array<unsigned char, 16384> chunk;
        std::string_view rest = message;
        int flush = Z_NO_FLUSH;
        int result = Z_OK;
        while (result != Z_STREAM_END) {
            if (z_.avail_in == 0 && flush == Z_NO_FLUSH) {
                // zlib counts in unsigned int: a long message goes in slices.
                const std::size_t slice = std::min<std::size_t>(rest.size(), 1u << 30);
                z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rest.data()));
                z_.avail_in = static_cast<uInt>(slice);
                rest.remove_prefix(slice);
                if (rest.empty()) flush = Z_FINISH;
            }
            z_.next_out = chunk.data();
            z_.avail_out = static_cast<uInt>(chunk.size());
            result = deflate(&z_, flush);
            if (result == Z_STREAM_ERROR) return std::nullopt;
            out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - z_.avail_out);
            // Not worth sending compressed: give up early rather than finish it.
            if (out.size() >= message.size()) return std::nullopt;
        }
        if (out.capacity() > out.size() + out.size() / 4) out.shrink_to_fit();
        return out;
    }

private:
    z_stream z_{};
};

// Compressors lent to whichever thread sends. Two sends at once are rare, so one is kept;
// another is made for the moment and let go.
class DeflaterPool {
public:
    std::unique_ptr<Deflater> Take() {
        {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                auto deflater = std::move(idle_.back());
                idle_.pop_back();
                return deflater;
            }
        }
        return std::make_unique<Deflater>();
    }
    void Give(std::unique_ptr<Deflater> deflater) {
        std::lock_guard lock(mutex_);
        if (idle_.size() < kKept) idle_.push_back(std::move(deflater));
    }

private:
    static constexpr std::size_t kKept = 1;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Deflater>> idle_;
};

}  // namespace

std::optional<std::string> DeflateMessage(std::string_view message) {
    if (message.size() < kDeflateThreshold) return std::nullopt;
    static DeflaterPool pool;
    auto deflater = pool.Take();
    auto packed = deflater->Compress(message);
    pool.Give(std::move(deflater));
    return packed;
}

}  // namespace platform::http
