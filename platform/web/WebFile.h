#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/runtime/FolderItem.h"

namespace platform {

namespace http {
class BodySource;
}
class FileByteSource;
struct WebFileDirectory;

// A file the web server offers for download at an unguessable address. The framework's
// directory of files holds it weakly: when the last owner lets go, its address stops working.
// No copy of the content is ever held: a download reads the file as it is sent. Only a
// regular file of its folder's own file system is served, never a link.
class WebFile {
public:
    // With inMemory the content is fixed now, the file's present length: bytes appended
    // later are never served. Otherwise each request gets the file as it is then.
    // IOException when the file cannot be opened or is no regular file of its folder.
    static std::shared_ptr<WebFile> Open(const FolderItem& item, bool inMemory);
    // The first `length` bytes of the file that `opened` reads (item names it), read through
    // `opened` while anything else holds it. Once all have let it go the web file keeps no
    // descriptor, so the drive can be unmounted; a download then opens the item again, and
    // serves it only if it is still the same file with at least those bytes.
    static std::shared_ptr<WebFile> Open(const FolderItem& item, const std::shared_ptr<FileByteSource>& opened,
                                         std::uint64_t length);
    ~WebFile();
    WebFile(const WebFile&) = delete;
    WebFile& operator=(const WebFile&) = delete;

    const std::string& Name() const { return name_; }
    bool ForceDownload() const { return forceDownload_; }
    void SetForceDownload(bool value) { forceDownload_ = value; }
    const std::string& URL() const { return url_; }
    // The bytes of one download, read while they are sent; it keeps the file open for as
    // long as the download lasts. Null when the file is gone or is no longer the one
    // published. IOException when it cannot be opened.
    std::shared_ptr<http::BodySource> Body() const;

    // The file published under token, if it is still alive. Any thread.
    static std::shared_ptr<WebFile> Find(const std::string& token);

private:
    explicit WebFile(const FolderItem& item) : item_(item), name_(item.Name()) {}
    // Files held by nothing else are opened for each download.
    std::shared_ptr<FileByteSource> OpenNow() const;
    static std::shared_ptr<WebFile> Publish(std::shared_ptr<WebFile> file);

    FolderItem item_;
    std::string name_;
    std::string token_;
    std::string url_;
    bool fixed_ = false;                     // the content is the first length_ bytes of one file
    std::weak_ptr<FileByteSource> opened_;   // that file, while others hold it
    std::uint64_t device_ = 0, inode_ = 0;   // that file, to know it again
    std::uint64_t length_ = 0;
    std::atomic<bool> forceDownload_{false};
    std::shared_ptr<WebFileDirectory> directory_;
};

}  // namespace platform
