// What a hostile card or program folder can put where a file of ours is read: each maker
// replaces whatever stands at the path. Shared by the tests of the readers of every layer.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct SpecialFile {
    const char* what;
    void (*make)(const std::string& path);
};

inline const std::vector<SpecialFile>& SpecialFiles() {
    static const std::vector<SpecialFile> files = {
        {"FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"device", [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }},
        {"folder", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); }},
        {"dangling link", [](const std::string& p) { ASSERT_EQ(symlink((p + ".nothing").c_str(), p.c_str()), 0); }},
        {"looping link", [](const std::string& p) { ASSERT_EQ(symlink(p.c_str(), p.c_str()), 0); }},
        {"1 GiB sparse file",
         [](const std::string& p) {
             const int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(ftruncate(fd, off_t(1) << 30), 0);
             close(fd);
         }},
    };
    return files;
}

inline void PlaceSpecialFile(const std::string& path, const SpecialFile& file) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::filesystem::remove_all(path, ec);
    file.make(path);
}

// A file's bytes ("" when it cannot be read), and whether the name itself is a regular file.
inline std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool IsRegularName(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
