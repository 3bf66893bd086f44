#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "logview/LineFields.h"
#include "platform/runtime/TextInputStream.h"

// The date of the next record: the text before the first ",", without double quotes; the
// rest of the line is skipped unread into memory. A view of the stream's buffer when the
// date holds no quote, else of scratch.
inline std::string_view ReadDate(platform::TextInputStream& stream, std::string& scratch) {
    const std::string_view field = stream.ReadLineUntil(',', kLongestLine);
    if (field.find('"') == std::string_view::npos) return field;
    scratch = StripQuotesFrom(field);
    return scratch;
}

// The date of the line that starts at offset.
inline std::string DateAt(platform::TextInputStream& stream, std::uint64_t offset) {
    stream.SetPositionB(static_cast<std::int64_t>(offset));
    std::string scratch;
    return std::string(ReadDate(stream, scratch));
}
