/*
 * Collects a nine-character map code, decodes it into a position, looks up the place there and
 * opens the map on it. Keys, delete and the recent codes change Code, and UpdateDisplay then
 * derives the shown text and the enabled keys from it. The search has two stages: OnSearch decodes
 * into Place and starts the pick-up library, and OnPickupDone completes Place when the done event
 * arrives. OpenMap ends both stages and is also called directly when no pick-up can be started.
 */
#include "Cell/Search/Cell_SrchMapCode.h"

#include <cstring>

#include "Cell/UICheck.h"
#include "Form/Components/Button.h"
#include "Form/Components/EditBox.h"
#include "Form/Components/Form.h"
#include "Form/Components/Label.h"
#include "Lib/PlaceRecord.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_SearchBase.h"
#include "Lib/UILib_SearchLocationCode.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_SearchPickup.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"

namespace {

constexpr uint32_t kClick = 0x4a801;
constexpr uint32_t kPickupDone = 0x30170;
constexpr uint32_t kHardKey0 = 0x811646;   // 36 keys in key-cap order
constexpr uint32_t kHardDelete = 0x811641, kHardSearch = 0x811643;
constexpr int32_t kPickupLibrary = 11, kLocationCodeLibrary = 17;
constexpr int32_t kPickRadius = 20;
constexpr int32_t kTextInvalidCode = 33;
constexpr int32_t kPopupLayer = 304;

UIString TextOf(int32_t id) {
    UIString t;
    return UIText::GetText(t, id);
}

}  // namespace

Cell_SrchMapCode::Cell_SrchMapCode()
    : KeyCaps("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"), CodeAlphabet("0123456789ABCDEFGHJKLMNPQRSTUVWXYZ") {}

// ---- Life cycle -----------------------------------------------------------------------------

int Cell_SrchMapCode::OnCreate(int32_t) {
    VKL_MapPos centre = {0, 0};
    // The centre is encoded once, when the cell is created. If the view gives no position,
    // CentreCode stays empty and the hint shows its label text alone.
    if (UILib_View::Instance().GetScreenCenterPosition(&centre) == 0)
        UILib_Common::Instance().EncodeLocationCode(CentreCode, &centre);
    UILib_SearchMgr& mgr = UILib_SearchMgr::Instance();
    Pickup = mgr.GetLibrary(kPickupLibrary);
    if (Pickup) {
        // One record a page is enough, as OnPickupDone reads a single place.
        Pickup->SetPageSize(1);
        Pickup->SetPager(0);
    }
    LocationCode = mgr.GetLibrary(kLocationCodeLibrary);
    mgr.SetCurrentLibraryId(kLocationCodeLibrary);
    AttachForm(SMC_FORM);
    // Works on the controls of the form, so it has to follow AttachForm.
    SetupKeys();
    return 0;
}

int Cell_SrchMapCode::OnShow(int32_t) {
    if (!Visible) return 0;
    UpdateDisplay();
    SetTexts();
    RefreshClock();
    ShowForm(SMC_FORM, 301, 1);
    return 0;
}

int Cell_SrchMapCode::OnHide(int32_t) {
    if (!Visible) return 0;
    HideForm(SMC_FORM, 0);
    if (PopupShown) HideForm(SMC_POPUP_FORM, 0);
    PopupShown = 0;
    return 0;
}

int Cell_SrchMapCode::OnDestroy(int32_t) {
    DetachForm(SMC_FORM);
    return 0;
}

void Cell_SrchMapCode::SetTexts() {
    Form* form = GetForm(SMC_FORM);
    if (!form) return;
    // Serves labels and buttons alike: the control is asked for both types, and an id that the
    // form lacks is skipped.
    auto set = [form](uint32_t id, const UIString& text) {
        UIComponent* c = form->FindChild(id);
        if (!c) return;
        if (Label* l = c->AsLabel()) l->SetText(text, 2);
        if (Button* b = c->AsButton()) b->SetText(text, 1);
    };
    set(SMC_GO_TO_MAP, TextOf(48));
    set(SMC_RETURN, TextOf(47));
    set(SMC_DELETE, TextOf(228));
    set(SMC_SEARCH, TextOf(230));
    set(SMC_HEADING, TextOf(244));
    UIString centre = TextOf(246);
    centre.append(CentreCode.c_str());
    set(SMC_CENTRE, centre);
    set(SMC_HINT, TextOf(245));
}

// ---- Keys and display -----------------------------------------------------------------------

void Cell_SrchMapCode::SetupKeys() {
    Form* form = GetForm(SMC_FORM);
    if (!form) return;
    const char* caps = KeyCaps.c_str();
    for (int32_t i = 0; i < SMC_KEYS; ++i) {
        Button* key = nullptr;
        if (UIComponent* c = form->FindChild(SMC_KEY_0 + static_cast<uint32_t>(i))) key = c->AsButton();
        if (!key) continue;
        const char cap[2] = {caps[i], 0};
        key->SetText(UIString(cap), 1);
        // strchr also finds the terminating zero, so a KeyCaps shorter than SMC_KEYS would enable
        // a key without a character.
        key->SetPressable(std::strchr(CodeAlphabet.c_str(), caps[i]) ? 1 : 0, 1);
    }
}

