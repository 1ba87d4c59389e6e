/*
 * Packs arrays into one file of a header, a section table and aligned sections, and gives them
 * back as pointers into a read-only mapping. Writer collects copies of the arrays and lays them
 * out in one go in Write. Reader checks header and table in Open, so that Find, which Get and Scan
 * both go through, can turn a table entry into an address without further checks. Scan takes a
 * second way to the same bytes, reading blocks through ReadBlock with the offsets found in the
 * mapping. Pointers into the mapping end with Close.
 */
#include "platform/engines/MapData/MapFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace mapfile {

namespace {

// Offsets in the file are multiples of this; Open refuses a section whose offset is not.
constexpr uint64_t kAlign = 64;

// 64 stays 64, 65 becomes 128.
uint64_t AlignUp(uint64_t v) { return (v + kAlign - 1) / kAlign * kAlign; }

}  // namespace

// Cuts off just the last extension and keeps the folder: "a/map.v2.db" with ".graph" gives
// "a/map.v2.graph".
std::string SiblingPath(const std::string& dbPath, const char* suffix) {
    std::filesystem::path p(dbPath);
    p.replace_extension();
    return p.string() + suffix;
}

// The bytes are copied, so the caller may refill its array for the next section straight away.
// Sections lie in the file in the order they are added.
void Writer::Add(uint32_t id, const void* data, size_t elemSize, size_t count) {
    Part part{id, elemSize, {}};
    part.bytes.assign(static_cast<const char*>(data), static_cast<const char*>(data) + elemSize * count);
    parts_.push_back(std::move(part));
}

