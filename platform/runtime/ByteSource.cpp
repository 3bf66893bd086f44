/*
 * Opens regular files read-only for positioned reads and reports which file a descriptor holds.
 * The constructor takes a plain path and refuses anything that is not a regular file. OpenIn works
 * through a descriptor of the folder: it looks at the entry without following links before opening
 * it, then checks the opened descriptor again. UniqueFd closes each descriptor on every error path
 * until ownership is handed over. ByteSourceView clamps the reads and the size of a shared source
 * to a fixed limit.
 */
#include "platform/runtime/ByteSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/runtime/FolderItem.h"
#include "platform/runtime/RuntimeException.h"

namespace platform {

static_assert(sizeof(off_t) == 8, "logs of 2 GiB and more need 64-bit file offsets (_FILE_OFFSET_BITS=64)");

namespace {

// A descriptor closed when it goes out of scope unless released.
class UniqueFd {
public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return fd_; }
    // Leaves -1 behind, so the destructor no longer closes the descriptor now owned elsewhere.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Reads errno when it throws, so it must be called straight after the failing call, before
// anything else can change errno.
[[noreturn]] void ThrowIO(const std::string& what, const std::string& path) {
    throw IOException(what + " " + path + ": " + std::strerror(errno));
}

// The file is gone, or what stands there is not to be read as the file.
bool NothingThere(int error) { return error == ENOENT || error == ENOTDIR || error == ELOOP; }

}  // namespace

FileByteSource::FileByteSource(const std::string& nativePath) : path_(nativePath) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; O_NOCTTY keeps a terminal
    // from becoming the controlling terminal.
    UniqueFd fd(::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) ThrowIO("cannot open", path_);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) throw IOException("not a readable file: " + path_);
    // A regular file reads the same either way; blocking reads are the plain case.
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    fd_ = fd.release();
}

std::shared_ptr<FileByteSource> FileByteSource::OpenIn(const FolderItem& folder, std::string_view name) {
    const std::string file(name);
    // Only a single entry of this folder is accepted: empty, ".", ".." and any name with a slash
    // give null.
    if (file.empty() || file == "." || file == ".." || file.find('/') != std::string::npos) return nullptr;
    const std::string path = folder.Child(file).NativePath();
    // Later lookups are made relative to this descriptor, so they all go to the same folder even
    // if its path is replaced meanwhile.
    UniqueFd dir(::open(folder.NativePath().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) {
        if (NothingThere(errno)) return nullptr;
        ThrowIO("cannot open the folder of", path);
    }
    struct stat folderInfo {}, info {};
    if (::fstat(dir.get(), &folderInfo) != 0) ThrowIO("cannot read the folder of", path);
    // Looked at before opening, so that a device or a FIFO is never opened at all.
    if (::fstatat(dir.get(), file.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (NothingThere(errno)) return nullptr;
        ThrowIO("cannot look at", path);
    }
    // A matching device number rules out a file mounted over the entry from another file system.
    const auto isTheDrivesFile = [&](const struct stat& s) {
        return S_ISREG(s.st_mode) && s.st_dev == folderInfo.st_dev;
    };
    // AT_SYMLINK_NOFOLLOW reports a link as a link, so a link fails this test whatever it points
    // to.
    if (!isTheDrivesFile(info)) return nullptr;
    // O_NOFOLLOW: a link put in the file's place since the look is refused, not followed.
    UniqueFd fd(::openat(dir.get(), file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        if (NothingThere(errno)) return nullptr;
        ThrowIO("cannot open", path);
    }
    // The descriptor is checked again, because the entry may have been replaced between fstatat
    // and openat.
    if (::fstat(fd.get(), &info) != 0) ThrowIO("cannot read", path);
    if (!isTheDrivesFile(info)) return nullptr;
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    // The constructor is private, so make_shared cannot reach it; the Opened tag keeps it apart
    // from the public one.
    return std::shared_ptr<FileByteSource>(new FileByteSource(Opened{}, fd.release(), path));
}

FileByteSource::~FileByteSource() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t FileByteSource::ReadAt(std::uint64_t offset, std::span<char> into) {
    for (;;) {
        // An interrupted read is retried; a short count is returned as it is, and 0 means end of
        // file.
        const ssize_t n = ::pread(fd_, into.data(), into.size(), static_cast<off_t>(offset));
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) ThrowIO("cannot read", path_);
    }
}

FileIdentity FileByteSource::Identity() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) ThrowIO("cannot read the size of", path_);
    // fstat runs on each call, so size and time are current; 2 s and 5 ns give modifiedNs
    // 2,000,000,005.
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                        static_cast<std::uint64_t>(info.st_size),
                        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

std::uint64_t FileByteSource::Size() const { return Identity().size; }

std::size_t ByteSourceView::ReadAt(std::uint64_t offset, std::span<char> into) {
    if (offset >= limit_) return 0;
    // With limit 100, offset 90 and a 64-byte span, only the first 10 bytes are asked for.
    return source_->ReadAt(offset, into.first(static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), limit_ - offset))));
}

// A source shorter than the limit reports its own size.
std::uint64_t ByteSourceView::Size() const { return std::min(source_->Size(), limit_); }

}  // namespace platform
