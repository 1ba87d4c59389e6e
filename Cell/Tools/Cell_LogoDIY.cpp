/*
 * Lets the driver pick the boot picture from the BMP files in a folder. OnShow scans the folder
 * into FileNames, and FillList draws the six names from FirstIndex on. ChooseFile turns a touched
 * row into ChosenIndex and previews it, and Save copies that file to the boot picture's place.
 * SetTexts also fills the list, so ScanFiles has to run before it. CurrentName is the stored name,
 * read once in OnCreate.
 */
#include "Cell/Tools/Cell_LogoDIY.h"

#include <cstring>

#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/Label.h"
#include "Form/Components/MultiTextButton.h"
#include "Form/Components/PicturePanel.h"
#include "Form/Resources/BmpFile.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"
#include "platform/gfx/GFX.h"
#include "platform/vkl/VKL.h"

namespace {

constexpr uint32_t kClick = 0x4a801;
constexpr uint32_t kPreview = 0x6f000004, kGoToMap = 0x6f000005, kReturn = 0x6f000006, kFirstRow = 0x6f000008,
                   kHeading = 0x6f00000e, kPage = 0x6f00000f, kPages = 0x6f000010, kSave = 0x6f000011,
                   kHint = 0x6f000012, kPageBack = 0x6f020000, kPageFwd = 0x6f020001;

// Null when the form is not there or has no such child; the callers test for it.
UIComponent* Find(Cell* cell, uint32_t id) {
    Form* form = cell->GetForm(Cell_LogoDIY::FORM);
    return form ? form->FindChild(id) : nullptr;
}

void SetLabel(Cell* cell, uint32_t id, const UIString& text) {
    UIComponent* c = Find(cell, id);
    if (c && c->AsLabel()) c->AsLabel()->SetText(text, 1);
    else if (c && c->AsButton()) c->AsButton()->SetText(text, 1);
}

}  // namespace

bool Cell_LogoDIY::IsBootPicture(const char* path) {
    BmpFile file(path);
    if (!file.Load()) return false;
    // These sizes stand if the screen size call leaves them untouched. On an 800 by 480 screen a
    // 24-bit picture of exactly that size passes, while one 801 wide or of 8 bits does not.
    int width = 800, height = 480;
    GFX_GetScreenSize(&width, &height);
    const uint32_t bits = file.GetBitsPerPixel();
    return (bits == 16 || bits == 24) && file.GetWidth() > 0 && file.GetHeight() > 0 && file.GetWidth() <= width &&
           file.GetHeight() <= height;
}

int Cell_LogoDIY::OnCreate(int32_t) {
    AttachForm(FORM);
    UILib_Status::Instance().GetLogoFileName(CurrentName);
    // Closes the string whatever was copied in, since FillList and OnShow read it as a C string.
    CurrentName[sizeof CurrentName - 1] = 0;
    return 0;
}

int Cell_LogoDIY::OnDestroy(int32_t) {
    DetachForm(FORM);
    return 0;
}

int Cell_LogoDIY::OnShow(int32_t) {
    if (!IsVisible()) return 0;
    UILib_View::Instance().ChangeViewMode(0);
    ScanFiles();
    Preview(UIString(CurrentName));
    SetTexts();
    RefreshClock();
    ShowForm(FORM, 301, 1);
    return 0;
}

int Cell_LogoDIY::OnHide(int32_t) {
    if (IsVisible()) HideForm(FORM, 0);
    return 0;
}

void Cell_LogoDIY::SetTexts() {
    UIString text;
    SetLabel(this, kHeading, UIText::GetText(text, 671));
    SetLabel(this, kHint, UIText::GetText(text, 672));
    SetLabel(this, kSave, UIText::GetText(text, 439));
    SetLabel(this, kReturn, UIText::GetText(text, 47));
    SetLabel(this, kGoToMap, UIText::GetText(text, 48));
    FillList();
}

void Cell_LogoDIY::ScanFiles() {
    FileNames.clear();
    UIString folder;
    if (UILib_Common::LogoFolder(folder) == 0) {
        VKL_Fenrik_FindData found;
        std::memset(&found, 0, sizeof found);
        // The pattern is joined on directly, so the folder text has to end in a separator.
        const int32_t handle = VKL_Fenrik_FindFirst((folder + "*.bmp").c_str(), &found);
        if (handle != -1) {
            // FindFirst has already delivered an entry, so the body runs once before FindNext is
            // asked for another.
            bool more = true;
            while (more) {
                // Ends the name before strlen and the path join read it.
                found.name[sizeof found.name - 1] = 0;
                // The stored name has room for 19 bytes: a longer one could never be found
                // again; and a picture the boot cannot show could be marked but never saved.
                // Neither is offered.
                if (!found.isFolder && std::strlen(found.name) < UISTATUS_LOGO_NAME_SIZE &&
                    IsBootPicture((folder + found.name).c_str()))
                    FileNames.push_back(UIString(found.name));
                more = VKL_Fenrik_FindNext(handle, &found) != 0;
            }
            VKL_Fenrik_FindClose(handle);
        }
    }
    FileCount = static_cast<int32_t>(FileNames.size());
    // A rescan may find fewer files than before: a page starting at 6 with only 5 files left goes
    // back to the first page.
    if (FirstIndex >= FileCount) FirstIndex = 0;
    if (ChosenIndex >= FileCount) ChosenIndex = 0;
}

