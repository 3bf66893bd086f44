#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The bytes of a log line that are read: no real record comes near it, and past it a
// line of a hostile file is skipped rather than held in memory.
inline constexpr std::size_t kLongestLine = 1 << 20;

// The data columns shown at most (the table grows to the heading's fields up to this).
inline constexpr std::size_t kMostColumns = 256;

// Splits a log line at every ",", up to `most` fields: no quote handling, nothing trimmed,
// and an empty line gives one empty field. The fields past `most` are never made, so a
// line of a million commas costs what its first fields do.
inline std::vector<std::string> SplitFields(std::string_view line, std::size_t most = SIZE_MAX) {
    std::vector<std::string> fields;
    while (fields.size() < most) {
        const auto comma = line.find(',');
        fields.emplace_back(line.substr(0, comma));
        if (comma == std::string_view::npos) break;
        line.remove_prefix(comma + 1);
    }
    return fields;
}

// The text without any double quote.
inline std::string StripQuotesFrom(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (const char c : s)
        if (c != '"') out += c;
    return out;
}
