/*
 * Builds tables of browser-side files from the arrays embedded in the binary, pairing each file's
 * plain and gzip bytes with a validator hashed from the plain bytes.
 */
#include "platform/web/ClientFiles.h"

#include <cstdio>

#include "platform/client/EmbeddedFiles.h"

namespace platform {
namespace {
// FNV-1a: cheap, stable across runs, enough to tell one build's file from another's.
std::string Validator(std::string_view bytes) {
    std::uint64_t hash = 1469598103934665603ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    char text[24];
    // Sixteen hex digits in double quotes, the quoted ETag form: 18 characters and the terminator
    // fit the 24-byte buffer, and Version skips the leading quote.
    std::snprintf(text, sizeof text, "\"%016llx\"", static_cast<unsigned long long>(hash));
    return text;
}
}  // namespace

ClientFileTable EmbeddedClientFiles() {
    ClientFileTable table;
    AddEmbeddedFiles(table, client::kEmbeddedFiles);
    return table;
}

void AddEmbeddedFiles(ClientFileTable& table, std::span<const client::EmbeddedFile> files) {
    for (const auto& file : files) {
        // The views point into the embedded arrays; nothing is copied.
        const std::string_view bytes(reinterpret_cast<const char*>(file.data), file.size);
        const std::string_view gzip(reinterpret_cast<const char*>(file.gzipData), file.gzipSize);
        // A later file of the same name replaces the entry already there.
        table.insert_or_assign(file.name, ClientFile{file.contentType, bytes, gzip, Validator(bytes)});
    }
}

}  // namespace platform
