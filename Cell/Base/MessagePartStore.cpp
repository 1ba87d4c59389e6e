/*
 * Copies each message's parts into a list per channel, so a caller's vector may go after Set;
 * channels from 2 up share one list.
 */
#include "Cell/Base/MessagePartStore.h"

MessagePartStore& MessagePartStore::Instance() {
    static MessagePartStore store;
    return store;
}

void MessagePartStore::Clear(uint32_t channel) { parts_[Slot(channel)].clear(); }

void MessagePartStore::Set(uint32_t channel, const MessageParts& parts) {
    MessageParts& into = parts_[Slot(channel)];
    into.clear();
    into.insert(into.end(), parts.begin(), parts.end());
}
