#include "Cell/Search/SearchOnPhone.h"

#include <cstring>
#include <vector>

#include "Lib/UILib_Common.h"
#include "platform/vkl/VKL.h"

namespace SearchOnPhone {

namespace {

constexpr const char* kPathKey = "/s?k=";
constexpr const char* kDefaultAddress = "http://srch.invalid:80/s?k=";

// The UTF-8 form of one GBK character (one or two bytes); empty when it has none.
std::string CharUtf8(const char* gbk, size_t bytes) {
    uint16_t units[4] = {};
    if (VKL_Fenrik_GBK_To_UTF16(gbk, bytes, units, 4) != 1) return std::string();
    const uint32_t c = units[0];
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// The characters of a GBK text in UTF-8, one entry each; a lead byte without its second
// byte ends the text.
std::vector<std::string> Utf8Chars(const char* gbk) {
    std::vector<std::string> chars;
    if (!gbk) return chars;
    const size_t n = strlen(gbk);
    for (size_t i = 0; i < n;) {
        const size_t step = static_cast<unsigned char>(gbk[i]) >= 0x81 ? 2 : 1;
        if (i + step > n) break;
        std::string c = CharUtf8(gbk + i, step);
        if (!c.empty()) chars.push_back(c);
        i += step;
    }
    return chars;
}

std::string Base64(const std::string& bytes) {
    std::vector<char> out(4 * ((bytes.size() + 2) / 3) + 1);
    UILib_Common::Base64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()),
                               out.data());
    return std::string(out.data());
}

}  // namespace

std::string Address() {
    char value[LINK_SIZE] = {};
    VKL_Config_Get_String("COMMON", "SEARCH_ON_PHONE_ADDRESS", kDefaultAddress, value, sizeof value);
    value[sizeof value - 1] = '\0';
    std::string address(value);
    // Only a printable address that leaves room for a text is taken.
    bool usable = !address.empty() && address.size() <= 64;
    for (char c : address)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) usable = false;
    if (!usable) return kDefaultAddress;
    const size_t key = strlen(kPathKey);
    if (address.size() < key || address.compare(address.size() - key, key, kPathKey) != 0) address += kPathKey;
    return address;
}

int32_t MapDataVersion() {
    char record[32];
    memset(record, 0, sizeof record);
    if (VKL_Get_MapData_Version(record) != 0) return 0;
    // Exactly the two characters: what follows them is no part of the number.
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!digit(record[17])) return 0;
    int32_t n = record[17] - '0';
    if (digit(record[18])) n = n * 10 + (record[18] - '0');
    return n;
}

uint32_t AreaField(int32_t areaCode) {
    return (static_cast<uint32_t>(areaCode) & 0xFFu) | (static_cast<uint32_t>(areaCode >> 8) & 0xFFFFFF00u);
}

std::string Text(int32_t areaCode, const char* keyword, const char* deviceCode, int32_t version, size_t maxBytes) {
    char head[32], tail[TEXT_SIZE];
    snprintf(head, sizeof head, "1,%x,", AreaField(areaCode));
    std::string device;
    for (const std::string& c : Utf8Chars(deviceCode)) device += c;
    snprintf(tail, sizeof tail, ",%s,H,%d", device.c_str(), version);
    std::string text(head);
    const std::string after(tail);
    // The keyword takes what the other fields leave, never part of a character; it never
    // has more than 127 bytes.
    size_t gbkBytes = 0;
    const std::vector<std::string> chars = Utf8Chars(keyword);
    for (const std::string& c : chars) {
        const size_t gbk = static_cast<unsigned char>(c[0]) < 0x80 ? 1 : 2;
        if (text.size() + c.size() + after.size() > maxBytes || gbkBytes + gbk > TEXT_SIZE - 1) break;
        text += c;
        gbkBytes += gbk;
    }
    text += after;
    if (text.size() > maxBytes) {
        // Only a device code too long for the text gets here: cut at a character.
        size_t n = maxBytes;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
        text.resize(n);
    }
    return text;
}

std::string Link(int32_t areaCode, const char* keyword, const char* deviceCode, int32_t version) {
    const std::string address = Address();
    // Base64 writes 4 characters for every 3 bytes.
    const size_t room = (LINK_SIZE - 1 - address.size()) / 4 * 3;
    const size_t most = room < static_cast<size_t>(UTF8_MAX) ? room : static_cast<size_t>(UTF8_MAX);
    return address + Base64(Text(areaCode, keyword, deviceCode, version, most));
}

}  // namespace SearchOnPhone
