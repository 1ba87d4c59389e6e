// Screen images: 24-bit BMP bytes and PNG files.
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "platform/gfx/GfxInternal.h"
#include "platform/vkl/VKL.h"

namespace gfx {
namespace {

void Put16(std::vector<unsigned char>& b, size_t at, uint16_t v) {
    b[at] = (unsigned char)v;
    b[at + 1] = (unsigned char)(v >> 8);
}
void Put32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (unsigned char)(v >> (8 * i));
}

}  // namespace

std::vector<unsigned char> EncodeBmp(const uint16_t* pixels, int width, int height) {
    const size_t stride = ((size_t)width * 3 + 3) & ~(size_t)3;
    const size_t dataSize = stride * height;
    std::vector<unsigned char> b(54 + dataSize, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, (uint32_t)b.size());
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, (uint32_t)width);
    Put32(b, 22, (uint32_t)height);   // positive: bottom-up rows
    Put16(b, 26, 1);
    Put16(b, 28, 24);
    Put32(b, 34, (uint32_t)dataSize);
    Put32(b, 38, 2835);   // 72 dpi
    Put32(b, 42, 2835);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = &b[54 + stride * (size_t)(height - 1 - y)];
        for (int x = 0; x < width; ++x) {
            uint8_t r, g, bl;
            Unpack565(pixels[(size_t)y * width + x], &r, &g, &bl);
            row[3 * x] = bl;
            row[3 * x + 1] = g;
            row[3 * x + 2] = r;
        }
    }
    return b;
}

namespace {

// libpng reports errors by longjmp: nothing here lives across the jump but the row.
bool EncodePng(png_structp png, png_infop info, FILE* file, const uint16_t* pixels, int width,
               int height, png_byte* row) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            Unpack565(pixels[(size_t)y * width + x], &row[3 * x], &row[3 * x + 1], &row[3 * x + 2]);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

int WritePng(const char* path, const uint16_t* pixels, int width, int height) {
    // The folder must be a real folder of this user (not a link planted in its
    // place), and the file is made new inside it: nothing outside is written.
    std::string full = path, folder = ".", name = full;
    size_t slash = full.rfind('/');
    if (slash != std::string::npos) {
        folder = slash == 0 ? "/" : full.substr(0, slash);
        name = full.substr(slash + 1);
    }
    if (name.empty()) return -1;
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (dir < 0 || fstat(dir, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
        if (dir >= 0) close(dir);
        return -1;
    }
    // Written beside the target and renamed, so a reader never sees half a file.
    std::string temp = name + ".part";
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = openat(dir, temp.c_str(), flags, 0644);
    if (fd < 0 && errno == EEXIST && unlinkat(dir, temp.c_str(), 0) == 0) {
        fd = openat(dir, temp.c_str(), flags, 0644);   // a stale part, or whatever was planted there
    }
    FILE* file = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (!file) {
        if (fd >= 0) close(fd);
        close(dir);
        return -1;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row((size_t)width * 3);
    bool ok = png && info && EncodePng(png, info, file, pixels, width, height, row.data());
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    if (std::fclose(file) != 0) ok = false;
    if (ok && renameat(dir, temp.c_str(), dir, name.c_str()) != 0) ok = false;
    if (!ok) unlinkat(dir, temp.c_str(), 0);
    close(dir);
    return ok ? 0 : -1;
}

}  // namespace gfx

int GFX_CaptureToProgramFolder(const char* name) {
    // The name comes from another process: only a plain file name is taken.
    if (!name || !WinCE_IsValidCaptureName(name)) return -1;
    char folder[1024];
    if (VKL_Get_Program_Folder(folder, sizeof folder) != 0) return -1;
    std::string dir = std::string(folder) + "/Capture";
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return -1;
    int rc = GFX_WriteScreenPng((dir + "/" + name).c_str());
    if (rc != 0) VKL_Fenrik_DebugPrintf("[GFX] capture %s failed\n", name);
    return rc;
}
