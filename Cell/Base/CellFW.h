// The first screen base: the visible flag and the five message channels, and
// the framework notifications every screen reacts to.
#pragma once

#include <cstdint>

#include "Cell/Base/MessagePart.h"
#include "Cell/Cell.h"

enum {
    MSG_CHANNEL_NOTICE = 0,     // closes itself after 1 s
    MSG_CHANNEL_LASTING = 1,
    MSG_CHANNEL_QUESTION = 2,   // Confirm, Cancel
    MSG_CHANNEL_YESNO = 3,      // Yes, No, Not Ask
    MSG_CHANNEL_CONFIRM = 4,
    MSG_CHANNEL_COUNT = 5,
    MSG_NO_TAG = 255,
    MSG_TIMER_EVENT = 0x10001,
};

class CellFW : public Cell {
public:
    CellFW() {}
    ~CellFW() override {}

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int DispatchEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int Create(int32_t mode) override;
    int Show(int32_t mode) override;
    int Hide(int32_t mode) override;
    int Destroy(int32_t mode) override;

    int ShowMessage(uint32_t channel, uint32_t textId, uint8_t tag);
    int ShowMessageParts(uint32_t channel, const MessageParts& parts, uint8_t tag);
    int CloseMessage(uint32_t channel, uint32_t textId);
    int CloseAllMessages();
    uint8_t GetMessageTag(uint32_t channel);
    int PostEvent(uint32_t id, uint32_t param1, uint32_t param2);

    // The text id a channel shows (0 closed, 1 composed), for screens and tests.
    static uint32_t GetMessageTextId(uint32_t channel);

    uint8_t IsVisible() const { return Visible; }

protected:
    int OnMessageTimer();
    int OnGpsDeviceState(uint32_t state);
    int OnStorageFull();
    int OnStorageRemoved();

    uint8_t Visible = 0;

private:
    int Open(uint32_t channel, const MessageParts& parts, uint32_t textId, uint8_t tag);
};