void Cell_LogoDIY::FillList() {
    UIString text;
    SetLabel(this, kPage, UILib_Common::FormatInt(text, FileCount ? FirstIndex / ROWS + 1 : 0));
    // Rounded up: 13 files make (13 + 5) / 6 = 3 pages, and a FirstIndex of 6 is page 2. Without
    // files both numbers are 0.
    SetLabel(this, kPages, UILib_Common::FormatInt(text, (FileCount + ROWS - 1) / ROWS));
    if (UIComponent* c = Find(this, kPageBack)) c->SetPressable(FirstIndex > 0 ? 1 : 0, 1);
    // With 12 files the page starting at 6 is the last, as 6 < 12 - 6 is false. Under six files
    // the right side is negative, so the button stays off.
    if (UIComponent* c = Find(this, kPageFwd)) c->SetPressable(FirstIndex < FileCount - ROWS ? 1 : 0, 1);
    for (int32_t i = 0; i < ROWS; ++i) {
        UIComponent* c = Find(this, kFirstRow + static_cast<uint32_t>(i));
        MultiTextButton* row = c ? c->AsMultiTextButton() : nullptr;
        if (!row) continue;
        const int32_t n = FirstIndex + i;
        if (n < FileCount) {
            row->SetText1(FileNames[static_cast<size_t>(n)], 1);
            row->SetPressable(1, 1);
            // The mark goes to the file whose name equals the stored one.
            row->SetSelected(std::strcmp(FileNames[static_cast<size_t>(n)].c_str(), CurrentName) == 0 ? 1 : 0, 1);
        } else {
            // Rows past the last file are emptied and locked, or they would keep the names of the
            // page shown before.
            row->SetText1(UIString(), 1);
            row->SetPressable(0, 1);
            row->SetSelected(0, 1);
        }
    }
}

void Cell_LogoDIY::Preview(const UIString& name) {
    UIComponent* c = Find(this, kPreview);
    UIString folder;
    // Without a picture panel or a folder the preview stays as it is.
    if (!c || !c->AsPicturePanel() || UILib_Common::LogoFolder(folder) != 0) return;
    c->AsPicturePanel()->SetImageFile(folder + name, 1);
}

void Cell_LogoDIY::ChooseFile(int32_t row) {
    const int32_t n = FirstIndex + row;
    // On a short last page the lower rows have no file: with 8 files and FirstIndex 6, row 2 would
    // be file 8 and is refused.
    if (row < 0 || row >= ROWS || n >= FileCount) return;
    ChosenIndex = n;
    Preview(FileNames[static_cast<size_t>(n)]);
    for (int32_t i = 0; i < ROWS; ++i)
        if (UIComponent* c = Find(this, kFirstRow + static_cast<uint32_t>(i))) c->SetSelected(i == row ? 1 : 0, 1);
}

// Only a picture the boot can show is taken; it is copied into the card's data folder,
// and the name follows only a copy made.
void Cell_LogoDIY::Save() {
    if (FileNames.empty()) {
        BackCell();
        return;
    }
    // The index is valid here: the list is not empty, ScanFiles resets an index past the end and
    // ChooseFile takes none beyond it.
    const UIString& name = FileNames[static_cast<size_t>(ChosenIndex)];
    UIString folder, target;
    if (UILib_Common::LogoFolder(folder) == 0 && UILib_Common::LogoPicture(target) == 0) {
        const UIString source = folder + name;
        // Tested again because the file may have changed since the scan. The target comes first in
        // the copy call, and 0 means success.
        if (IsBootPicture(source.c_str()) && VKL_Fenrik_File_Copy(target.c_str(), source.c_str()) == 0)
            UILib_Status::Instance().SetLogoFileName(name.c_str());
    }
    BackCell();
}

int Cell_LogoDIY::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kClick) {
        if (param1 >= kFirstRow && param1 < kFirstRow + ROWS) return ChooseFile(static_cast<int32_t>(param1 - kFirstRow)), 0;
        switch (param1) {
        case kPageBack:
            // Both buttons move by whole pages from 0, so FirstIndex stays a multiple of six.
            if (FirstIndex > 0) FirstIndex -= ROWS;
            return FillList(), 0;
        case kPageFwd:
            if (FirstIndex < FileCount - ROWS) FirstIndex += ROWS;
            return FillList(), 0;
        case kSave: return Save(), 0;
        case kReturn: return OnBack(id, param1, param2) == 0 ? 0 : 1;
        case kGoToMap: return ReturnToMap();
        default: break;
        }
    }
    return CellNavi::OnEvent(id, param1, param2) == 0 ? 0 : 1;
}
