// QR Code encoder for the sharing codes of the detail, help and result screens: a short
// text becomes a symbol of version 5, 7 or 10 at level L, drawn as a 32-bit picture or
// written as a BMP file. Placement, masks, function patterns and the error-correction
// products come from "QRData.dat" in the input-data folder. UI thread only.
#pragma once

#include <cstdint>

class QrEncoder {
public:
    static QrEncoder& Instance();
    virtual ~QrEncoder();

    // The picture of `text` (4 bytes a pixel: blue, green, red, alpha; dark 0,0,0,255,
    // light 255,255,255,255), `moduleSize` pixels a module; null without a text, without
    // the data file, without memory, or for a text the version cannot hold. A version of
    // 41 or more keeps the encoder's version. Free it with FreePixels.
    uint8_t* EncodeToPixels(const char* text, int32_t* width, int32_t* height, int32_t version,
                            char level, char mode, int32_t moduleSize, bool bottomUp);
    void FreePixels(uint8_t* pixels);

    void SetLevel(char level) { level_ = level; }
    char GetLevel() const { return level_; }
    void SetMode(char mode) { mode_ = mode; }
    char GetMode() const { return mode_; }
    void SetVersion(int32_t version);
    int32_t GetVersion() const { return version_; }
    // Taken only for count 2..16, position 1..16 and parity 0..255.
    void SetStructuredAppend(int32_t position, int32_t count, int32_t parity);

private:
    QrEncoder() = default;
    QrEncoder(const QrEncoder&) = delete;
    QrEncoder& operator=(const QrEncoder&) = delete;

    friend uint8_t** QrCode_Encode(QrEncoder* encoder, const char* text, int32_t length,
                                   int32_t* size);

    char level_ = 'L';
    char mode_ = 'B';
    int32_t version_ = 0;
    int32_t appendCount_ = 0;
    int32_t appendPosition_ = 0;
    int32_t appendParity_ = 0;
    int32_t dataFile_ = 0;
};

// The symbol of `length` bytes of `text`: `*size` arrays of `*size` bytes, array x (column)
// index y (row), 1 dark. Null when the data file does not open or the text does not fit a
// version the file holds (5, 7, 10 at level L). An empty text gives one light module.
uint8_t** QrCode_Encode(QrEncoder* encoder, const char* text, int32_t length, int32_t* size);
void QrCode_FreeSymbol(uint8_t** modules, int32_t size);
// 1 written, 0 refused (no pixels, no file, or a depth other than 16, 24 or 32 bits).
int32_t QrCode_WriteBmp(QrEncoder* encoder, const char* path, const uint8_t* pixels,
                        int32_t width, int32_t height, int32_t bitsPerPixel);
// XOR of the bytes; -1 for fewer than two.
int32_t QrCode_Parity(const uint8_t* data, int32_t length);
