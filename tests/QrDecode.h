// The text of a QR code in a grey picture, read by zbar as a phone would: the screen tests
// and the encoder's tests read their codes with this one decoder.
#pragma once

#include <zbar.h>

#include <cstdint>
#include <string>
#include <vector>

// The grey picture is one byte a pixel, rows first; false (and `text` empty) when no code
// reads. The data are taken as raw bytes, not as text in some encoding.
inline bool QrDecode_Grey(std::vector<uint8_t>& grey, int w, int h, std::string* text) {
    using namespace zbar;
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);
    zbar_image_t* image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, static_cast<unsigned>(w), static_cast<unsigned>(h));
    zbar_image_set_data(image, grey.data(), grey.size(), nullptr);
    text->clear();
    const bool found = zbar_scan_image(scanner, image) > 0;
    if (found) {
        const zbar_symbol_t* sym = zbar_image_first_symbol(image);
        text->assign(zbar_symbol_get_data(sym), zbar_symbol_get_data_length(sym));
    }
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return found;
}
