/*
 * Runs the messages a screen can put up and answers a few notifications common to the screens. The
 * open text and tag of a channel sit in one table for the whole program, next to the handle of the
 * notice timer, so one screen can close what another opened. Both ways of showing a message meet
 * in Open, which replaces what the channel holds; CloseMessage undoes this, called directly, by
 * the timer event or through Hide. OnEvent answers 0 for what it has handled and 1 for the rest.
 */
#include "Cell/Base/CellFW.h"

#include "Cell/Base/MessagePartStore.h"
#include "Cell/UICheck.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/Label.h"
#include "Lib/UIText.h"
#include "shell/Shell.h"
#include "shell/SysUtil.h"

namespace {

// Ties a channel to its form and controls and holds its state: textId and tag change with the
// message shown, the other fields stay as the table sets them.
struct Channel {
    uint32_t form;
    uint32_t layer;
    uint32_t label;
    uint32_t buttons[3];
    uint32_t buttonTexts[3];
    uint32_t textId;   // 0 closed, 1 composed of parts
    uint8_t tag;
};

// Channel 1 has a form of its own, so that a lasting notice and a short one
// can be open together and each keeps its text.
Channel g_channels[MSG_CHANNEL_COUNT] = {
    {18, 309, 0x12660000, {0, 0, 0}, {0, 0, 0}, 0, MSG_NO_TAG},
    {124, 308, 0x7C660000, {0, 0, 0}, {0, 0, 0}, 0, MSG_NO_TAG},
    {19, 307, 0x13660000, {0x13000001, 0x13000002, 0}, {45, 46, 0}, 0, MSG_NO_TAG},
    {20, 307, 0x14660000, {0x14000001, 0x14000002, 0x14000003}, {43, 44, 53}, 0, MSG_NO_TAG},
    {21, 307, 0x15660000, {0x15000001, 0, 0}, {45, 0, 0}, 0, MSG_NO_TAG},
};

// Handle of the running notice timer, 0 when there is none; code that kills the timer must reset
// or replace it, or a later close would kill a stale handle.
uint32_t g_noticeTimer = 0;

// Part id 0 marks a text of its own, another id is looked up; the parts follow one another without
// a separator.
UIString Joined(const MessageParts& parts) {
    UIString out, piece;
    for (const MessagePart& part : parts) {
        if (part.textId == 0) {
            out.append(part.text.c_str());
        } else {
            out.append(UIText::GetText(piece, static_cast<int32_t>(part.textId)).c_str());
        }
    }
    return out;
}

// A form or control that is absent, or is neither label nor button, is passed over, so a message
// still opens without it.
void SetControlText(Form* form, uint32_t id, const UIString& text) {
    if (!form) return;
    UIComponent* control = form->FindChild(id);
    if (!control) return;
    if (Label* label = control->AsLabel()) {
        label->SetText(text, 1);
    } else if (Button* button = control->AsButton()) {
        button->SetText(text, 1);
    }
}

}  // namespace

uint32_t CellFW::GetMessageTextId(uint32_t channel) {
    return channel < MSG_CHANNEL_COUNT ? g_channels[channel].textId : 0;
}

int CellFW::ShowMessage(uint32_t channel, uint32_t textId, uint8_t tag) {
    if (channel >= MSG_CHANNEL_COUNT) {
        UICheckFailed("..\\Cell\\CellFW.cpp", 161);
        return -1;
    }
    MessageParts parts(1);
    parts[0].textId = textId;
    return Open(channel, parts, textId, tag);
}

int CellFW::ShowMessageParts(uint32_t channel, const MessageParts& parts, uint8_t tag) {
    if (channel >= MSG_CHANNEL_COUNT) {
        UICheckFailed("..\\Cell\\CellFW.cpp", 174);
        return -1;
    }
    // Records id 1, which is not 0, so a message without a single text id still counts as open.
    return Open(channel, parts, 1, tag);
}

// The channel indexes the table unchecked here; both callers have tested it.
int CellFW::Open(uint32_t channel, const MessageParts& parts, uint32_t textId, uint8_t tag) {
    Channel& c = g_channels[channel];
    if (c.textId != 0) {
        HideForm(static_cast<int32_t>(c.form), 0);
        c.textId = 0;
        c.tag = MSG_NO_TAG;
    }
    MessagePartStore& store = MessagePartStore::Instance();
    // Stored before the label is filled, since the joined text is read back from the store.
    store.Set(channel, parts);
    if (channel == MSG_CHANNEL_NOTICE) {
        if (g_noticeTimer) KillTimer(g_noticeTimer);   // a replaced notice gets its full second
        g_noticeTimer = SetTimer(MSG_TIMER_EVENT, 1000, 1, 2);
    }
    c.tag = tag;
    c.textId = textId;
    Form* form = GetForm(static_cast<int32_t>(c.form));
    SetControlText(form, c.label, Joined(store.Get(channel)));
    UIString text;
    // The first zero id ends the loop, so a row lists its buttons without gaps.
    for (int i = 0; i < 3 && c.buttons[i]; ++i)
        SetControlText(form, c.buttons[i], UIText::GetText(text, static_cast<int32_t>(c.buttonTexts[i])));
    ShowForm(static_cast<int32_t>(c.form), static_cast<int32_t>(c.layer), 1);
    return 0;
}

