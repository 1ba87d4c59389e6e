/*
 * Loads the three files of a skin and hands them to the resource and form managers, at start and
 * again while the interface runs. The first load passes the files on one after another and stops
 * at the first failure. A change instead reads and checks as much as it can up front, then swaps
 * the tables under the screen mutex and puts the old ones back if the pictures are refused. The
 * resource image in use is kept in memory for that step back. Failures are reported through the
 * check or assert hooks and return -1.
 */
#include "Form/SkinManager/SkinManager.h"

#include <string>

#include "Cell/UIFW.h"
#include "Cell/UIMutexLock.h"
#include "Form/FormManager.h"
#include "Form/ResourceManager.h"

namespace {

const char kFile[] = "..\\Form\\SkinManager\\SkinManager.cpp";

void Check(int line) { ResourceManager::CheckFailed(kFile, line); }

void Refused(const char* message) {
    VKL_Fenrik_DebugPrintf("%s\n", message);
    VKL_Fenrik_AssertHook(0);
}

int32_t OpenPss(const char* path) { return VKL_Fenrik_File_Open(path, VKL_FILE_READ, VKL_FILE_BINARY); }

}  // namespace

SkinManager& SkinManager::GetInstance() {
    static SkinManager manager;
    return manager;
}

SkinManager::~SkinManager() {
    Free(fssImage_);
    Free(rssImage_);
}

void SkinManager::Release() {
    // Forms go before the resource tables, and the file images are freed only after both managers
    // have released.
    FormManager::GetInstance().Release();
    ResourceManager::GetInstance().Release();
    Free(fssImage_);
    Free(rssImage_);
}

// Takes the pointer by reference and nulls it, so Release followed by the destructor frees a block
// only once.
void SkinManager::Free(uint8_t*& block) {
    if (block) VKL_Free(UIFW_GetAllocator(), block);
    block = nullptr;
}

// Takes ownership of `image` and frees the previous one, so call it only once the new tables have
// been accepted.
void SkinManager::KeepRss(uint8_t* image, uint32_t size) {
    Free(rssImage_);
    rssImage_ = image;
    rssSize_ = size;
}

uint8_t* SkinManager::ReadWholeFile(const char* path, uint32_t* size) {
    if (size) *size = 0;
    // A null path yields 0 and so shares the failure branch of a file that cannot be opened.
    const int32_t file = path ? VKL_Fenrik_File_Open(path, VKL_FILE_READ, VKL_FILE_BINARY) : 0;
    if (file <= 0) {
        Check(163);
        return nullptr;
    }
    const int32_t length = VKL_Fenrik_File_Size(file);
    uint8_t* block = length > 0 ? static_cast<uint8_t*>(VKL_Malloc(UIFW_GetAllocator(), static_cast<uint32_t>(length)))
                                : nullptr;
    if (!block) {
        VKL_Fenrik_File_Close(file);
        Check(168);
        return nullptr;
    }
    const int32_t read = VKL_Fenrik_File_Read(file, block, static_cast<uint32_t>(length));
    VKL_Fenrik_File_Close(file);
    // A partial read is refused as a whole; callers never see a half-filled buffer. On success the
    // caller owns the block.
    if (read != length) {
        Free(block);
        Check(170);
        return nullptr;
    }
    if (size) *size = static_cast<uint32_t>(length);
    return block;
}

