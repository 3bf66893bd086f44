#pragma once
#include <memory>

#include "logview/LogIndex.h"
#include "platform/runtime/ByteSource.h"

// The index of the log that `file` reads, as the file stands now (device, inode, size and
// modification time). Every page that opens the same log unchanged shares one index, and
// pages that open it at the same moment wait for one pass; a log that has only grown since
// a live index of it was made is read on from where that index ended. An index that no
// page holds any more is freed: the registry keeps none alive. Any thread.
// Throws what the pass throws (IOException for a file that cannot be read).
std::shared_ptr<const LogIndex> SharedLogIndex(const std::shared_ptr<platform::FileByteSource>& file);
