// Resident memory of a process from the kernel: the figures of its status, and by mapping
// from its smaps.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

// Resident kB by mapping of the process whose smaps file is given ("/proc/self/smaps",
// "/proc/<pid>/smaps"): the file's name, or the kind of anonymous memory.
inline std::map<std::string, long> ResidentByMappingOf(const std::string& smaps) {
    std::ifstream in(smaps);
    std::map<std::string, long> kb;
    std::string line, name;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first.find('-') != std::string::npos && first.back() != ':') {
            std::string perms, offset, dev, inode;
            words >> perms >> offset >> dev >> inode;
            std::getline(words, name);
            name.erase(0, name.find_first_not_of(' '));
            if (name.empty()) name = "[anonymous]";
            else if (name[0] == '/') name = std::filesystem::path(name).filename().string();
        } else if (first == "Rss:") {
            long v = 0;
            words >> v;
            kb[name] += v;
        }
    }
    return kb;
}

// A figure of a process's status in kB ("VmHWM" the peak resident size since its start,
// "VmRSS" the resident size now); 0 when the process or the figure is not there.
inline long StatusKb(pid_t pid, const char* key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':') return std::atol(line.c_str() + n + 1);
    return 0;
}

// The peak resident size of this process since its start, in kB (not rusage's: that of a
// spawned child also counts the parent's memory it ran in until its exec).
inline long PeakKb() { return StatusKb(getpid(), "VmHWM"); }
