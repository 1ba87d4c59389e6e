// The reading matter of the help and information screens: an XML file beside the
// program, loaded once, read page by page. The files come from the card's program
// folder and may be damaged or written to hurt: a file too large or nested too deep
// is refused before it is parsed, texts are cut to a bound, numbers are clamped, and
// picture names must stay inside the file's folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Cell/UIString.h"

class TiXmlDocument;
class TiXmlElement;

class XmlPages {
public:
    enum : size_t {
        MAX_FILE_BYTES = 1024 * 1024,
        MAX_DEPTH = 16,
        MAX_TEXT_BYTES = 1023,
    };

    XmlPages();
    ~XmlPages();
    XmlPages(const XmlPages&) = delete;
    XmlPages& operator=(const XmlPages&) = delete;

    // Loads `folder` + `name`; false (reported once with the reason) when the file is
    // missing, too large, nested too deep, malformed or of an encoding we do not read.
    bool Load(const std::string& folder, const char* name);
    bool Loaded() const { return loaded_; }
    const std::string& Folder() const { return folder_; }

    // The first document-level element of that name; null when none or not loaded.
    const TiXmlElement* Section(const char* name) const;
    // The first document-level element (from which the question lists count).
    const TiXmlElement* FirstElement(const char* name) const;

    // An attribute's text in the interface's encoding (GBK), cut on a character at
    // `maxBytes`; empty when missing.
    UIString Text(const TiXmlElement* element, const char* attribute, size_t maxBytes = MAX_TEXT_BYTES) const;
    // An integer attribute, clamped to [low, high]; false (and `value` untouched)
    // when it is missing or not a number.
    static bool Int(const TiXmlElement* element, const char* attribute, int32_t low, int32_t high, int32_t* value);
    // folder + a picture name of the document, or "" when the name is empty, absolute,
    // names a parent folder or is too long.
    std::string PicturePath(const TiXmlElement* element, const char* attribute) const;

    // Sibling elements for the page keys (other nodes between them are skipped).
    static const TiXmlElement* Previous(const TiXmlElement* element);
    static const TiXmlElement* Next(const TiXmlElement* element);
    static const TiXmlElement* Next(const TiXmlElement* element, const char* name);

    // A GBK text cut to at most `maxBytes` without splitting a character.
    static std::string CutGbk(const std::string& text, size_t maxBytes);
    // The nesting depth of a document's tags (a cheap scan, at least the true depth).
    static size_t Depth(const std::string& bytes);

private:
    TiXmlDocument* doc_;
    std::string folder_;
    bool loaded_ = false;
    bool utf8_ = false;
};
