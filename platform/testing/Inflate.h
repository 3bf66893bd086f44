#pragma once
#include <zlib.h>

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::testing {

// A channel message deflated on its own, inflated as a browser's DecompressionStream
// ("deflate") does. Throws on anything that is not one whole zlib stream.
inline std::string Inflate(std::string_view packed) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw std::runtime_error("inflateInit");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    std::string out;
    std::array<unsigned char, 16384> chunk;
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = chunk.data();
        z.avail_out = static_cast<uInt>(chunk.size());
        result = inflate(&z, Z_NO_FLUSH);
        out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - z.avail_out);
    }
    const bool whole = result == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    if (!whole) throw std::runtime_error("not one whole zlib stream");
    return out;
}

}  // namespace platform::testing
