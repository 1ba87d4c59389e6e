// Configuration ("navi.ini"), data items, display configuration, start-up.
#include "platform/vkl/VKL.h"
#include "platform/vkl/VKL_Internal.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

using namespace vkl_internal;

namespace {

struct ConfigCache {
    bool loaded = false;
    std::string path;
    std::map<std::string, std::map<std::string, std::string>> sections;
    std::set<std::string> badValuesReported;
};

std::mutex g_configMutex;
ConfigCache g_config;

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Reads and parses the file; malformed lines are skipped and reported once.
void LoadConfig(ConfigCache& cache, const std::string& path) {
    cache = ConfigCache();
    cache.loaded = true;
    cache.path = path;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return;
    std::string section;
    std::string line;
    int lineNo = 0, firstBad = 0, badCount = 0;
    int c;
    bool eof = false;
    while (!eof) {
        line.clear();
        while ((c = fgetc(f)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
        eof = c == EOF;
        if (eof && line.empty()) break;
        ++lineNo;
        if (lineNo == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        std::string t = Trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#') continue;
        bool bad = false;
        if (t[0] == '[') {
            if (t.back() == ']' && t.size() > 2)
                section = Trim(t.substr(1, t.size() - 2));
            else
                bad = true;
        } else {
            size_t eq = t.find('=');
            std::string key = eq == std::string::npos ? std::string() : Trim(t.substr(0, eq));
            if (key.empty()) {
                bad = true;
            } else {
                cache.sections[section][key] = Trim(t.substr(eq + 1));
            }
        }
        if (bad && badCount++ == 0) firstBad = lineNo;
    }
    fclose(f);
    if (badCount) {
        char text[PATH_MAX + 96];
        snprintf(text, sizeof text, "%s: %d malformed line(s) ignored, first at line %d", path.c_str(), badCount,
                 firstBad);
        VKL_REPORT(text);
    }
}

// Looks the key up, loading the file on first use or when the program folder moved.
bool Lookup(const char* section, const char* key, std::string& value) {
    if (!section || !key) return false;
    std::string path = ProgramFolder() + "/navi.ini";
    if (!g_config.loaded || g_config.path != path) LoadConfig(g_config, path);
    auto s = g_config.sections.find(section);
    if (s == g_config.sections.end()) return false;
    auto k = s->second.find(key);
    if (k == s->second.end()) return false;
    value = k->second;
    return true;
}

}  // namespace

int VKL_Config_Get_String(const char* section, const char* key, const char* defaultValue, char* buffer,
                          size_t size) {
    if (!buffer || size == 0) return -1;
    std::string value;
    bool found;
    {
        std::lock_guard<std::mutex> lock(g_configMutex);
        found = Lookup(section, key, value);
    }
    if (!found) value = defaultValue ? defaultValue : "";
    // A long value is cut at the buffer's end rather than lost.
    size_t n = value.size() < size - 1 ? value.size() : size - 1;
    memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return found ? 0 : -1;
}

int32_t VKL_Config_Get_Int(const char* section, const char* key, int32_t defaultValue) {
    std::lock_guard<std::mutex> lock(g_configMutex);
    std::string value;
    if (!Lookup(section, key, value) || value.empty()) return defaultValue;   // "KEY=" is unset
    errno = 0;
    char* end = nullptr;
    long long v = strtoll(value.c_str(), &end, 0);
    if (*end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) {
        std::string id = std::string(section) + "/" + key;
        if (g_config.badValuesReported.insert(id).second) {
            std::string text = g_config.path + ": " + id + " is not a number: \"" + value + "\"";
            VKL_REPORT(text.c_str());
        }
        return defaultValue;
    }
    return static_cast<int32_t>(v);
}

void VKL_Config_Reload() {
    std::lock_guard<std::mutex> lock(g_configMutex);
    g_config = ConfigCache();
}

// ---------------------------------------------------------------------------
// Data items
// ---------------------------------------------------------------------------

static std::string DataItemPath(uint32_t item) {
    return ProgramFolder() + "/Data/Item" + std::to_string(item) + ".dat";
}

static long DataItemSize(FILE* f) {
    if (fseek(f, 0, SEEK_END) != 0) return -1;
    long size = ftell(f);
    if (fseek(f, 0, SEEK_SET) != 0) return -1;
    return size;
}

uint32_t VKL_Get_Data_Item_Size(uint32_t item) {
    FILE* f = fopen(DataItemPath(item).c_str(), "rb");
    if (!f) return 0;
    long size = DataItemSize(f);
    fclose(f);
    return size > 0 && size <= INT32_MAX ? static_cast<uint32_t>(size) : 0;
}

int VKL_Read_Data_Item(uint32_t item, void* buffer) {
    if (!buffer) return -1;
    FILE* f = fopen(DataItemPath(item).c_str(), "rb");
    if (!f) return -1;
    long size = DataItemSize(f);
    bool ok = size > 0 && size <= INT32_MAX && fread(buffer, 1, static_cast<size_t>(size), f) == static_cast<size_t>(size);
    fclose(f);
    return ok ? 0 : -1;
}

// ---------------------------------------------------------------------------
// Display configuration: "width=N" / "height=N" lines.
// ---------------------------------------------------------------------------

namespace {
constexpr int32_t kDefaultWidth = 800;
constexpr int32_t kDefaultHeight = 480;
std::mutex g_displayMutex;
int32_t g_width = kDefaultWidth;
int32_t g_height = kDefaultHeight;

bool ParseDimension(const std::string& text, int32_t& out) {
    errno = 0;
    char* end = nullptr;
    long v = strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE || v < 1 || v > 8192) return false;
    out = static_cast<int32_t>(v);
    return true;
}
}  // namespace

int32_t VKL_Load_Display_Config(const char* path) {
    int32_t width = 0, height = 0;
    bool bad = false;
    FILE* f = path ? fopen(NativePath(path).c_str(), "rb") : nullptr;
    if (!f) {
        bad = true;
    } else {
        char line[256];
        while (fgets(line, sizeof line, f)) {
            std::string t = Trim(line);
            if (t.empty() || t[0] == '#' || t[0] == ';') continue;
            size_t eq = t.find('=');
            std::string key = eq == std::string::npos ? t : Trim(t.substr(0, eq));
            std::string value = eq == std::string::npos ? std::string() : Trim(t.substr(eq + 1));
            if (key == "width" && ParseDimension(value, width)) continue;
            if (key == "height" && ParseDimension(value, height)) continue;
            bad = true;
        }
        fclose(f);
        if (!width || !height) bad = true;
    }
    if (bad) {
        std::string text = std::string("display configuration ") + (path ? path : "(none)") +
                           " missing or malformed; using 800x480";
        VKL_REPORT(text.c_str());
        width = kDefaultWidth;
        height = kDefaultHeight;
    }
    std::lock_guard<std::mutex> lock(g_displayMutex);
    g_width = width;
    g_height = height;
    return width;
}

int32_t VKL_Get_Display_Height() {
    std::lock_guard<std::mutex> lock(g_displayMutex);
    return g_height;
}

int32_t VKL_Get_Screen_Width() {
    std::lock_guard<std::mutex> lock(g_displayMutex);
    return g_width;
}

int32_t VKL_Get_Screen_Height() { return VKL_Get_Display_Height(); }

// The demo map's capital area.
int VKL_Get_Default_Area_Code(uint32_t* code) {
    if (!code) return -1;
    *code = 0x11000000;
    return 0;
}

// The touch panel here needs no calibration.
void VKL_Adjust_Touch_Point(uint32_t* /*packedPoint*/) {}

int VKL_Get_Module_Path(char* buffer, size_t size) {
    if (!buffer || size == 0) return -1;
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) {
        buffer[0] = '\0';
        return -1;
    }
    exe[n] = '\0';
    return CopyOut(exe, buffer, size);
}

int VKL_Platform_Init() {
    // Make sure the card and its log folder exist before anyone writes there.
    return MakeFolders(StorageFolder() + "/Log");
}
