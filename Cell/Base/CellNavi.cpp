#include "Cell/Base/CellNavi.h"

#include <map>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "Cell/UICheck.h"
#include "Cell/UIFW.h"
#include "Form/Components/Form.h"
#include "Form/Components/PicturePanel.h"
#include "Form/FormManager.h"
#include "Lib/UILib_Status.h"
#include "platform/vkl/VKL.h"
#include "shell/Shell.h"
#include "shell/SysUtil.h"

namespace {

constexpr uint32_t kClick = 0x4a801;
constexpr uint32_t kPromptDelayEvent = 0x10021, kPromptShowEvent = 0x10022;
constexpr int32_t kPromptForm = 113;
constexpr uint32_t kPromptPanel = 0x71000000;
constexpr uint8_t kPromptStarts = 4;

struct Prompt {
    int32_t x, y, width, height, style;
    char text[64];
    uint8_t shown;
};

struct PromptState {
    bool loaded = false;
    std::map<std::string, Prompt> table;   // in name order
    std::vector<bool> backup;
    std::string pending;
    uint32_t pendingTimer = 0;
    uint32_t showTimer = 0;
    bool formShown = false;
};

PromptState& Prompts() {
    static PromptState state;
    return state;
}

bool PromptsActive() {
    return Prompts().loaded && UILib_Status::Instance().Block.HelpPromptCount < kPromptStarts;
}

PicturePanel* PromptPanel() {
    Form* form = FormManager::GetInstance().GetForm(kPromptForm);
    UIComponent* c = form ? form->FindChild(kPromptPanel) : nullptr;
    return c ? c->AsPicturePanel() : nullptr;
}

void HidePromptForm(Cell* screen) {
    if (!Prompts().formShown) return;
    screen->HideForm(kPromptForm, 1);
    Prompts().formShown = false;
}

int IntAttribute(const TiXmlElement* e, const char* name) {
    int value = 0;
    e->QueryIntAttribute(name, &value);
    return value;
}

}  // namespace

int NaviPrompt_Load(Cell* screen) {
    PromptState& s = Prompts();
    s.table.clear();
    s.loaded = true;
    char folder[256];
    if (VKL_Get_Program_Folder(folder, sizeof folder) != 0) folder[0] = 0;
    char help[384];
    std::snprintf(help, sizeof help, "%s/Res%dx%d/%s/Help/", folder, SysUtil_GetScreenWidth(),
                  SysUtil_GetScreenHeight(), UILib_Status::Instance().Block.Skin == 1 ? "Skin2" : "Skin1");
    const std::string dir = help;
    if (PicturePanel* panel = PromptPanel()) {
        panel->SetImageFile(UIString((dir + "Prompt_Bkg_Image.bmp").c_str()), 0);
        panel->ClearTexts();
        panel->SetSelectedText(-1);
    }
    (void)screen;
    TiXmlDocument doc((dir + "NaviPrompt.xml").c_str());
    if (!doc.LoadFile()) {
        // Reported once per load; the bubbles then stay away.
        VKL_Fenrik_DebugPrintf("[UIFW] help bubbles: %sNaviPrompt.xml unreadable (%s)\n", dir.c_str(),
                               doc.ErrorDesc());
        return 0;
    }
    const TiXmlElement* root = doc.RootElement();
    const TiXmlElement* pos = root ? root->FirstChildElement() : nullptr;
    if (pos && std::string(pos->Value()) != "Pos") pos = nullptr;
    for (const TiXmlElement* item = pos ? pos->FirstChildElement("Item") : nullptr; item;
         item = item->NextSiblingElement("Item")) {
        const char* id = item->Attribute("id");
        if (!id) continue;
        Prompt p = {};
        p.x = IntAttribute(item, "x");
        p.y = IntAttribute(item, "y");
        p.width = IntAttribute(item, "w");
        p.height = IntAttribute(item, "h");
        p.style = IntAttribute(item, "d");
        if (const char* text = item->Attribute("s")) std::snprintf(p.text, sizeof p.text, "%s", text);
        s.table.emplace(id, p);   // a name given twice keeps its first record
    }
    size_t i = 0;
    for (auto& entry : s.table) {
        if (i >= s.backup.size()) break;
        entry.second.shown = s.backup[i++] ? 1 : 0;
    }
    return 0;
}

int NaviPrompt_Unload() {
    PromptState& s = Prompts();
    s.backup.clear();
    for (const auto& entry : s.table) s.backup.push_back(entry.second.shown != 0);
    s.table.clear();
    s.loaded = false;
    return 0;
}

