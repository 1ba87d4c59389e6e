// The base of the reading pages that show one page element of a page file at a time
// (help, rescue guides, insurers): the file loaded once, the first page of a section,
// Prev and Next over the sibling pages, Return and GoToMap, and the frame's texts.
#pragma once

#include <cstdint>
#include <string>

#include "Cell/Base/CellNavi.h"
#include "Cell/Tools/XmlPages.h"

class PicturePanel;
class TiXmlElement;

class Cell_XmlPage : public CellNavi {
public:
    // The form and its frame: heading, page keys with their texts, Return and GoToMap.
    struct Frame {
        int32_t form;
        uint32_t heading, prev, next, returnKey, goToMap;
        int32_t prevText, nextText;
    };

    explicit Cell_XmlPage(const Frame& frame) : frame_(frame) {}
    ~Cell_XmlPage() override {}

    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    // The frame's texts and the page keys.
    void SetTexts() override;

    virtual void FillPage() = 0;
    void UpdateKeys();

    // The program folder + "Res<width>x<height>/" + `sub`.
    static std::string ResFolder(const char* sub);
    // A page's picture, or none when it is refused or does not load (never the page before's).
    static void ShowPicture(PicturePanel* panel, const std::string& path);

protected:
    // The heading's text id, -1 for an empty heading (no section chosen).
    virtual int32_t HeadingText() const = 0;
    // Loads the file and makes the first "Page" of `section` (null: none) the current page.
    void Open(const std::string& folderText, const char* file, const char* section);
    int Step(bool forward);

    XmlPages document;
    const TiXmlElement* page = nullptr;
    std::string folder;

private:
    Frame frame_;
};
