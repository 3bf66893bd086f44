#pragma once
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "platform/client/EmbeddedFiles.h"

namespace platform {

// One of the framework's browser-side files, embedded in the binary at build time.
struct ClientFile {
    std::string contentType;
    std::string_view bytes;
    std::string_view gzipBytes;  // the same, gzip-compressed at build time; empty when not smaller
    std::string etag;            // a validator derived from the bytes
    // What the start page puts in the file's address, so that a new build's file has a new one.
    std::string Version() const { return etag.substr(1, 8); }
};

using ClientFileTable = std::map<std::string, ClientFile, std::less<>>;

// The framework's own files built into this program, by name ("framework.js", ...).
ClientFileTable EmbeddedClientFiles();
// Adds files that an application embedded (its icon, ...) to a table.
void AddEmbeddedFiles(ClientFileTable& table, std::span<const client::EmbeddedFile> files);

}  // namespace platform
