// Compact files of the map data set: arrays the engines need at run time, made once when the
// map is made and mapped read-only at start, so that only the pages a query touches become
// resident. A file is a header, a table of sections and the sections, each aligned to 64
// bytes; it names the map version it was made from, and a reader refuses a file of another
// version, kind or format, and any section that does not lie wholly inside the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/engines/MapData.h"

namespace mapfile {

// The layout of a kind's sections; a kind whose sections change takes a format of its own.
constexpr uint32_t kFormat = 2;

struct Header {
    char magic[8];         // the kind of file, e.g. "NAVGRAPH"
    uint32_t format;       // kFormat, or the kind's own
    uint32_t mapNumber;    // MapDataVersion::number of the map it was made from
    char mapText[32];      // MapDataVersion::text
    uint64_t fileSize;
    uint32_t sectionCount;
    uint32_t reserved;
};
static_assert(sizeof(Header) == 64, "map file header layout");

struct Section {
    uint32_t id;
    uint32_t elemSize;
    uint64_t offset;   // from the start of the file
    uint64_t count;    // elements
};
static_assert(sizeof(Section) == 24, "map file section layout");

// The file that belongs beside a map database: "<dir>/navi_map.db" -> "<dir>/navi_map<suffix>".
std::string SiblingPath(const std::string& dbPath, const char* suffix);

class Writer {
public:
    template <class T>
    void Add(uint32_t id, const std::vector<T>& items) {
        Add(id, items.data(), sizeof(T), items.size());
    }
    void Add(uint32_t id, const void* data, size_t elemSize, size_t count);
    // Writes "<path>.part" and renames it into place; false with a reason.
    bool Write(const std::string& path, const char magic[8], const MapDataVersion& version, std::string* error,
               uint32_t format = kFormat) const;

private:
    struct Part {
        uint32_t id;
        size_t elemSize;
        std::vector<char> bytes;
    };
    std::vector<Part> parts_;
};

class Reader {
public:
    Reader() = default;
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Maps the file; false with a reason when it is missing, not a regular file, cut short,
    // of another kind, format or map version, or its section table is out of bounds.
    bool Open(const std::string& path, const char magic[8], const MapDataVersion& version, std::string* error,
              uint32_t format = kFormat);
    void Close();

    // The section's elements, or null (count 0) when it is absent or its element size differs.
    template <class T>
    const T* Get(uint32_t id, uint64_t* count) const {
        return static_cast<const T*>(Find(id, sizeof(T), count));
    }
    // Hands the section's elements to `check` a block at a time, read from the disk in large
    // blocks past the page cache (where the file system allows it) rather than through the
    // mapping: checking a whole file then leaves nothing resident and costs what the disk
    // reads sequentially, whether or not the file was cached. Stops and returns false at the
    // first element `check` refuses, or when the section cannot be read.
    template <class T, class F>
    bool Scan(uint32_t id, F check) const {
        uint64_t count = 0;
        if (!Find(id, sizeof(T), &count) && count == 0) return true;
        ScanBuffer buffer(count * sizeof(T));
        for (uint64_t first = 0; first < count;) {
            uint64_t n = 0;
            const char* p = ReadBlock(buffer, id, sizeof(T), first, &n);
            if (!p) return false;
            for (uint64_t k = 0; k < n; ++k) {
                T item;
                memcpy(&item, p + k * sizeof(T), sizeof(T));
                if (!check(item, first + k)) return false;
            }
            first += n;
        }
        return true;
    }

    // Drops the file's cached pages that no one maps, in the background: each page a query
    // then reads comes in alone, rather than with its cached neighbours, and only that page
    // becomes resident.
    void DropCache() const;
    // Lets go of the pages mapped so far (they stay in the system's cache while it has room for
    // them): the next read of one maps it again. For a file whose reads come in bursts.
    void DropResident() const;

private:
    static constexpr size_t kScanBlock = 512 * 1024;
    static constexpr size_t kDirectAlign = 4096;
    static constexpr size_t kDirectFrom = size_t{8} << 20;
    // A block for Scan and the descriptor it reads with (the file opened for direct reads,
    // or the mapped one where that is refused).
    struct ScanBuffer {
        explicit ScanBuffer(uint64_t bytes);   // at most kScanBlock are read at a time
        ~ScanBuffer();
        ScanBuffer(const ScanBuffer&) = delete;
        ScanBuffer& operator=(const ScanBuffer&) = delete;
        char* bytes = nullptr;
        size_t size = 0;
        int fd = -1;
        bool direct = false;
        bool opened = false;
    };
    const void* Find(uint32_t id, size_t elemSize, uint64_t* count) const;
    // Reads whole elements from `first` on into the buffer; their count in *n, or null.
    const char* ReadBlock(ScanBuffer& buffer, uint32_t id, size_t elemSize, uint64_t first, uint64_t* n) const;

    std::string path_;

    int fd_ = -1;
    const char* base_ = nullptr;
    size_t size_ = 0;
    const Section* sections_ = nullptr;
    uint32_t sectionCount_ = 0;
};

}  // namespace mapfile
