/*
 * Finds an interface text by id and language in the built-in table, except for two ids whose text
 * is a whole file of the program folder. The result goes into the caller's string, which is also
 * returned, and a failed lookup leaves that string empty instead of reporting an error.
 */
#include "Lib/UIText.h"

#include <cstring>

#include "Cell/UIFW.h"
#include "Lib/UILib_Status.h"
#include "platform/vkl/VKL.h"

namespace {

UIString& LoadProgramFile(UIString& out, const char* name) {
    out = "";
    char path[128];
    // Folder and name together may come to 127 characters, which leaves the last byte of path for
    // the NUL.
    if (VKL_Get_Program_Dir(path, sizeof path) != 0 || strlen(path) + strlen(name) >= sizeof path) return out;
    VKL_Fenrik_StrAppend(path, name, sizeof path);
    const int32_t file = VKL_Fenrik_File_Open(path, VKL_FILE_READ | VKL_FILE_BINARY, 0);
    if (file <= 0) return out;
    const int32_t size = VKL_Fenrik_File_Seek(file, 0, VKL_SEEK_END);
    if (size > 0 && VKL_Fenrik_File_Seek(file, 0, VKL_SEEK_SET) == 0) {
        // Read on every lookup, so a changed file shows at once; the buffer goes back.
        char* buffer = static_cast<char*>(VKL_Malloc(UIFW_GetAllocator(), static_cast<size_t>(size) + 1));
        if (buffer) {
            const int32_t read = VKL_Fenrik_File_Read(file, buffer, static_cast<uint32_t>(size));
            // A short read ends the text after the bytes that arrived, a failed one at once.
            buffer[read > 0 ? read : 0] = '\0';
            out = buffer;
            VKL_Free(UIFW_GetAllocator(), buffer);
        }
    }
    VKL_Fenrik_File_Close(file);
    return out;
}

}  // namespace

UIString& UIText::GetText(UIString& out, int32_t id) {
    if (id < 0 || id >= UITEXT_COUNT) {
        out = "";
        return out;
    }
    if (id == UITEXT_WARNING) return LoadWarningText(out);
    if (id == UITEXT_UPGRADE) return LoadUpgradeText(out);
    const uint8_t language = UILib_Status::Instance().Block.Language;
    // The language is tested before it becomes a column, so 0 or 3 never indexes the table.
    const char* text = language == 1 || language == 2 ? g_uiTextTable[id][language - 1] : nullptr;
    out = text ? text : "";
    return out;
}

UIString& UIText::LoadWarningText(UIString& out) { return LoadProgramFile(out, "Warning.ini"); }
UIString& UIText::LoadUpgradeText(UIString& out) { return LoadProgramFile(out, "Upgrade.ini"); }
