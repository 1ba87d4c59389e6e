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

constexpr size_t kConfigLimit = 64 * 1024;

// Reads and parses the file; a file that cannot be used and malformed lines are
// reported once per load.
void LoadConfig(ConfigCache& cache, const std::string& path) {
    cache = ConfigCache();
    cache.loaded = true;
    cache.path = path;
    std::string text, why;
    if (!ReadRegularFile(path, kConfigLimit, text, why) || text.empty()) {
        if (why.empty()) why = "empty";
        std::string line = path + ": " + why + "; using the defaults";
        VKL_REPORT(line.c_str());
        return;
    }
    std::string section;
    std::string line;
    int lineNo = 0, firstBad = 0, badCount = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        line.assign(text, pos, end - pos);
        pos = end + 1;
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

namespace {
constexpr size_t kDataItemLimit = 1024 * 1024;
std::mutex g_itemMutex;
std::map<uint32_t, uint32_t> g_itemSizes;   // the size last handed out, per item

std::string DataItemPath(uint32_t item) { return ProgramFolder() + "/Data/Item" + std::to_string(item) + ".dat"; }

// The item's bytes; false when it is absent or refused (reported, but not when absent).
bool ReadDataItem(uint32_t item, std::string& data) {
    std::string path = DataItemPath(item), why;
    if (ReadRegularFile(path, kDataItemLimit, data, why)) return true;
    if (why != "missing") {
        std::string line = path + ": " + why + "; ignored";
        VKL_REPORT(line.c_str());
    }
    return false;
}
}  // namespace

uint32_t VKL_Get_Data_Item_Size(uint32_t item) {
    std::string data;
    uint32_t size = ReadDataItem(item, data) ? static_cast<uint32_t>(data.size()) : 0;
    std::lock_guard<std::mutex> lock(g_itemMutex);
    g_itemSizes[item] = size;
    return size;
}

int VKL_Read_Data_Item(uint32_t item, void* buffer) {
    if (!buffer) return -1;
    std::string data;
    if (!ReadDataItem(item, data)) return -1;
    // The caller sized the buffer by the last size call: a file that changed since
    // is refused rather than written past the buffer.
    std::lock_guard<std::mutex> lock(g_itemMutex);
    auto it = g_itemSizes.find(item);
    if (data.empty() || it == g_itemSizes.end() || it->second != data.size()) return -1;
    memcpy(buffer, data.data(), data.size());
    return 0;
}

// ---------------------------------------------------------------------------
// Display configuration: "width=N" / "height=N" lines.
// ---------------------------------------------------------------------------

namespace {
constexpr int32_t kDefaultWidth = 800;
constexpr int32_t kDefaultHeight = 480;
constexpr int32_t kMaxDisplaySide = 4096;   // the graphics layer's largest surface
constexpr size_t kDisplayConfigLimit = 4096;
std::mutex g_displayMutex;
int32_t g_width = kDefaultWidth;
int32_t g_height = kDefaultHeight;

// 1 when the text is a number of pixels in range, 0 when it is no number, -1 when
// it is a number out of range.
int ParseDimension(const std::string& text, int32_t& out) {
    errno = 0;
    char* end = nullptr;
    long v = strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0') return 0;
    if (errno == ERANGE || v < 1 || v > kMaxDisplaySide) return -1;
    out = static_cast<int32_t>(v);
    return 1;
}

// Empty when the text gives a usable size, else what is wrong with it.
std::string ParseDisplayConfig(const std::string& text, int32_t& width, int32_t& height) {
    std::string wrong;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string t = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (t.empty() || t[0] == '#' || t[0] == ';') continue;
        size_t eq = t.find('=');
        std::string key = eq == std::string::npos ? t : Trim(t.substr(0, eq));
        std::string value = eq == std::string::npos ? std::string() : Trim(t.substr(eq + 1));
        int32_t* target = key == "width" ? &width : key == "height" ? &height : nullptr;
        int parsed = target ? ParseDimension(value, *target) : 0;
        if (parsed == 1) continue;
        if (wrong.empty())
            wrong = parsed < 0 ? key + "=" + value + " is out of range (1 to " + std::to_string(kMaxDisplaySide) + ")"
                               : "malformed";
    }
    if (wrong.empty() && (!width || !height)) wrong = "malformed (width or height missing)";
    return wrong;
}
}  // namespace

int32_t VKL_Load_Display_Config(const char* path) {
    int32_t width = 0, height = 0;
    std::string text, why;
    if (!path) {
        why = "missing";
    } else if (ReadRegularFile(NativePath(path), kDisplayConfigLimit, text, why)) {
        why = ParseDisplayConfig(text, width, height);
    }
    if (!why.empty()) {
        std::string line = std::string("display configuration ") + (path ? path : "(none)") + " " + why +
                           "; using 800x480";
        VKL_REPORT(line.c_str());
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
    std::string card = StorageFolder();
    if (MakeFolders(card + "/Log") == 0 && access(card.c_str(), W_OK | X_OK) == 0) return 0;
    // Nothing can be kept: the report falls back to standard error by itself.
    std::string line = "storage card " + card + " is not a writable folder (" + strerror(errno) +
                       "): nothing can be stored";
    VKL_REPORT(line.c_str());
    return -1;
}
