// Strings, sorting, geometry, code pages, location codes, the UI bridge.
#include "platform/vkl/VKL.h"

#include <iconv.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

// ---------------------------------------------------------------------------
// Strings and memory
// ---------------------------------------------------------------------------

char* VKL_Fenrik_StrCopy(char* destination, const char* source, size_t maximum) {
    if (!destination || maximum == 0) return destination;
    size_t n = source ? strnlen(source, maximum - 1) : 0;
    if (n) memmove(destination, source, n);
    destination[n] = '\0';
    return destination;
}

char* VKL_Fenrik_StrAppend(char* destination, const char* source, size_t maximum) {
    if (!destination || maximum == 0) return destination;
    size_t used = strnlen(destination, maximum);
    if (used >= maximum) {   // not terminated within the maximum: terminate it there
        destination[maximum - 1] = '\0';
        return destination;
    }
    VKL_Fenrik_StrCopy(destination + used, source, maximum - used);
    return destination;
}

int VKL_Fenrik_StrCompare(const char* a, const char* b, size_t maximum) {
    if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
    return strncmp(a, b, maximum);
}

void VKL_Fenrik_QSort(void* base, size_t count, size_t elementSize, int (*compare)(const void*, const void*)) {
    if (!base || count < 2 || elementSize == 0 || !compare) return;
    qsort(base, count, elementSize, compare);
}

void VKL_Fenrik_MemSwap(void* a, void* b, size_t size) {
    if (!a || !b || a == b) return;
    auto* pa = static_cast<unsigned char*>(a);
    auto* pb = static_cast<unsigned char*>(b);
    for (size_t i = 0; i < size; ++i) {
        unsigned char t = pa[i];
        pa[i] = pb[i];
        pb[i] = t;
    }
}

// ---------------------------------------------------------------------------
// Geometry on a sphere of the equatorial radius; map units are 1/2560 arc-second.
// ---------------------------------------------------------------------------

