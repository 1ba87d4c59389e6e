// Code page conversions (iconv) and wide-string helpers.
#include "platform/wince/wince_internal.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Converts text between the device's code pages, UTF-8 and UTF-16 through iconv, and supplies the
// length, compare and copy helpers for wide strings. The two Win32 conversion calls pick a charset
// here, run Convert into a temporary string of raw bytes and let CopyOut apply the caller's buffer
// size, while ToUtf8 and FromUtf8 use Convert directly and replace what cannot be converted. A
// code page without a charset yields null, which both Win32 calls report as
// ERROR_INVALID_PARAMETER. Each conversion opens and closes its own iconv descriptor, so calls
// share no state.
const char* CharsetOf(UINT codePage) {
    switch (codePage) {
    case CP_ACP:   // the device's ANSI page is the Chinese one
    case CP_GBK:
        return "GBK";
    case CP_UTF8:
        return "UTF-8";
    default:
        return nullptr;
    }
}

// Converts `in` between charsets. Invalid input stops with false when `strict`,
// else each bad unit (`unit` bytes) becomes `replacement`.
bool Convert(const char* from, const char* to, const std::string& in, size_t unit,
             const std::string& replacement, bool strict, std::string* out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1) {
        return false;
    }
    out->clear();
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[512];
    bool ok = true;
    // iconv advances src and srcLeft itself, so each pass resumes where the last one stopped, with
    // an emptied buffer. 600 ASCII bytes going to UTF-16LE leave in passes of 512, 512 and 176
    // bytes, the first two ending in E2BIG.
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out->append(buffer, dst - buffer);
        if (r != (size_t)-1) {
            continue;
        }
        if (errno == E2BIG) {
            continue;
        }
        // EILSEQ or EINVAL (truncated sequence at the end)
        if (strict) {
            ok = false;
            break;
        }
        // The replacement is appended as raw bytes, so the caller must pass it already encoded in
        // the target charset.
        out->append(replacement);
        // A truncated tail can be shorter than a unit; without this limit srcLeft would wrap
        // around below zero.
        size_t skip = srcLeft < unit ? srcLeft : unit;
        src += skip;
        srcLeft -= skip;
    }
    if (ok) {
        // A null input makes iconv write out whatever closing sequence a stateful charset still
        // owes.
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        iconv(cd, nullptr, nullptr, &dst, &dstLeft);
        out->append(buffer, dst - buffer);
    }
    iconv_close(cd);
    return ok;
}

// The Win32 output rule: size 0 asks for the count; a short buffer gets nothing.
int CopyOut(const std::string& converted, size_t unit, void* dst, int dstLength) {
    int count = (int)(converted.size() / unit);
    if (dstLength == 0) {
        return count;
    }
    if (count > dstLength) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dst, converted.data(), converted.size());
    return count;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLength, LPWSTR dst,
                        int dstLength) {
    const char* charset = CharsetOf(codePage);
    if (!charset || !src || srcLength < -1 || srcLength == 0 || dstLength < 0 ||
        (dstLength > 0 && !dst)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With -1 the terminator is converted too and counted in the result: "abc" gives 4. An
    // explicit length converts just those bytes and adds no terminator.
    size_t n = srcLength == -1 ? std::strlen(src) + 1 : (size_t)srcLength;
    std::string wide;
    static const char16_t kReplacement = 0xFFFD;
    if (!Convert(charset, "UTF-16LE", std::string(src, n), 1,
                 std::string((const char*)&kReplacement, 2), (flags & MB_ERR_INVALID_CHARS) != 0,
                 &wide)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    return CopyOut(wide, 2, dst, dstLength);
}

int WideCharToMultiByte(UINT codePage, DWORD /*flags*/, LPCWSTR src, int srcLength, char* dst,
                        int dstLength, const char* defaultChar, BOOL* usedDefaultChar) {
    const char* charset = CharsetOf(codePage);
    if (!charset || !src || srcLength < -1 || srcLength == 0 || dstLength < 0 ||
        (dstLength > 0 && !dst)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t n = srcLength == -1 ? (size_t)lstrlenW(src) + 1 : (size_t)srcLength;
    std::string narrow;
    std::string in((const char*)src, n * 2);
    std::string replacement = defaultChar && *defaultChar ? std::string(defaultChar, 1) : "?";
    Convert("UTF-16LE", charset, in, 2, replacement, false, &narrow);
    if (usedDefaultChar) {
        // Only meaningful when a default was given; a round trip tells.
        std::string back;
        *usedDefaultChar = !Convert(charset, "UTF-16LE", narrow, 1, "", true, &back) || back != in;
    }
    return CopyOut(narrow, 1, dst, dstLength);
}

int lstrlenW(LPCWSTR text) {
    if (!text) {
        return 0;
    }
    int n = 0;
    while (text[n]) {
        ++n;
    }
    return n;
}

static char16_t FoldAscii(char16_t c) {
    return (c >= u'a' && c <= u'z') ? (char16_t)(c - u'a' + u'A') : c;
}

// Compares code units and folds only a to z. A null string sorts before a non-null one, and two
// nulls are equal.
int lstrcmpiW(LPCWSTR a, LPCWSTR b) {
    if (!a || !b) {
        return a ? 1 : (b ? -1 : 0);
    }
    for (;; ++a, ++b) {
        char16_t x = FoldAscii(*a), y = FoldAscii(*b);
        if (x != y || !x) {
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    }
}

int lstrcmpW(LPCWSTR a, LPCWSTR b) {
    if (!a || !b) {
        return a ? 1 : (b ? -1 : 0);
    }
    for (;; ++a, ++b) {
        if (*a != *b || !*a) {
            return *a < *b ? -1 : (*a > *b ? 1 : 0);
        }
    }
}

// The size counts the terminator, so "hello" with size 4 becomes "hel". A null source gives an
// empty string.
LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int size) {
    if (!dst || size <= 0) {
        return dst;
    }
    int i = 0;
    for (; src && i < size - 1 && src[i]; ++i) {
        dst[i] = src[i];
    }
    dst[i] = 0;
    return dst;
}

namespace wince {

// A negative length means up to the terminator, which is not part of the result.
std::string ToUtf8(LPCWSTR text, int length) {
    if (!text) {
        return std::string();
    }
    size_t n = length < 0 ? (size_t)lstrlenW(text) : (size_t)length;
    std::string out;
    Convert("UTF-16LE", "UTF-8", std::string((const char*)text, n * 2), 2, "?", false, &out);
    return out;
}

std::u16string FromUtf8(const std::string& text) {
    std::string wide;
    static const char16_t kReplacement = 0xFFFD;
    Convert("UTF-8", "UTF-16LE", text, 1, std::string((const char*)&kReplacement, 2), false, &wide);
    return std::u16string((const char16_t*)wide.data(), wide.size() / 2);
}

std::string PosixPath(const std::string& devicePath) {
    std::string p = devicePath;
    for (char& c : p) {
        if (c == '\\') {
            c = '/';
        }
    }
    return p;
}

bool EqualNoCase(const std::u16string& a, const std::u16string& b) {
    // lstrcmpiW stops at the first zero unit, so strings that differ only behind an embedded zero
    // need the size check. Folding never changes a length.
    return lstrcmpiW(a.c_str(), b.c_str()) == 0 && a.size() == b.size();
}

}  // namespace wince
