// Resident memory of a process by mapping, read from its smaps.
#pragma once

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
