#include "Cell/Tools/XmlPages.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <tinyxml.h>
#include <sys/stat.h>

#include "platform/vkl/VKL.h"
#include "platform/vkl/VKL_Files.h"
#include "platform/wince/wince.h"

namespace {

bool EqualNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return *a == *b;
}

// 1 UTF-8, 0 GBK (the interface's own), -1 an encoding we do not read. As the XML
// reader decides: a byte-order mark or a declaration naming UTF-8 (or none) is UTF-8,
// a document without a declaration is taken as it stands.
int EncodingOf(const std::string& bytes, const TiXmlDocument& doc) {
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
        return 1;
    const TiXmlNode* first = doc.FirstChild();
    const TiXmlDeclaration* dec = first ? first->ToDeclaration() : nullptr;
    if (!dec) return 0;
    const char* enc = dec->Encoding();
    if (!enc || !*enc || EqualNoCase(enc, "UTF-8") || EqualNoCase(enc, "UTF8")) return 1;
    for (const char* gbk : {"GBK", "GB2312", "GB18030", "CP936"})
        if (EqualNoCase(enc, gbk)) return 0;
    return -1;
}

std::string Utf8ToGbk(const std::string& utf8) {
    if (utf8.empty()) return utf8;
    std::u16string wide(utf8.size() + 1, u'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0],
                                      static_cast<int>(wide.size()));
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n) * 2 + 1, '\0');
    const int m = WideCharToMultiByte(CP_GBK, 0, wide.data(), n, &out[0], static_cast<int>(out.size()), "?",
                                      nullptr);
    out.resize(m > 0 ? static_cast<size_t>(m) : 0);
    return out;
}

// The reader keeps what it does not understand (a stray end tag, a document type) as
// unknown nodes: such a file is not one of ours.
bool HasUnknown(const TiXmlNode* node) {
    for (const TiXmlNode* n = node->FirstChild(); n; n = n->NextSibling()) {
        if (n->Type() == TiXmlNode::TINYXML_UNKNOWN) return true;
        if (n->ToElement() && HasUnknown(n)) return true;
    }
    return false;
}

}  // namespace

XmlPages::XmlPages() : doc_(new TiXmlDocument) {}

XmlPages::~XmlPages() { delete doc_; }

bool XmlPages::Load(const std::string& folder, const char* name) {
    doc_->Clear();
    loaded_ = false;
    utf8_ = false;
    folder_ = folder;
    const std::string path = folder + name;
    const char* reason = nullptr;
    std::string bytes;
    struct stat st;
    // Only a regular file of at most the bound is read (the error report says why not).
    if (VKL_File_ReadAll(path.c_str(), MAX_FILE_BYTES, &bytes) != 0)
        reason = lstat(path.c_str(), &st) == 0 ? "cannot be read" : "missing";
    // The reader recurses once per level: a deep file would run the stack out.
    if (!reason && Depth(bytes) > MAX_DEPTH) reason = "nested too deep";
    if (!reason && bytes.find('\0') != std::string::npos) reason = "not text";
    if (!reason) {
        doc_->Parse(bytes.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
        if (doc_->Error()) {
            reason = doc_->ErrorDesc();
        } else if (!doc_->FirstChildElement()) {
            reason = "no element";
        } else if (HasUnknown(doc_)) {
            reason = "malformed";
        } else {
            const int encoding = EncodingOf(bytes, *doc_);
            if (encoding < 0) {
                reason = "encoding not read";
            } else {
                utf8_ = encoding == 1;
            }
        }
    }
    if (reason) {
        doc_->Clear();
        VKL_Fenrik_DebugPrintf("[UIFW] page file %s: %s\n", path.c_str(), reason);
        // A file that is there but refused is a fault of the card: the report keeps it (a
        // file that could not be read at all is already there).
        if (std::strcmp(reason, "missing") != 0 && std::strcmp(reason, "cannot be read") != 0)
            VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, 0, 2, "page file %s refused: %s", path.c_str(), reason);
        return false;
    }
    loaded_ = true;
    return true;
}

