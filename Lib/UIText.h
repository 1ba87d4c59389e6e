// The two-language text table: every text the interface shows or speaks, other than
// place names, by text id (GBK; column 1 Chinese, column 2 English). The language is
// the settings block's Language byte, read at every lookup.
#pragma once

#include <cstdint>

#include "Cell/UIString.h"

enum {
    UITEXT_COUNT = 794,
    UITEXT_WARNING = 2,     // the whole of "Warning.ini"
    UITEXT_UPGRADE = 169,   // the whole of "Upgrade.ini"
};

// Built from data/texts by the text compiler: [id][language - 1], null where empty.
extern const char* const g_uiTextTable[UITEXT_COUNT][2];

class UIText {
public:
    // "" for an id outside 0..793 or a language other than 1 and 2.
    static UIString& GetText(UIString& out, int32_t id);
    // The file of the program folder, whole; "" when it is missing or empty.
    static UIString& LoadWarningText(UIString& out);
    static UIString& LoadUpgradeText(UIString& out);
};
