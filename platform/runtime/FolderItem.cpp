/*
 * Turns paths into native paths under an optional process-wide root held in a function-local
 * static. SetFileSystemRoot makes that root absolute once; the constructor puts it before absolute
 * paths only. Child and Parent work on native paths and build their results through the Native
 * tag, so the root is never applied twice.
 */
#include "platform/runtime/FolderItem.h"

#include <sys/stat.h>

#include <filesystem>

namespace platform {
namespace {
std::string& Root() {
    static std::string root;
    return root;
}
}  // namespace

void SetFileSystemRoot(std::string root) {
    // Absolute, so that it still holds after the daemon changes to "/".
    if (!root.empty() && root.front() != '/') root = std::filesystem::absolute(root).string();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    // The trailing slashes are already gone: with "/data/" set, "/mnt" maps to "/data/mnt".
    Root() = std::move(root);
}

FolderItem::FolderItem(std::string_view path) {
    // A relative path, or any path while no root is set, is used as given.
    if (!path.empty() && path.front() == '/' && !Root().empty())
        nativePath_ = Root() + std::string(path);
    else
        nativePath_ = std::string(path);
}

bool FolderItem::Exists() const {
    struct stat info {};
    return ::stat(nativePath_.c_str(), &info) == 0;
}

FolderItem FolderItem::Child(std::string_view name) const {
    std::string path = nativePath_;
    // Adds a slash only when needed, so "/a/" and "/a" both give "/a/name".
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return FolderItem(Native{}, std::move(path));
}

FolderItem FolderItem::Parent() const {
    std::string path = nativePath_;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return FolderItem(Native{}, ".");
    // "/a/b/" gives "/a", "/a" gives "/", and a path without a slash gives ".".
    path.resize(slash == 0 ? 1 : slash);
    return FolderItem(Native{}, std::move(path));
}

std::string FolderItem::Name() const {
    const auto slash = nativePath_.find_last_of('/');
    // The text after the last slash; "/a/" gives an empty name.
    return slash == std::string::npos ? nativePath_ : nativePath_.substr(slash + 1);
}

}  // namespace platform
