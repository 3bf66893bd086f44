#include "platform/web/WebFile.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/http/HttpTypes.h"
#include "platform/runtime/ByteSource.h"
#include "platform/runtime/Print.h"
#include "platform/runtime/RuntimeException.h"
#include "platform/session/RandomToken.h"

namespace platform {

struct WebFileDirectory {
    std::mutex mutex;  // guards files; leaf lock
    std::map<std::string, std::weak_ptr<WebFile>> files;
};

namespace {

// Each file holds the directory too, so it outlives every file whatever the order in
// which statics go at exit.
std::shared_ptr<WebFileDirectory>& TheDirectory() {
    static auto directory = std::make_shared<WebFileDirectory>();
    return directory;
}

// The first `length` bytes of an open file. Bytes appended since are never served; a
// file that has become shorter (truncated, or rewritten in place) cannot give them, and
// the download is broken off rather than filled with other bytes. The length is checked
// after every piece read, so a piece read while the file was cut is never sent.
class FileBody final : public http::BodySource {
public:
    FileBody(std::shared_ptr<FileByteSource> file, std::uint64_t length)
        : file_(std::move(file)), length_(length) {}

    std::uint64_t Size() const override { return length_; }

    std::size_t ReadAt(std::uint64_t offset, std::span<char> into) override {
        if (offset >= length_) return 0;
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), length_ - offset));
        const std::size_t n = file_->ReadAt(offset, into.first(want));
        return n > 0 && StillWhole() ? n : 0;
    }

    int FileDescriptor() const override { return file_->Descriptor(); }

    bool StillWhole() override {
        if (file_->Size() >= length_) return true;
        PrintError("Download of " + file_->Path() + " broken off: the file is now shorter than the " +
                   std::to_string(length_) + " bytes it had when it was published");
        return false;
    }

private:
    std::shared_ptr<FileByteSource> file_;
    std::uint64_t length_;
};

std::shared_ptr<FileByteSource> OpenRegular(const FolderItem& item) {
    auto file = FileByteSource::OpenIn(item.Parent(), item.Name());
    if (!file) throw IOException("not a regular file of its folder: " + item.NativePath());
    return file;
}

}  // namespace

std::shared_ptr<WebFile> WebFile::Publish(std::shared_ptr<WebFile> file) {
    file->token_ = session::RandomToken();
    // The name stands last so that a browser saving the address picks it.
    file->url_ = "/_files/" + file->token_ + "/" + file->name_;
    file->directory_ = TheDirectory();
    std::lock_guard lock(file->directory_->mutex);
    file->directory_->files[file->token_] = file;
    return file;
}

std::shared_ptr<WebFile> WebFile::Open(const FolderItem& item, bool inMemory) {
    if (inMemory) {
        const auto opened = OpenRegular(item);
        return Open(item, opened, opened->Size());
    }
    return Publish(std::shared_ptr<WebFile>(new WebFile(item)));  // private constructor: make_shared cannot reach it
}

std::shared_ptr<WebFile> WebFile::Open(const FolderItem& item, const std::shared_ptr<FileByteSource>& opened,
                                       std::uint64_t length) {
    std::shared_ptr<WebFile> file(new WebFile(item));
    const FileIdentity identity = opened->Identity();
    file->fixed_ = true;
    file->opened_ = opened;
    file->device_ = identity.device;
    file->inode_ = identity.inode;
    file->length_ = length;
    return Publish(std::move(file));
}

WebFile::~WebFile() {
    if (!directory_) return;
    std::lock_guard lock(directory_->mutex);
    directory_->files.erase(token_);
}

std::shared_ptr<FileByteSource> WebFile::OpenNow() const {
    auto file = FileByteSource::OpenIn(item_.Parent(), item_.Name());
    if (!file) return nullptr;
    const FileIdentity now = file->Identity();
    // Another file in its place, or the same one cut short, no longer holds what was published.
    if (now.device != device_ || now.inode != inode_ || now.size < length_) return nullptr;
    return file;
}

std::shared_ptr<http::BodySource> WebFile::Body() const {
    if (!fixed_) {
        auto now = OpenRegular(item_);
        const std::uint64_t length = now->Size();
        return std::make_shared<FileBody>(std::move(now), length);
    }
    auto file = opened_.lock();
    if (!file) file = OpenNow();
    if (!file) return nullptr;
    return std::make_shared<FileBody>(std::move(file), length_);
}

std::shared_ptr<WebFile> WebFile::Find(const std::string& token) {
    auto& directory = *TheDirectory();
    std::lock_guard lock(directory.mutex);
    const auto found = directory.files.find(token);
    return found == directory.files.end() ? nullptr : found->second.lock();
}

}  // namespace platform