int CellFW::CloseMessage(uint32_t channel, uint32_t textId) {
    if (channel >= MSG_CHANNEL_COUNT) {
        UICheckFailed("..\\Cell\\CellFW.cpp", 191);
        return -1;
    }
    Channel& c = g_channels[channel];
    // With text 10 open, a close for 9 changes nothing, timer and stored parts included; id 0
    // closes whatever is open.
    if (textId != 0 && textId != c.textId) return 0;   // a newer message replaced "ours"
    if (c.textId != 0) {
        HideForm(static_cast<int32_t>(c.form), 1);
        c.textId = 0;
        c.tag = MSG_NO_TAG;
    }
    if (channel == MSG_CHANNEL_NOTICE && g_noticeTimer) {
        KillTimer(g_noticeTimer);
        g_noticeTimer = 0;
    }
    MessagePartStore::Instance().Clear(channel);
    return 0;
}

int CellFW::CloseAllMessages() {
    for (uint32_t channel = 0; channel < MSG_CHANNEL_COUNT; ++channel) CloseMessage(channel, 0);
    return 0;
}

uint8_t CellFW::GetMessageTag(uint32_t channel) {
    if (channel >= MSG_CHANNEL_COUNT) {
        UICheckFailed("..\\Cell\\CellFW.cpp", 313);
        return MSG_NO_TAG;
    }
    return g_channels[channel].tag;
}

int CellFW::PostEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    UIEventRecord record;
    record.id = id;
    record.param1 = param1;
    record.param2 = param2;
    return Cell::PostEvent(record);
}

int CellFW::OnEvent(uint32_t id, uint32_t param1, uint32_t /*param2*/) {
    // The third byte is the kind: 0x10001 gives 1, while 0x30134 and 0x38000 both give 3.
    const uint32_t kind = id >> 16 & 0xFF;
    if (kind == 1) {
        if (id == MSG_TIMER_EVENT) return OnMessageTimer();
    } else if (kind == 3) {
        if (id == 0x38000) return OnGpsDeviceState(param1);
        if (id == 0x30134) return OnStorageFull();
        if (id == 0x38001) return OnStorageRemoved();
    }
    return 1;
}

int CellFW::OnMessageTimer() {
    // The timer has run out: it is gone, so the close must not kill it again.
    g_noticeTimer = 0;
    CloseMessage(MSG_CHANNEL_NOTICE, 0);
    return 0;
}

int CellFW::OnGpsDeviceState(uint32_t state) {
    if (state == 2) ShowMessage(MSG_CHANNEL_NOTICE, 9, MSG_NO_TAG);
    return 0;
}

int CellFW::OnStorageFull() {
    ShowMessage(MSG_CHANNEL_NOTICE, 10, MSG_NO_TAG);
    return 0;
}

// Without its card the program cannot go on; it stops the way a quit does, so
// that the services stop and everything acknowledged stays stored.
int CellFW::OnStorageRemoved() {
    SysUtil_KillStartedGpsHelper();
    Shell_ExitProgram(0);
    return 0;
}

int CellFW::DispatchEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    return Cell::DispatchEvent(id, param1, param2);
}

int CellFW::Create(int32_t mode) {
    if (mode != 1) return Cell::Create(mode);
    // Set just for the base call, so code it reaches in this object finds the screen visible; Show
    // turns the flag on lastingly.
    Visible = 1;
    const int result = Cell::Create(mode);
    Visible = 0;
    return result;
}

int CellFW::Show(int32_t mode) {
    if (mode == 1) Visible = 1;
    return Cell::Show(mode);
}

// No message outlives the screen that is hidden, whichever screen opened it.
int CellFW::Hide(int32_t mode) {
    if (g_noticeTimer) {
        KillTimer(g_noticeTimer);
        g_noticeTimer = 0;
    }
    CloseAllMessages();
    // The base hides while Visible is still set; the flag drops afterwards, and just for mode 1.
    const int result = Cell::Hide(mode);
    if (mode == 1) Visible = 0;
    return result;
}

int CellFW::Destroy(int32_t mode) {
    if (mode != 1) return Cell::Destroy(mode);
    Visible = 1;
    const int result = Cell::Destroy(mode);
    Visible = 0;
    return result;
}