// Puts a dash in front of the second and third group only once that group has a character: "123"
// stays as it is, "1234" becomes "123-4" and "1234567" becomes "123-456-7". Anything after the
// ninth character is dropped. The result is for display; Code itself holds no dashes.
UIString Cell_SrchMapCode::FormatCode(const UIString& code) {
    UIString out = code.substr(0, 3);
    if (code.length() > 3) out.append('-').append(code.substr(3, 3).c_str());
    if (code.length() >= 7) out.append('-').append(code.substr(6, 3).c_str());
    return out;
}

// Has to run after every change of Code, since the delete and search keys, the text and the caret
// all follow from its length.
void Cell_SrchMapCode::UpdateDisplay() {
    Form* form = GetForm(SMC_FORM);
    if (!form) return;
    const size_t length = Code.length();
    if (UIComponent* c = form->FindChild(SMC_DELETE)) c->SetPressable(length != 0 ? 1 : 0, 1);
    if (UIComponent* c = form->FindChild(SMC_SEARCH)) c->SetPressable(length == SMC_CODE_LENGTH ? 1 : 0, 1);
    if (UIComponent* c = form->FindChild(SMC_RECENT))
        c->SetPressable(UILib_SearchBase::GetStateNameCount() > 0 ? 1 : 0, 1);
    if (UIComponent* c = form->FindChild(SMC_EDIT)) {
        if (EditBox* edit = c->AsEditBox()) {
            const UIString shown = FormatCode(Code);
            edit->SetText(shown, 1);
            // The caret counts positions in the shown text, dashes included: seven typed
            // characters put it at 9. It is hidden once the code is full.
            edit->SetCaretPos(static_cast<uint32_t>(shown.length()), 1);
            edit->ShowCaret(length < SMC_CODE_LENGTH ? 1 : 0, 1);
        }
    }
}

// The on-screen keys of characters outside the code alphabet are disabled; the hardware
// keys are held to the same alphabet, as the decoder refuses any other code.
int Cell_SrchMapCode::OnKey(int32_t key) {
    if (key < 0 || key >= SMC_KEYS) return 0;
    // A full code ignores further keys, so Code cannot grow past nine characters by typing.
    if (Code.length() >= SMC_CODE_LENGTH) return 0;
    const char cap = KeyCaps.c_str()[key];
    if (!std::strchr(CodeAlphabet.c_str(), cap)) return 0;
    Code.append(cap);
    UpdateDisplay();
    return 0;
}

int Cell_SrchMapCode::OnDelete() {
    // Without the test for an empty code, the unsigned length would wrap around when 1 is taken
    // off.
    if (!Code.empty()) Code.erase(Code.length() - 1);
    UpdateDisplay();
    return 0;
}

// ---- Recent codes ---------------------------------------------------------------------------

int Cell_SrchMapCode::ShowRecentCodes() {
    Form* popup = GetForm(SMC_POPUP_FORM);
    int32_t n = UILib_SearchBase::GetStateNameCount();
    if (n > SMC_POPUP_ENTRIES) n = SMC_POPUP_ENTRIES;
    // Goes over all five buttons, not just the n in use, so those without a code are blanked and
    // disabled.
    for (int32_t i = 0; i < SMC_POPUP_ENTRIES; ++i) {
        Button* b = nullptr;
        if (popup)
            if (UIComponent* c = popup->FindChild(SMC_POPUP_FIRST + static_cast<uint32_t>(i))) b = c->AsButton();
        if (!b) continue;
        const UIString text = i < n ? FormatCode(UILib_SearchBase::GetStateName(i)) : UIString();
        b->SetText(text, 1);
        b->SetPressable(text.empty() ? 0 : 1, 1);
        b->SetHighlighted(0, 1);
    }
    if (!PopupShown) ShowForm(SMC_POPUP_FORM, kPopupLayer, 1);
    PopupShown = 1;
    return 0;
}

int Cell_SrchMapCode::CloseRecentCodes() {
    if (PopupShown) HideForm(SMC_POPUP_FORM, 1);
    PopupShown = 0;
    return 0;
}

int Cell_SrchMapCode::OnRecentCode(int32_t i) {
    // Closed before the checks, so a row that changes nothing still dismisses the popup.
    CloseRecentCodes();
    if (i < 0 || i >= UILib_SearchBase::GetStateNameCount()) return 0;
    const UIString code = UILib_SearchBase::GetStateName(i);
    if (code.empty() || std::strcmp(code.c_str(), Code.c_str()) == 0) return 0;
    // Replaces whatever was typed; the search does not start until the user asks for it.
    Code = code;
    UpdateDisplay();
    return 0;
}

// ---- Search -----------------------------------------------------------------------------------