int CellNavi::RequestPrompt(const UIString& name) {
    if (!PromptsActive()) return 0;
    PromptTimer(0);
    PromptState& s = Prompts();
    auto it = s.table.find(name.c_str());
    if (it == s.table.end() || it->second.shown) return 0;
    s.pending = name.c_str();
    s.pendingTimer = SetTimer(kPromptDelayEvent, 2000, 1, 2);
    if (!s.pendingTimer) UICheckFailed("..\\Cell\\CellNavi.cpp", 439);
    return 0;
}

int CellNavi::IsPromptDone(const UIString& name) {
    if (!PromptsActive()) return 1;
    auto it = Prompts().table.find(name.c_str());
    if (it == Prompts().table.end()) return 1;
    return it->second.shown ? 1 : 0;
}

int CellNavi::PromptTimer(int on) {
    PromptState& s = Prompts();
    if (on) {
        s.showTimer = SetTimer(kPromptShowEvent, 13000, 1, 2);
        if (!s.showTimer) UICheckFailed("..\\Cell\\CellNavi.cpp", 450);
        return 0;
    }
    if (s.showTimer) KillTimer(s.showTimer);
    if (s.pendingTimer) KillTimer(s.pendingTimer);
    s.showTimer = s.pendingTimer = 0;
    HidePromptForm(this);
    return 0;
}

int CellNavi::ResetPrompts() {
    PromptState& s = Prompts();
    if (!s.loaded) return 0;
    s.backup.clear();
    for (auto& entry : s.table) entry.second.shown = 0;
    HidePromptForm(this);
    return 0;
}

int CellNavi::ShowPrompt() {
    PromptState& s = Prompts();
    if (!s.pendingTimer) return 0;
    KillTimer(s.pendingTimer);
    s.pendingTimer = 0;
    auto it = s.table.find(s.pending);
    if (it == s.table.end()) return 0;
    Prompt& p = it->second;
    p.shown = 1;
    if (PicturePanel* panel = PromptPanel()) {
        panel->AppendText(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), static_cast<int16_t>(p.width),
                          static_cast<int16_t>(p.height), static_cast<int16_t>(p.style), UIString(p.text));
        panel->HitText(static_cast<int16_t>(panel->GetLeft() + p.x + 1), static_cast<int16_t>(panel->GetTop() + p.y + 1),
                       1);
    }
    if (!s.formShown) {
        OnBeforePrompt();
        ShowForm(kPromptForm, 310, 1);   // the skin keeps the bubble above the map panels
        s.formShown = true;
    }
    PromptTimer(1);
    return 0;
}

int CellNavi::OnPromptTimeout() {
    PromptState& s = Prompts();
    if (!s.showTimer) return 0;
    KillTimer(s.showTimer);
    s.showTimer = 0;
    HidePromptForm(this);
    return 0;
}

int CellNavi::OnBack(uint32_t, uint32_t, uint32_t) { return BackCell(), 0; }

int CellNavi::OnMessageConfirm(uint32_t, uint32_t, uint32_t) { return CloseMessage(MSG_CHANNEL_QUESTION, 0), 0; }

int CellNavi::OnMessageCancel(uint32_t, uint32_t, uint32_t) { return CloseMessage(MSG_CHANNEL_QUESTION, 0), 0; }

void CellNavi::OnDrivingStart() {
    if (UILib_Status::Instance().Block.DrivingLock) JumpCell(2, -1);
}

void CellNavi::SetDrivingLock(uint8_t on) { UIFW_SetTouchLock(UILib_Status::Instance().Block.DrivingLock ? on : 0); }

int CellNavi::ReturnToMap() { return JumpCell(2, -1), 0; }

int CellNavi::ExitProgram() { return Shell_ExitProgram(0), 0; }

int CellNavi::SwitchAway() {
    Shell_HideMainWindow();
    Shell_ActivateNextWindow();
    return 0;
}

int CellNavi::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    switch (id) {
    case 0x819602:   // key S up and down: consumed
    case 0x811602:
        return 0;
    case 0x30140:
    case 0x30141:
        UILib_Status::Instance().DeadReckoning = id == 0x30140 ? 1 : 0;
        return 0;
    case kClick:
        if (param1 == 0x13000001) return OnMessageConfirm(id, param1, param2);
        if (param1 == 0x13000002) return OnMessageCancel(id, param1, param2);
        break;
    case 0x38003:
    case 0x811642:
        return OnBack(id, param1, param2);
    case kPromptDelayEvent:
        return ShowPrompt();
    case kPromptShowEvent:
        return OnPromptTimeout();
    default:
        break;
    }
    return CellFW::OnEvent(id, param1, param2) == 0 ? 0 : 1;
}
