/*
 * Tests PrepareWorkingFolder, WritePidFile and RemovePidFile on a folder in the system's temporary
 * directory, named with this process's id. The folder is made with mode 0700 and reused when it is
 * already ours. RemovePidFile removes the folder only when the pid file was the last thing in it.
 * A link, a plain file and a folder others may write, each put under the name, must be refused, as
 * must a name with "..".
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/runtime/RuntimeException.h"
#include "platform/runtime/WorkingFolder.h"

namespace fs = std::filesystem;

TEST(WorkingFolder, IsMadePrivateAndRefusedWhenItIsNotOurs) {
    // The pid keeps parallel runs of this test from sharing one folder.
    const std::string name = "brix-working-test-" + std::to_string(::getpid());
    const fs::path expected = fs::temp_directory_path() / name;
    // Starts from nothing, removing anything left by an earlier run.
    fs::remove_all(expected);

    const std::string folder = platform::PrepareWorkingFolder(name);
    EXPECT_EQ(fs::path(folder), expected);
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // Only the permission bits are compared: the owner may read, write and search, and no one else
    // may.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(platform::PrepareWorkingFolder(name), folder) << "taken back when it is ours";
    platform::WritePidFile(folder);
    EXPECT_TRUE(fs::exists(expected / "pid"));
    platform::RemovePidFile(folder);
    EXPECT_FALSE(fs::exists(expected)) << "a clean stop leaves no folder behind";
    platform::PrepareWorkingFolder(name);
    platform::WritePidFile(folder);
    std::ofstream((expected / "kept").string()) << "x";
    platform::RemovePidFile(folder);
    EXPECT_FALSE(fs::exists(expected / "pid"));
    EXPECT_TRUE(fs::exists(expected / "kept")) << "only the pid file is ours to remove";
    fs::remove_all(expected);

    // A link planted under the name, a plain file, a folder others may write: all refused.
    fs::create_directory_symlink(fs::temp_directory_path(), expected);
    EXPECT_THROW(platform::PrepareWorkingFolder(name), platform::RuntimeException);
    fs::remove(expected);
    std::ofstream(expected.string()) << "x";
    EXPECT_THROW(platform::PrepareWorkingFolder(name), platform::RuntimeException);
    fs::remove(expected);
    fs::create_directory(expected);
    // fs::perms::all is 0777, so group and others may write.
    fs::permissions(expected, fs::perms::all);
    try {
        platform::PrepareWorkingFolder(name);
        ADD_FAILURE() << "a folder others may write was taken";
    } catch (const platform::RuntimeException& e) {
        EXPECT_NE(std::string(e.what()).find("rm -r " + expected.string()), std::string::npos)
            << "the refusal says which folder is in the way and how to clear it: " << e.what();
    }
    fs::remove_all(expected);
    EXPECT_THROW(platform::PrepareWorkingFolder("../escape"), platform::RuntimeException);
}
