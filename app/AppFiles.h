#pragma once
// The application's own browser-side files (its icon), embedded at build time from app/.
#include <span>

#include "platform/client/EmbeddedFiles.h"

namespace app {

extern const std::span<const platform::client::EmbeddedFile> kEmbeddedFiles;

}  // namespace app
