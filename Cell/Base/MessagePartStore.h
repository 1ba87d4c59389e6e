// The parts of the message each channel shows: channel 0, channel 1, and one
// sequence shared by the question channels 2 to 4.
#pragma once

#include <cstdint>

#include "Cell/Base/MessagePart.h"

class MessagePartStore {
public:
    static MessagePartStore& Instance();
    void Clear(uint32_t channel);
    void Set(uint32_t channel, const MessageParts& parts);
    const MessageParts& Get(uint32_t channel) const { return parts_[Slot(channel)]; }

private:
    static uint32_t Slot(uint32_t channel) { return channel < 2 ? channel : 3; }
    MessageParts parts_[4];
};
