/*
 * Builds an empty row, with the detail bytes and station block zeroed.
 */
#include "Lib/UIListItem.h"

#include <cstring>

UIListItem::UIListItem()
    : kindCode(0), extraWord(0), x(0), y(0), x2(0), y2(0), itemKind(0), secondCode(0), secondByte(0) {
    memset(tail, 0, sizeof tail);
    memset(&station, 0, sizeof station);
}
