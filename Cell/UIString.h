// The interface's byte string (multi-byte GBK text as fonts and the text table
// deliver it), kept on "MODULE_ID_UI" and guarded: a UIString whose guard word
// is wrong is memory that holds none, and touching it stops the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Cell/UIAllocator.h"

// A plain text value without a guard, for temporaries and substrings.
typedef std::basic_string<char, std::char_traits<char>, UIAllocator<char>> UIPlainText;

class UIString {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    UIString();
    UIString(const char* text);   // null: empty
    UIString(const UIPlainText& text);
    UIString(const UIString& other);
    ~UIString();

    // Copies the other's text up to its first 0 byte.
    UIString& operator=(const UIString& other);
    UIString& operator=(const char* text);
    // Replaces the text by `length` bytes at `text`, which may lie inside this string.
    UIString& assign(const char* text, size_t length);
    UIString& assign(const char* text);

    bool operator==(const UIString& other) const;
    bool operator!=(const UIString& other) const { return !(*this == other); }
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const { return !(*this == text); }

    UIString operator+(const char* text) const;
    UIString operator+(const UIString& other) const;

    // At most `length` bytes from `position`; empty past the end.
    UIPlainText& substr(size_t position, size_t length, UIPlainText& result) const;
    UIString substr(size_t position, size_t length = npos) const;

    // Byte positions throughout; a two-byte character counts two.
    size_t find(const char* text, size_t position = 0) const;   // npos when absent
    UIString& insert(size_t position, const char* text);       // past the end: appended
    UIString& erase(size_t position, size_t length = npos);     // past the end: nothing
    UIString& append(const char* text);
    UIString& append(char character);

    const char* c_str() const { return text_.c_str(); }
    size_t length() const { return text_.length(); }
    bool empty() const { return text_.empty(); }
    const UIPlainText& text() const { return text_; }

private:
    void CheckGuard() const;

    UIPlainText text_;
    uint32_t guard_;
};

UIString operator+(const char* text, const UIString& string);
bool operator==(const char* text, const UIString& string);
bool operator!=(const char* text, const UIString& string);