int SkinManager::LoadSkin(const char* rssPath, const char* fssPath, const char* pssPath) {
    if (!rssPath || !fssPath || !pssPath) {
        Check(48);
        return -1;
    }
    ResourceManager& rm = ResourceManager::GetInstance();
    FormManager& fm = FormManager::GetInstance();
    uint32_t rssSize = 0;
    uint8_t* rss = ReadWholeFile(rssPath, &rssSize);
    if (!rss) {
        Check(51);
        return -1;
    }
    if (rm.ParseRss(rss, rssSize) != 1) {
        Refused("Invalid resource skin.");
        Free(rss);
        return -1;
    }
    // From here the member owns the buffer, which is why the later failure branches do not free
    // `rss`.
    KeepRss(rss, rssSize);
    uint32_t fssSize = 0;
    uint8_t* fss = ReadWholeFile(fssPath, &fssSize);
    if (!fss) {
        Check(66);
        return -1;
    }
    if (fm.Load(fss, fssSize) != 1) {
        Refused("Invalid form skin.");
        Free(fss);
        return -1;
    }
    const int32_t pss = OpenPss(pssPath);
    if (pss <= 0) {
        Check(78);
        return -1;
    }
    if (rm.SetPssFile(pss) != 1) {
        Refused("Invalid pattern skin.");
        VKL_Fenrik_File_Close(pss);
        return -1;
    }
    // Reached only when all three files were accepted.
    fm.CreateSurface();
    return 0;
}

int SkinManager::ChangeSkin(const char* rssPath, const char* fssPath, const char* pssPath) {
    if (!rssPath || !fssPath || !pssPath) {
        Check(94);
        return -1;
    }
    ResourceManager& rm = ResourceManager::GetInstance();
    FormManager& fm = FormManager::GetInstance();
    // Held until return, so the file reading and the whole swap happen under the screen mutex.
    UIMutexLock screen(fm.GetScreenMutex());

    // Everything is read and checked before anything of the skin in use changes.
    uint32_t rssSize = 0, fssSize = 0;
    uint8_t* rss = ReadWholeFile(rssPath, &rssSize);
    if (!rss) {
        Check(107);
        return -1;
    }
    uint8_t* fss = ReadWholeFile(fssPath, &fssSize);
    if (!fss) {
        Free(rss);
        Check(126);
        return -1;
    }
    std::string error;
    // A check ahead of the swap: at this point a refusal needs only the two buffers freed, as no
    // form has been unloaded yet.
    if (!fm.CanRebind(fss, fssSize, &error)) {
        VKL_Fenrik_DebugPrintf("[UIFW] %s\n", error.c_str());
        Refused("Invalid form skin.");
        Free(rss);
        Free(fss);
        return -1;
    }
    const int32_t pss = OpenPss(pssPath);
    if (pss <= 0) {
        Free(rss);
        Free(fss);
        Check(138);
        return -1;
    }

    // Taken before unloading, because the same list drives the reload afterwards.
    const std::vector<int32_t> shown = fm.GetShownForms();
    for (int32_t form : shown) rm.UnloadForm(static_cast<uint32_t>(form));
    rm.ResetCache();
    // Runs on success and on both failures below, so the shown forms get their pictures back from
    // whichever tables are then in place.
    auto restore = [&] {
        for (int32_t form : shown) rm.PreloadForm(static_cast<uint32_t>(form));
    };
    if (rm.ParseRss(rss, rssSize) != 1) {
        Refused("Invalid resource skin.");
        Free(rss);
        Free(fss);
        VKL_Fenrik_File_Close(pss);
        restore();
        return -1;
    }
    if (rm.ReplacePssFile(pss) != 1) {
        // The pictures do not match the new tables: the tables in use go back.
        Refused("Invalid pattern skin.");
        // The old image is parsed again before the new buffer is freed and before the forms are
        // reloaded, since the reload needs the old tables.
        if (rssImage_) rm.ParseRss(rssImage_, rssSize_);
        Free(rss);
        Free(fss);
        VKL_Fenrik_File_Close(pss);
        restore();
        return -1;
    }
    KeepRss(rss, rssSize);
    fm.Rebind(fss, fssSize);   // checked above: it takes the image
    // The old form image is freed only after Rebind has moved the forms to the new one.
    Free(fssImage_);
    fssImage_ = fss;
    // Must come last: preloading now draws on the new tables, picture file and forms together.
    restore();
    return 0;
}
