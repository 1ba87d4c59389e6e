// Loads a skin (the three files "UI.rss", "UI.fss" and "UI.pss" of one skin
// folder) at boot and switches skins while the interface runs. A skin change
// either takes all three files or none: a file that is missing or refused
// leaves the skin in use in place, with its forms loaded as before.
#pragma once

#include <cstdint>

#include "Cell/UIObject.h"

class SkinManager : public UIObject {
public:
    static SkinManager& GetInstance();

    int LoadSkin(const char* rssPath, const char* fssPath, const char* pssPath);
    int ChangeSkin(const char* rssPath, const char* fssPath, const char* pssPath);
    // The whole file in a buffer on "MODULE_ID_UI", or null (a missing, empty
    // or short-read file); `size` gets its byte count.
    uint8_t* ReadWholeFile(const char* path, uint32_t* size);
    // At the program's end, before the interface's allocators go: forms, tables and files freed.
    void Release();

    SkinManager(const SkinManager&) = delete;
    SkinManager& operator=(const SkinManager&) = delete;

private:
    SkinManager() {}
    ~SkinManager() override;
    static void Free(uint8_t*& block);
    // Keeps `image` as the resource file in use (for putting it back).
    void KeepRss(uint8_t* image, uint32_t size);

    uint8_t* fssImage_ = nullptr;   // the form file of the last change
    uint8_t* rssImage_ = nullptr;   // the resource file in use
    uint32_t rssSize_ = 0;
};