bool Writer::Write(const std::string& path, const char magic[8], const MapDataVersion& version,
                   std::string* error, uint32_t format) const {
    Header h{};
    memcpy(h.magic, magic, sizeof h.magic);
    h.format = format;
    h.mapNumber = version.number;
    memcpy(h.mapText, version.text, sizeof h.mapText);
    h.mapText[sizeof h.mapText - 1] = '\0';
    h.sectionCount = static_cast<uint32_t>(parts_.size());
    std::vector<Section> table;
    // Two sections make 64 + 2 * 24 = 112 bytes of header and table, so the first starts at 128;
    // if it holds 10 bytes it ends at 138 and the next starts at 192.
    uint64_t at = AlignUp(sizeof h + sizeof(Section) * parts_.size());
    for (const Part& p : parts_) {
        table.push_back({p.id, static_cast<uint32_t>(p.elemSize), at, p.elemSize ? p.bytes.size() / p.elemSize : 0});
        at = AlignUp(at + p.bytes.size());
    }
    // Includes the padding after the last section, which is written too, since Open compares this
    // with the real size to notice a cut-off file.
    h.fileSize = at;
    const std::string part = path + ".part";
    FILE* f = fopen(part.c_str(), "wb");
    if (!f) {
        *error = "cannot write " + part;
        return false;
    }
    static const char zeros[kAlign] = {};
    bool ok = fwrite(&h, sizeof h, 1, f) == 1 &&
              (table.empty() || fwrite(table.data(), sizeof(Section), table.size(), f) == table.size());
    uint64_t written = sizeof h + sizeof(Section) * table.size();
    for (size_t k = 0; ok && k < parts_.size(); ++k) {
        // The gap up to an aligned offset is at most 63 bytes, so the one block of zeros covers
        // it.
        ok = fwrite(zeros, 1, table[k].offset - written, f) == table[k].offset - written &&
             (parts_[k].bytes.empty() || fwrite(parts_[k].bytes.data(), 1, parts_[k].bytes.size(), f) == parts_[k].bytes.size());
        written = table[k].offset + parts_[k].bytes.size();
    }
    ok = ok && fwrite(zeros, 1, h.fileSize - written, f) == h.fileSize - written;
    // fclose stands first so that the file is closed after a failed write as well; its result
    // counts because buffered bytes may fail to reach the disk only here.
    ok = fclose(f) == 0 && ok;
    // A reader that has the old file mapped keeps its contents, as the rename puts a new file
    // under the name instead of changing the old one.
    if (!ok || rename(part.c_str(), path.c_str()) != 0) {
        remove(part.c_str());
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

Reader::~Reader() { Close(); }

// Leaves the state of a new Reader, so it may be called again, or on a half-finished Open.
void Reader::Close() {
    if (base_) munmap(const_cast<char*>(base_), size_);
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    path_.clear();
    base_ = nullptr;
    size_ = 0;
    sections_ = nullptr;
    sectionCount_ = 0;
}

bool Reader::Open(const std::string& path, const char magic[8], const MapDataVersion& version, std::string* error,
                  uint32_t format) {
    Close();
    const std::string name = std::filesystem::path(path).filename().string();
    auto fail = [&](const std::string& why) {
        *error = name + ": " + why;
        Close();
        return false;
    };
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe; the check
    // for a regular file then refuses it.
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return fail("missing");
    path_ = path;
    struct stat st;
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return fail("not a file");
    Header h{};
    if (st.st_size < static_cast<off_t>(sizeof h) || pread(fd_, &h, sizeof h, 0) != static_cast<ssize_t>(sizeof h))
        return fail("truncated");
    if (memcmp(h.magic, magic, sizeof h.magic) != 0) return fail("not a file of this kind");
    if (h.format != format)
        return fail("format " + std::to_string(h.format) + ", this program reads format " + std::to_string(format) +
                    ": make the map's files again");
    if (h.mapNumber != version.number || strncmp(h.mapText, version.text, sizeof h.mapText) != 0)
        return fail("made for another map version");
    if (h.fileSize != static_cast<uint64_t>(st.st_size)) return fail("truncated");
    if (h.sectionCount > 64 || sizeof h + sizeof(Section) * h.sectionCount > h.fileSize) return fail("bad section table");
    size_ = static_cast<size_t>(st.st_size);
    void* m = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
    if (m == MAP_FAILED) {
        size_ = 0;
        return fail("cannot be mapped");
    }
    base_ = static_cast<const char*>(m);
    // Queries read a few records here and there: pages read ahead, or mapped around or as a
    // huge page with each one read, would only make the resident set larger.
    madvise(m, size_, MADV_RANDOM);
    madvise(m, size_, MADV_NOHUGEPAGE);
    sections_ = reinterpret_cast<const Section*>(base_ + sizeof h);
    sectionCount_ = h.sectionCount;
    for (uint32_t k = 0; k < sectionCount_; ++k) {
        const Section& s = sections_[k];
        // The order matters: the size test guards the division, and the offset test keeps the
        // subtraction from wrapping. Dividing avoids an overflow of count * elemSize. With 64
        // bytes left and elements of 12, a count of 5 passes and 6 is refused.
        if (s.elemSize == 0 || s.offset % kAlign != 0 || s.offset > size_ || s.count > (size_ - s.offset) / s.elemSize)
            return fail("section " + std::to_string(s.id) + " lies outside the file");
    }
    return true;
}

void Reader::DropCache() const {
    // On a thread of its own: going through the cached pages takes a while, and the start
    // need not wait for it.
    const int fd = fd_ >= 0 ? dup(fd_) : -1;
    if (fd < 0) return;
    // The thread holds a duplicate descriptor and nothing of the Reader, which may therefore be
    // closed or destroyed meanwhile.
    std::thread([fd] {
        // Pages not yet written back (a file the map maker has just written) are not dropped,
        // and a cached page is mapped at a read with the whole cached block around it: they
        // are written back first.
        fdatasync(fd);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }).detach();
}

// Pointers handed out earlier stay valid, as the mapping itself remains.
void Reader::DropResident() const {
    if (base_) madvise(const_cast<char*>(base_), size_, MADV_DONTNEED);
}

// The first entry with the id decides. An empty section gives a non-null pointer with count 0.
const void* Reader::Find(uint32_t id, size_t elemSize, uint64_t* count) const {
    *count = 0;
    for (uint32_t k = 0; k < sectionCount_; ++k)
        if (sections_[k].id == id) {
            if (sections_[k].elemSize != elemSize) return nullptr;
            *count = sections_[k].count;
            return base_ + sections_[k].offset;
        }
    return nullptr;
}

Reader::ScanBuffer::ScanBuffer(uint64_t wanted) {
    size = static_cast<size_t>(std::min<uint64_t>(wanted, kScanBlock));
    // 5000 wanted bytes give 12288. ReadBlock fills at most size - 4096 with elements, leaving
    // room for the bytes before an unaligned start and for rounding up the end.
    size = (size + 2 * kDirectAlign - 1) / kDirectAlign * kDirectAlign;   // room for the alignment
    bytes = static_cast<char*>(aligned_alloc(kDirectAlign, size));
}

Reader::ScanBuffer::~ScanBuffer() {
    free(bytes);
    // Without direct reads the descriptor is the Reader's own and must stay open.
    if (direct) close(fd);
}

// The result points into the buffer and holds until the next call with it. It need not be aligned
// for the element type, hence the memcpy in Scan.
const char* Reader::ReadBlock(ScanBuffer& buffer, uint32_t id, size_t elemSize, uint64_t first, uint64_t* n) const {
    uint64_t count = 0;
    const char* p = static_cast<const char*>(Find(id, elemSize, &count));
    if (!p || !buffer.bytes || first >= count) return nullptr;
    if (!buffer.opened) {
        buffer.opened = true;
        // The same file as the one mapped (not one renamed into its place since), read anew;
        // a small one through the cache (a direct read first writes back what was just
        // written, a map made a moment ago).
        buffer.fd = size_ >= kDirectFrom ? open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECT) : -1;
        struct stat mine, theirs;
        buffer.direct = buffer.fd >= 0 && fstat(buffer.fd, &theirs) == 0 && fstat(fd_, &mine) == 0 &&
                        mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
        if (!buffer.direct) {
            if (buffer.fd >= 0) close(buffer.fd);
            buffer.fd = fd_;
        }
    }
    const uint64_t start = static_cast<uint64_t>(p - base_) + first * elemSize;
    // Direct reads start at a multiple of 4096: for data at 4160 the read begins at 4096 and the
    // result is 64 bytes into the buffer.
    const uint64_t from = buffer.direct ? start / kDirectAlign * kDirectAlign : start;
    *n = std::min<uint64_t>(count - first, (buffer.size - kDirectAlign) / elemSize);
    // An element larger than the usable buffer would otherwise keep Scan looping without progress.
    if (*n == 0) return nullptr;
    const uint64_t end = start + *n * elemSize;
    uint64_t length = end - from;
    if (buffer.direct) length = (length + kDirectAlign - 1) / kDirectAlign * kDirectAlign;
    // Waits just for the bytes of the elements: the rounded length may reach past the end of the
    // file, where the read comes back short.
    for (uint64_t got = 0; got < end - from;) {
        const ssize_t r = pread(buffer.fd, buffer.bytes + got, length - got, static_cast<off_t>(from + got));
        if (r < 0 && buffer.direct && errno == EINVAL) {   // this file system wants other alignments
            close(buffer.fd);
            buffer.fd = fd_;
            buffer.direct = false;
            // The buffer stays marked as opened and is no longer direct, so the retry uses the
            // mapped file's descriptor and cannot come back here.
            return ReadBlock(buffer, id, elemSize, first, n);
        }
        if (r <= 0) return nullptr;
        got += static_cast<uint64_t>(r);
    }
    return buffer.bytes + (start - from);
}

}  // namespace mapfile
