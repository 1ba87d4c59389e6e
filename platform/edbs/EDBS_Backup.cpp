// Backup files of the user-data lists and the confinement of their paths to the card.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/edbs/EDBS_Internal.h"
#include "platform/vkl/VKL.h"
#include "platform/vkl/VKL_Files.h"

namespace edbs {
namespace {

// Writes and reads a backup as a 32-byte header followed by the raw records, and decides which
// paths may be used for it. BackupWrite and BackupRead both pass their path through ConfinePath
// first and then work only on the resolved name it returns. The checksum written by one is
// recomputed by the other, and records reach the caller's accept function only after the header,
// the length and the checksum all agree.
const char kMagic[8] = {'N', 'A', 'V', 'I', 'E', 'D', 'B', 'K'};
const uint32_t kVersion = 1;
// Bounds how much BackupRead loads into memory; the number of records it accepts is limited
// separately by maxCount.
const uint32_t kMaxRecords = 4096;

// Copied to and from the file as raw memory, so the order and width of the fields are the file
// format: changing them makes existing backups unreadable.
struct FileHeader {
    char magic[8];
    uint32_t version;
    uint32_t kind;
    uint32_t recordSize;
    uint32_t count;
    uint32_t checksum;   // CRC-32 of the header (this field zero) and the records
    uint32_t reserved;
};
static_assert(sizeof(FileHeader) == 32, "backup header is 32 bytes");

// Table-driven CRC-32, one byte per step. Because the value is inverted on entry and again on
// exit, a result can be passed back in as crc to continue over more data, which is how Checksum
// joins header and records.
uint32_t Crc32(uint32_t crc, const void* data, size_t size) {
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    const uint8_t* p = static_cast<const uint8_t*>(data);
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// The header is taken by value, so clearing the field here leaves the caller's copy, and the
// stored checksum that BackupRead compares with, untouched.
uint32_t Checksum(FileHeader header, const void* records, size_t size) {
    header.checksum = 0;
    return Crc32(Crc32(0, &header, sizeof header), records, size);
}

// The slash test stops a sibling that merely shares the prefix: with root "/card", "/card/a.tn"
// passes but "/card2/a.tn" fails. The root itself fails too. Both paths must already be resolved.
bool Inside(const std::string& path, const std::string& root) {
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

}  // namespace

int ConfinePath(const char* path, bool forWrite, char* resolved, size_t size) {
    if (!path || !*path) return EDBS_ERR_FILE;
    std::string p(path);
    for (char& c : p)
        if (c == '\\') c = '/';
    if (p[0] != '/') return EDBS_ERR_FILE;
    // No ".." anywhere, whatever it would resolve to.
    size_t start = 0;
    // Checks whole components, so "/card/../x" is refused while a name like "a..b" passes. The <=
    // together with end + 1 lets the last component be checked and then ends the loop.
    while (start <= p.size()) {
        size_t end = p.find('/', start);
        if (end == std::string::npos) end = p.size();
        if (p.compare(start, end - start, "..") == 0 && end - start == 2) return EDBS_ERR_FILE;
        start = end + 1;
    }
    char card[PATH_MAX], real[PATH_MAX];
    if (VKL_Get_Storage_Folder(card, sizeof card) != 0 || !realpath(card, real)) return EDBS_ERR_FILE;
    std::string root(real);
    std::string target;
    if (!forWrite) {
        if (!realpath(p.c_str(), real)) return EDBS_ERR_FILE;
        target = real;
    } else {
        // The file may not exist yet, and realpath would fail on it, so only its folder is
        // resolved and the name is put back afterwards. A path ending in a slash leaves an empty
        // name and is refused.
        size_t slash = p.rfind('/');
        std::string dir = slash == 0 ? "/" : p.substr(0, slash);
        std::string name = p.substr(slash + 1);
        if (name.empty() || name == "." || !realpath(dir.c_str(), real)) return EDBS_ERR_FILE;
        target = std::string(real) + "/" + name;
        struct stat sb;
        // An existing target must be a plain file: a link could lead off the card.
        if (lstat(target.c_str(), &sb) == 0) {
            if (S_ISLNK(sb.st_mode)) return EDBS_ERR_FILE;
            if (!S_ISREG(sb.st_mode)) return EDBS_ERR_FILE;
        }
    }
    if (!Inside(target, root) || target.size() + 1 > size) return EDBS_ERR_FILE;
    memcpy(resolved, target.c_str(), target.size() + 1);
    return EDBS_OK;
}

int BackupWrite(const char* path, uint32_t kind, uint32_t recordSize, const void* records, uint32_t count) {
    char target[PATH_MAX];
    int rc = ConfinePath(path, true, target, sizeof target);
    if (rc != EDBS_OK) {
        Report(__FILE__, __LINE__, "[EDBS] export refused: path %s is not on the storage card", path ? path : "");
        return rc;
    }
    FileHeader header;
    memset(&header, 0, sizeof header);
    memcpy(header.magic, kMagic, sizeof kMagic);
    header.version = kVersion;
    header.kind = kind;
    header.recordSize = recordSize;
    header.count = count;
    // Widened before multiplying, so a large product does not wrap at 32 bits.
    size_t bytes = static_cast<size_t>(recordSize) * count;
    header.checksum = Checksum(header, records, bytes);
    // Written beside the target and renamed over it, so a cut leaves the old file whole;
    // what earlier cut-off backups left beside it goes first.
    const std::string name(target);
    // For "/card/AddrBook.tn" this gives the folder "/card/" and the extension ".tn". A dot before
    // the last slash belongs to a folder name and does not count as an extension.
    const size_t slash = name.rfind('/'), dot = name.rfind('.');
    const std::string ext = dot != std::string::npos && dot > slash ? name.substr(dot) : std::string();
    VKL_File_RemoveStaleTemporaries(name.substr(0, slash + 1).c_str(), ext.c_str());
    VKL_OwnedFile file;
    // The chain stops at the first failure, so Commit is reached only when header and records were
    // both written.
    const bool ok = file.Open(target) && file.Write(&header, sizeof header) && file.Write(records, bytes) &&
                    file.Commit();
    return ok ? EDBS_OK : EDBS_ERR_FILE;
}

int BackupRead(const char* path, uint32_t kind, uint32_t recordSize, uint32_t maxCount,
               std::function<int(const void* records, uint32_t count)> accept) {
    char source[PATH_MAX];
    int rc = ConfinePath(path, false, source, sizeof source);
    if (rc != EDBS_OK) {
        Report(__FILE__, __LINE__, "[EDBS] import refused: path %s is not a file on the storage card",
               path ? path : "");
        return rc;
    }
    // Never waits on a FIFO or device, and reads no more than the most records a file holds.
    std::string data;
    bool ok = VKL_File_ReadAll(source, sizeof(FileHeader) + static_cast<uint64_t>(recordSize) * kMaxRecords,
                               &data) == 0 &&
              data.size() >= sizeof(FileHeader);
    FileHeader header;
    if (ok) memcpy(&header, data.data(), sizeof header);
    const uint8_t* records = ok ? reinterpret_cast<const uint8_t*>(data.data()) + sizeof(FileHeader) : nullptr;
    const size_t bytes = ok ? data.size() - sizeof(FileHeader) : 0;
    // The length must match the count exactly: 3 records of 100 bytes need a file of 332 bytes.
    // Without this, accept could be told of more records than the buffer holds. The leading ok
    // keeps the header from being examined when it was never filled.
    ok = ok && memcmp(header.magic, kMagic, sizeof kMagic) == 0 && header.version == kVersion &&
         header.kind == kind && header.recordSize == recordSize && header.count <= maxCount &&
         bytes == static_cast<size_t>(recordSize) * header.count && header.checksum == Checksum(header, records, bytes);
    if (!ok) {
        Report(__FILE__, __LINE__, "[EDBS] backup file %s refused: truncated, damaged or not of this kind", source);
        return EDBS_ERR_FILE;
    }
    // The records lie inside the local data string, so accept must copy whatever it keeps; its
    // result becomes the result of the import.
    return accept(records, header.count);
}

}  // namespace edbs
