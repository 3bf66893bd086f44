#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform {

class FolderItem;

// Random-access bytes behind a text stream: a file, or in tests a source that fails on demand.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to into.size() bytes at offset; returns the count, 0 at end of data.
    // Throws IOException when the bytes cannot be read.
    virtual std::size_t ReadAt(std::uint64_t offset, std::span<char> into) = 0;
    // The number of bytes now; a file may grow or shrink while it is read.
    virtual std::uint64_t Size() const = 0;
};

// Which file a descriptor reads, and how it stood when asked: two opens of one unchanged
// file give equal identities.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileIdentity&) const = default;
    bool SameFile(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
};

// A read-only regular file, opened at construction and closed with the object. Reads are
// positioned, so one object may serve several readers on several threads at once.
class FileByteSource final : public ByteSource {
public:
    // IOException when the path cannot be opened or is not a regular file. Opening never
    // blocks, so a FIFO or a device put in the file's place is refused instead of holding
    // a thread for good.
    explicit FileByteSource(const std::string& nativePath);
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

    // The file `name` of the folder, only if it is a regular file of the folder's own file
    // system and no link: a link (wherever it leads), a device, a FIFO, a socket, a folder,
    // or a file mounted over it from elsewhere gives null, as a missing one does, and none
    // of them is opened. IOException when it is such a file but cannot be opened.
    static std::shared_ptr<FileByteSource> OpenIn(const FolderItem& folder, std::string_view name);

    std::size_t ReadAt(std::uint64_t offset, std::span<char> into) override;
    std::uint64_t Size() const override;
    FileIdentity Identity() const;
    // For the transport's copy from file to socket; valid while the object lives.
    int Descriptor() const { return fd_; }
    const std::string& Path() const { return path_; }

private:
    struct Opened {};
    FileByteSource(Opened, int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_ = -1;
    std::string path_;
};

// A shared source read as if it ended at `limit` (or where it ends, if sooner): a stream of
// its own over a file that other readers share, fixed at a length that was seen once.
class ByteSourceView final : public ByteSource {
public:
    explicit ByteSourceView(std::shared_ptr<ByteSource> source, std::uint64_t limit = UINT64_MAX)
        : source_(std::move(source)), limit_(limit) {}
    std::size_t ReadAt(std::uint64_t offset, std::span<char> into) override;
    std::uint64_t Size() const override;

private:
    std::shared_ptr<ByteSource> source_;
    std::uint64_t limit_;
};

}  // namespace platform
