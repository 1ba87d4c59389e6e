/*
 * Wraps a plain text together with a guard word that the constructors set and the destructor
 * checks and clears. Copy assignment checks the guards too, and a broken one ends the program
 * through abort. A null C string counts as empty throughout, and positions past the end are
 * tolerated instead of throwing.
 */
#include "Cell/UIString.h"

#include <cstdlib>
#include <cstring>

#include "platform/vkl/VKL.h"

namespace {

constexpr uint32_t kGuard = 0xdeadc0de;

const char* OrEmpty(const char* text) { return text ? text : ""; }

}  // namespace

UIString::UIString() : guard_(kGuard) {}
UIString::UIString(const char* text) : text_(OrEmpty(text)), guard_(kGuard) {}
UIString::UIString(const UIPlainText& text) : text_(text), guard_(kGuard) {}
UIString::UIString(const UIString& other) : text_(other.text_), guard_(kGuard) {}

UIString::~UIString() {
    CheckGuard();
    guard_ = 0;   // a second destruction is caught too
}

void UIString::CheckGuard() const {
    if (guard_ == kGuard) return;
    VKL_Fenrik_DebugPrintf("[UIFW] UIString guard broken [%p]\n", static_cast<const void*>(this));
    abort();
}

// The guards are checked before the copy: a broken source must not be read.
UIString& UIString::operator=(const UIString& other) {
    CheckGuard();
    other.CheckGuard();
    return assign(other.text_.c_str());
}

UIString& UIString::operator=(const char* text) { return assign(text); }

// Null clears the text whatever the length says. Otherwise exactly `length` characters are taken,
// zero bytes included, so the source must hold that many.
UIString& UIString::assign(const char* text, size_t length) {
    if (!text) {
        text_.clear();
        return *this;
    }
    text_.assign(text, length);   // handles a source inside text_
    return *this;
}

UIString& UIString::assign(const char* text) {
    text = OrEmpty(text);
    return assign(text, strlen(text));
}

bool UIString::operator==(const UIString& other) const { return text_ == other.text_; }

bool UIString::operator==(const char* text) const { return text_.compare(OrEmpty(text)) == 0; }

UIString UIString::operator+(const char* text) const {
    UIString joined(*this);
    return joined.append(text);
}

UIString UIString::operator+(const UIString& other) const {
    UIString joined(*this);
    joined.text_.append(other.text_);
    return joined;
}

// A start at or past the end gives an empty result, and a length that runs over is cut: from
// "abcdef", position 4 and length 10 give "ef".
UIPlainText& UIString::substr(size_t position, size_t length, UIPlainText& result) const {
    if (position >= text_.length()) {
        result.clear();
    } else {
        result.assign(text_, position, length);
    }
    return result;
}

UIString UIString::substr(size_t position, size_t length) const {
    UIPlainText part;
    return UIString(substr(position, length, part));
}

// Translates the underlying string's not-found value into this class's own npos.
size_t UIString::find(const char* text, size_t position) const {
    size_t found = text_.find(OrEmpty(text), position);
    return found == UIPlainText::npos ? npos : found;
}

UIString& UIString::insert(size_t position, const char* text) {
    // The underlying insert throws past the end; clamped, position 9 in "abc" simply appends.
    if (position > text_.length()) position = text_.length();
    text_.insert(position, OrEmpty(text));
    return *this;
}

UIString& UIString::erase(size_t position, size_t length) {
    // Nothing lies at or past the end to erase, so such a position leaves the text unchanged.
    if (position < text_.length()) text_.erase(position, length);
    return *this;
}

UIString& UIString::append(const char* text) {
    text_.append(OrEmpty(text));
    return *this;
}

UIString& UIString::append(char character) {
    text_.push_back(character);
    return *this;
}

UIString operator+(const char* text, const UIString& string) {
    UIString joined(text);
    return joined + string;
}

bool operator==(const char* text, const UIString& string) { return string == text; }
bool operator!=(const char* text, const UIString& string) { return !(string == text); }