int Cell_SrchMapCode::OnSearch() {
    // The hardware search key gets here whatever the state of the on-screen key, so the length is
    // tested again.
    if (Code.length() != SMC_CODE_LENGTH) return 0;
    // Clears what an earlier search left, because OnPickupDone falls back on the name in Place and
    // on PlaceArea when the pick-up finds nothing.
    Place = UIListItem();
    Place.kindCode = 0xFFFF;
    PlaceArea = -1;
    UILib_SearchLocationCode* decoder = static_cast<UILib_SearchLocationCode*>(LocationCode);
    if (!decoder) {
        UI_CHECK_FAILED();
        return 0;
    }
    decoder->SetCode(Code);
    // A nonzero answer means the code could not be decoded. Code is kept, so the user can correct
    // it after the message.
    if (decoder->GetItem(0, &Place) != 0) {
        ShowMessage(MSG_CHANNEL_NOTICE, kTextInvalidCode, MSG_NO_TAG);
        return 0;
    }
    UILib_SearchPickup* pickup = static_cast<UILib_SearchPickup*>(Pickup);
    if (!pickup) return OpenMap();
    pickup->SetPickCondition(static_cast<uint32_t>(Place.x), static_cast<uint32_t>(Place.y), kPickRadius);
    // If the request is not accepted, there is no answer to wait for, and the map opens with the
    // decoded position alone.
    if (pickup->ResetAndFill() != 0) return OpenMap();
    return 0;   // the pick-up search answers with its done event
}

int Cell_SrchMapCode::OnPickupDone() {
    if (Pickup && !Pickup->AnswersOwnRequest()) return 0;   // another request's answer
    PlaceRecord result;
    // Zeroed so that a missing library or a failed page count leaves an empty name, which the test
    // below takes as nothing found.
    std::memset(&result, 0, sizeof result);
    if (Pickup) {
        Pickup->SetDeferredPending(false);
        if (Pickup->RecalcPages() == 0) {
            int32_t count = 0;
            Pickup->GetPageItems(&result, 1, &count);
        }
    }
    UILib_Common& common = UILib_Common::Instance();
    UIString area;
    if (result.name[0] != 0) {
        // The fixed-size fields are terminated by hand before they are used as C strings.
        result.name[sizeof result.name - 1] = 0;
        result.address[sizeof result.address - 1] = 0;
        common.GetAreaFullName(area, result.areaCode, "");
        // Name, address and kind come from the record found, but x and y stay as decoded, so the
        // map opens at the position of the code and not at that of the place.
        Place.name = result.name;
        area.append(result.address);
        Place.address = area;
        Place.kindCode = result.kindCode;
        PlaceArea = static_cast<int32_t>(result.areaCode);
    } else if (!Place.name.empty()) {
        common.GetAreaFullName(area, static_cast<uint32_t>(PlaceArea), "");
        area.append(Place.name.c_str());
        Place.address = area;
    } else {
        // Neither the pick-up nor the decoder gave a name, so the name of the area serves as both
        // name and address.
        common.GetAreaFullName(area, static_cast<uint32_t>(PlaceArea), "");
        Place.name = area;
        Place.address = area;
    }
    return OpenMap();
}

int Cell_SrchMapCode::OpenMap() {
    UILib_View& view = UILib_View::Instance();
    UILib_Status& status = UILib_Status::Instance();
    // The browse point and mode are set before PushCell, so they are in place when the map cell
    // starts.
    view.SetBrowsePoint(Place);
    view.SetBrowseMode(UIStatus_IsPointPickMode(status) ? 8 : 7);
    view.SetAuxViewState(1, 8);
    status.ShowOnMap = 0;
    PushCell(3);
    return 0;
}

// ---- Events -----------------------------------------------------------------------------------

int Cell_SrchMapCode::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id == kClick) {
        if (p1 >= SMC_KEY_0 && p1 < SMC_KEY_0 + SMC_KEYS) return OnKey(static_cast<int32_t>(p1 - SMC_KEY_0));
        if (p1 >= SMC_POPUP_FIRST && p1 < SMC_POPUP_FIRST + SMC_POPUP_ENTRIES)
            return OnRecentCode(static_cast<int32_t>(p1 - SMC_POPUP_FIRST));
        switch (p1) {
        case SMC_POPUP_CLOSE: return CloseRecentCodes();
        case SMC_RECENT: return ShowRecentCodes();
        case SMC_DELETE: return OnDelete();
        case SMC_SEARCH: return OnSearch();
        case SMC_GO_TO_MAP: return ReturnToMap();
        case SMC_RETURN: return OnBack(id, p1, p2);
        default: break;
        }
    }
    // For hardware keys the event id itself carries the key: 0x811646 + 10 is key 10, "A". Delete
    // and search lie below this range and are tested separately.
    if (id >= kHardKey0 && id < kHardKey0 + SMC_KEYS) return OnKey(static_cast<int32_t>(id - kHardKey0));
    if (id == kHardDelete) return OnDelete();
    if (id == kHardSearch) return OnSearch();
    // An answer that arrives while the cell is hidden goes on to the base class and does not open
    // the map.
    if (id == kPickupDone && Visible) return OnPickupDone();
    return CellNavi::OnEvent(id, p1, p2) == 0 ? 0 : 1;
}