namespace {
constexpr double kEarthRadius = 6378137.0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kUnitsPerDegree = 3600.0 * 2560.0;
constexpr double kMetersPerDegree = kEarthRadius * kPi / 180.0;

double Radians(int32_t units) { return units / kUnitsPerDegree * kPi / 180.0; }

int32_t ClampRound(double v) {
    if (v > 2147483647.0) return INT32_MAX;
    if (v < -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(std::lround(v));
}

double LatitudeUnits(double meters) { return meters / kMetersPerDegree * kUnitsPerDegree; }

double LongitudeUnits(double meters, int32_t latitude) {
    // Near the poles a metre spans ever more longitude; keep the figure finite.
    double c = std::cos(Radians(latitude));
    if (c < 0.01) c = 0.01;
    return LatitudeUnits(meters) / c;
}
}  // namespace

int VKL_Fenrik_MetersToLongitude(int32_t* out, int32_t meters, int32_t latitude) {
    if (!out) return -1;
    *out = ClampRound(LongitudeUnits(meters, latitude));
    return 0;
}

int VKL_Fenrik_MetersToLatitude(int32_t* out, int32_t meters, int32_t /*latitude*/) {
    if (!out) return -1;
    *out = ClampRound(LatitudeUnits(meters));
    return 0;
}

int VKL_Fenrik_FineMetersToLongitude(int32_t* out, int32_t fineMeters, int32_t latitude) {
    if (!out) return -1;
    *out = ClampRound(LongitudeUnits(fineMeters / 256.0, latitude));
    return 0;
}

int VKL_Fenrik_FineMetersToLatitude(int32_t* out, int32_t fineMeters, int32_t /*latitude*/) {
    if (!out) return -1;
    *out = ClampRound(LatitudeUnits(fineMeters / 256.0));
    return 0;
}

uint32_t VKL_Fenrik_VectorDirection(int32_t dx, int32_t dy) {
    if (dx == 0 && dy == 0) return 0;
    double a = std::atan2(static_cast<double>(dy), static_cast<double>(dx));   // from east, counter-clockwise
    if (a < 0) a += 2 * kPi;
    auto d = static_cast<uint32_t>(std::lround(a / (2 * kPi) * 65536.0));
    return d & 0xFFFF;
}

int VKL_Fenrik_Distance(uint32_t* meters, const VKL_MapPos* a, const VKL_MapPos* b) {
    if (!meters) return -1;
    *meters = 0;
    if (!a || !b) return -1;
    double lat1 = Radians(a->latitude), lat2 = Radians(b->latitude);
    double dlat = lat2 - lat1, dlon = Radians(b->longitude) - Radians(a->longitude);
    double h = std::sin(dlat / 2) * std::sin(dlat / 2) +
               std::cos(lat1) * std::cos(lat2) * std::sin(dlon / 2) * std::sin(dlon / 2);
    if (h > 1) h = 1;
    double d = 2 * kEarthRadius * std::asin(std::sqrt(h));
    *meters = d > 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(std::lround(d));
    return 0;
}

// ---------------------------------------------------------------------------
// Code page 936 <-> UTF-16
// ---------------------------------------------------------------------------

namespace {
// Converts up to `inBytes`; stops at the first NUL of the input unit size.
int Convert(const char* to, const char* from, const char* in, size_t inBytes, char* out, size_t outBytes,
            size_t unit) {
    if (!in || !out || outBytes < unit) return -1;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
    char* src = const_cast<char*>(in);
    size_t left = inBytes;
    char* dst = out;
    size_t room = outBytes - unit;   // keep room for the terminator
    size_t rc = iconv(cd, &src, &left, &dst, &room);
    bool ok = rc != static_cast<size_t>(-1) || errno == E2BIG;   // a cut text is still a text
    iconv_close(cd);
    if (!ok) {
        memset(out, 0, unit);
        return -1;
    }
    memset(dst, 0, unit);
    return static_cast<int>((dst - out) / unit);
}
}  // namespace

int VKL_Fenrik_GBK_To_UTF16(const char* source, size_t sourceBytes, uint16_t* out, size_t outChars) {
    if (!source) return -1;
    size_t n = strnlen(source, sourceBytes);
    return Convert("UTF-16LE", "CP936", source, n, reinterpret_cast<char*>(out), outChars * 2, 2);
}

int VKL_Fenrik_UTF16_To_GBK(const uint16_t* source, size_t sourceChars, char* out, size_t outBytes) {
    if (!source) return -1;
    size_t n = 0;
    while (n < sourceChars && source[n]) ++n;
    return Convert("CP936", "UTF-16LE", reinterpret_cast<const char*>(source), n * 2, out, outBytes, 1);
}

// ---------------------------------------------------------------------------
// Location codes: the position's cell of 640 x 640 map units (a quarter arc-second,
// under 8 m a side) inside the map area, 60..150 degrees east and 0..60 degrees north,
// as eight base-34 digits (digits and letters without I and O) and a check digit.
// The check digit is a weighted sum with odd weights, all prime to 34, so that any
// one wrong character and most swaps of neighbours are refused.
// ---------------------------------------------------------------------------

namespace {
constexpr char kCodeAlphabet[] = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr int64_t kCodeBase = 34;
constexpr int kCodeLength = 9;
constexpr int kDataLength = kCodeLength - 1;
constexpr int64_t kCodeUnitsPerDegree = 3600LL * 2560;
constexpr int64_t kCell = 640;
constexpr int64_t kWest = 60 * kCodeUnitsPerDegree;
constexpr int64_t kSouth = 0;
constexpr int64_t kLonCells = 90 * kCodeUnitsPerDegree / kCell;
constexpr int64_t kLatCells = 60 * kCodeUnitsPerDegree / kCell;
static_assert(kCodeUnitsPerDegree % kCell == 0, "whole cells");
static_assert(kLonCells * kLatCells <= 1785793904896LL, "fits eight base-34 digits");

int CheckDigit(const int* digits) {
    int sum = 0;
    for (int i = 0; i < kDataLength; ++i) sum += (2 * i + 1) * digits[i];
    return sum % kCodeBase;
}
}  // namespace

int VKL_SMI_KVT_GPSID_Encode_Location(int32_t longitude, int32_t latitude, char* buffer, size_t size) {
    if (!buffer || size < kCodeLength + 1) return -1;
    const int64_t lon = static_cast<int64_t>(longitude) - kWest;
    const int64_t lat = static_cast<int64_t>(latitude) - kSouth;
    if (lon < 0 || lon >= kLonCells * kCell || lat < 0 || lat >= kLatCells * kCell) return -1;
    int64_t value = (lon / kCell) * kLatCells + lat / kCell;
    int digits[kDataLength];
    for (int i = kDataLength - 1; i >= 0; --i) {
        digits[i] = static_cast<int>(value % kCodeBase);
        value /= kCodeBase;
    }
    for (int i = 0; i < kDataLength; ++i) buffer[i] = kCodeAlphabet[digits[i]];
    buffer[kDataLength] = kCodeAlphabet[CheckDigit(digits)];
    buffer[kCodeLength] = '\0';
    return 0;
}

int VKL_SMI_KVT_GPSID_Decode_Location(const char* text, int32_t* longitude, int32_t* latitude) {
    if (!text || !longitude || !latitude || strnlen(text, kCodeLength + 1) != kCodeLength) return -1;
    int digits[kCodeLength];
    for (int i = 0; i < kCodeLength; ++i) {
        const char* p = strchr(kCodeAlphabet, toupper(static_cast<unsigned char>(text[i])));
        if (!p || !*p) return -1;
        digits[i] = static_cast<int>(p - kCodeAlphabet);
    }
    if (digits[kDataLength] != CheckDigit(digits)) return -1;
    int64_t value = 0;
    for (int i = 0; i < kDataLength; ++i) value = value * kCodeBase + digits[i];
    if (value >= kLonCells * kLatCells) return -1;
    // The cell's centre.
    *longitude = static_cast<int32_t>((value / kLatCells) * kCell + kCell / 2 + kWest);
    *latitude = static_cast<int32_t>((value % kLatCells) * kCell + kCell / 2 + kSouth);
    return 0;
}

// ---------------------------------------------------------------------------
// Bridge into the UI framework
// ---------------------------------------------------------------------------

namespace {
std::atomic<VKL_UIFW_KeyStub> g_keyStub{nullptr};
std::atomic<VKL_UIFW_UserStub> g_userStub{nullptr};
std::atomic<VKL_UIFW_ModelStub> g_modelStub{nullptr};
}  // namespace

void VKL_Fenrik_UIFW_Stubs_Set(VKL_UIFW_KeyStub keyStub, VKL_UIFW_UserStub userStub, VKL_UIFW_ModelStub modelStub) {
    g_keyStub = keyStub;
    g_userStub = userStub;
    g_modelStub = modelStub;
}

int UIFW_UserEvent(uintptr_t wParam, intptr_t lParam) {
    VKL_UIFW_UserStub stub = g_userStub.load();
    return stub ? stub(wParam, lParam) : 0;
}

int UIFW_HDKeyEvent(uint32_t code, int32_t x, int32_t y) {
    VKL_UIFW_KeyStub stub = g_keyStub.load();
    return stub ? stub(code, x, y) : 0;
}

// Only the id reaches the interface; the parameter and value are not passed on.
int UIFW_fireModelEvent(uint32_t id, uint32_t /*parameter*/, uint32_t /*value*/) {
    VKL_UIFW_ModelStub stub = g_modelStub.load();
    return stub ? stub(id) : 0;
}