const TiXmlElement* XmlPages::Section(const char* name) const {
    return loaded_ ? doc_->FirstChildElement(name) : nullptr;
}

const TiXmlElement* XmlPages::FirstElement(const char* name) const { return Section(name); }

UIString XmlPages::Text(const TiXmlElement* element, const char* attribute, size_t maxBytes) const {
    const char* raw = element ? element->Attribute(attribute) : nullptr;
    if (!raw) return UIString();
    std::string text(raw);
    // Cut before converting as well: a huge attribute is not converted whole.
    if (text.size() > maxBytes * 2 + 8) {
        size_t end = maxBytes * 2 + 8;
        // Not inside a UTF-8 character: its continuation bytes are 10xxxxxx.
        if (utf8_)
            while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        text.resize(end);
    }
    if (utf8_) text = Utf8ToGbk(text);
    return UIString(CutGbk(text, maxBytes).c_str());
}

bool XmlPages::Int(const TiXmlElement* element, const char* attribute, int32_t low, int32_t high, int32_t* value) {
    const char* raw = element ? element->Attribute(attribute) : nullptr;
    if (!raw || !*raw) return false;
    char* end = nullptr;
    errno = 0;
    long long n = std::strtoll(raw, &end, 10);
    if (end == raw) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end) return false;
    if (errno == ERANGE) n = (*raw == '-') ? low : high;
    if (n < low) n = low;
    if (n > high) n = high;
    *value = static_cast<int32_t>(n);
    return true;
}

std::string XmlPages::PicturePath(const TiXmlElement* element, const char* attribute) const {
    const char* raw = element ? element->Attribute(attribute) : nullptr;
    if (!raw || !*raw) return std::string();
    std::string name(raw);
    if (name.size() > 127) return std::string();
    // Names written on the device use its separator.
    for (char& c : name)
        if (c == '\\') c = '/';
    if (name[0] == '/' || name.find(':') != std::string::npos) return std::string();
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return std::string();
        for (char c : part)
            if (static_cast<unsigned char>(c) < 0x20) return std::string();
        start = end + 1;
    }
    return folder_ + name;
}

const TiXmlElement* XmlPages::Previous(const TiXmlElement* element) {
    for (const TiXmlNode* n = element ? element->PreviousSibling() : nullptr; n; n = n->PreviousSibling())
        if (const TiXmlElement* e = n->ToElement()) return e;
    return nullptr;
}

const TiXmlElement* XmlPages::Next(const TiXmlElement* element) {
    return element ? element->NextSiblingElement() : nullptr;
}

const TiXmlElement* XmlPages::Next(const TiXmlElement* element, const char* name) {
    return element ? element->NextSiblingElement(name) : nullptr;
}

std::string XmlPages::CutGbk(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t i = 0;
    while (i < maxBytes) {
        const size_t step = static_cast<unsigned char>(text[i]) >= 0x81 ? 2 : 1;
        if (i + step > maxBytes) break;
        i += step;
    }
    return text.substr(0, i);
}

size_t XmlPages::Depth(const std::string& bytes) {
    size_t depth = 0, deepest = 0;
    const size_t n = bytes.size();
    for (size_t i = 0; i < n; ++i) {
        if (bytes[i] != '<' || i + 1 >= n) continue;
        const char next = bytes[i + 1];
        if (next == '/') {
            if (depth) --depth;
            continue;
        }
        if (next == '?' || next == '!') continue;
        // A start tag: to its end, quotes kept whole; "/>" closes it at once.
        size_t j = i + 1;
        char quote = 0;
        for (; j < n; ++j) {
            const char c = bytes[j];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        const bool empty = j < n && bytes[j - 1] == '/';
        if (!empty && ++depth > deepest) deepest = depth;
        if (empty && depth + 1 > deepest) deepest = depth + 1;
        i = j;
    }
    return deepest;
}
