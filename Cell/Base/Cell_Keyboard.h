// The base of the five keyboard screens: the typed text with its caret and segments, the
// name-search library that answers every change with the characters that can follow, the
// paged candidates, the input bars, the list popup of recent words and areas, the input-mode
// menu, and the hand-over of the text to a result list or back to the screen that asked.
#pragma once

#include <cstdint>
#include <vector>

#include "Cell/Base/CandidateList.h"
#include "Cell/Base/CellNavi.h"
#include "Cell/UIAllocator.h"
#include "Cell/UIString.h"

class Button;
class EditBox;
class UILib_SearchBase;

class Cell_Keyboard : public CellNavi {
public:
    enum {
        FORM_LIST_POPUP = 75,
        FORM_MODE_MENU = 76,
        FORM_SEARCH_BAR = 78,
        FORM_HAND_SEARCH_BAR = 79,
        FORM_EDIT_BAR = 83,
        FORM_HAND_EDIT_BAR = 84,
        MAX_SEGMENTS = 20,
    };
    // Control indices of the input bars (form << 24 | index).
    enum {
        BAR_HISTORY = 0, BAR_AREA = 1, BAR_RECENT_AREAS = 2, BAR_EDIT = 3, BAR_RECENT_WORDS = 4,
        BAR_DELETE = 5, BAR_SEARCH = 6, BAR_OTHER = 7,
        EDIT_BOX = 0, EDIT_DELETE = 1, EDIT_OK = 2,
    };
    enum : uint32_t {
        KEY_DELETE = 0x811641, KEY_OK = 0x811643, KEY_CHAR_FIRST = 0x811646, KEY_LETTER_FIRST = 0x811650,
    };

    // The controls of a key-grid keyboard's form, for the event table the four share.
    struct GridIds {
        int32_t form;
        uint32_t firstKey;
        int32_t keys;
        uint32_t map, back, mode;               // mode 0: no mode button
        uint32_t candidateBack, candidateFirst, candidateForward;   // 0: no candidates
        int32_t candidates;
        bool hardwareKeys;                      // delete, OK and the letter keys
        bool editBar;                           // the edit bar's delete and OK
    };

    Cell_Keyboard();
    ~Cell_Keyboard() override;

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnBack(uint32_t id, uint32_t param1, uint32_t param2) override;

    virtual void OnCandidatesUpdated() {}
    virtual void OnInputChanged() {}
    virtual void OnLetterFilterUpdated() {}
    virtual void OnPopupItemSelected(uint32_t, uint32_t, uint32_t) {}

    void InsertKeyChar(int32_t key);
    void TakeCandidate(int32_t i);
    void PutCandidate(int32_t i);
    void ReplaceWithCandidate(int32_t i);
    void DeleteBeforeCaret();
    void SetInputText(const UIString& text);
    int32_t InsertAtCaret(const UIString& text);
    int32_t ReplaceSegmentBeforeCaret(const UIString& text);
    int32_t DeleteSegmentBeforeCaret();
    void ResetCandidates(int32_t pageSize, int32_t pagerKind);
    void RefreshCandidatesFromLibrary();
    void SetCandidates(const CandidateList::Items& items);
    void SetCandidatesFromChars(const UIString& text);
    UIString GetCandidate(int32_t i) const;
    void CandidatePrevPage();
    void CandidateNextPage();
    bool CanCandidatePageBack();
    bool CanCandidatePageForward();
    bool IsLetterAllowed(const UIString& caption) const;
    bool IsLiveSearch() const;
    int32_t GetHeadingTextId() const;
    void ShowInputBar();
    void HideInputBar();
    void OpenModeMenu();
    void OpenAreaPopup();
    void OpenRecentPopup();
    void OpenHistory();
    void OpenAreaSelection();
    void OpenSearchWays();
    void OnSearchButton();
    void ConfirmEdit();

    // For the screens and tests: what the keyboard holds.
    const UIString& GetInputText() const { return InputText; }
    size_t GetSegmentCount() const { return Segments.size(); }
    uint32_t GetCaret();
    UILib_SearchBase* GetLibrary() const { return Library; }
    int32_t GetInputMode() const { return InputMode; }

protected:
    // The members' steps behind the shared table.
    virtual void PressKey(int32_t) {}
    virtual void PressDelete() {}
    virtual void PressCandidate(int32_t) {}
    virtual void Refresh() {}
    // 1 when the event is none of the table's.
    int OnGridEvent(uint32_t id, uint32_t param1, uint32_t param2, const GridIds& ids);
    // The edit box touched: the caret where the finger is, kept when inside the text.
    void PlaceCaret(uint32_t param2);
    // Heading, map, return and mode texts, and the bars' texts of the grid keyboards.
    void SetGridTexts(const GridIds& ids, uint32_t heading, int32_t modeTextId, bool otherSearches);
    // A key grid's OnShow while visible: no map, its input mode (none: -1) in the engine, the
    // base steps and the bar's controls, the text and caret of the handwriting boxes when it
    // follows that keyboard, its refresh and texts, its form and the bar.
    int ShowGrid(int32_t form, int32_t inputMode, bool takeFromHandwriting);
    // A keyboard's OnHide: while visible its bar and form go, then the base steps.
    int HideKeyboard(int32_t form, int32_t mode);
    // The edit box of the key grids' bars (83 in edit mode, else 78).
    uint32_t GridEditBoxId() const;

    typedef std::vector<UIString, UIAllocator<UIString>> StringList;
    typedef std::vector<uint32_t, UIAllocator<uint32_t>> LengthList;

    // The input-bar form of the input mode and the edit box on it.
    int32_t InputBarForm() const;
    uint32_t BarControl(uint32_t index) const { return static_cast<uint32_t>(InputBarForm()) << 24 | index; }
    EditBox* EditBoxOf(uint32_t controlId);
    EditBox* CurrentEditBox() { return EditBoxOf(EditBoxId); }
    Button* ButtonOf(uint32_t controlId);
    void SetButtonText(uint32_t controlId, int32_t textId);
    void EnableButton(uint32_t controlId, bool on);
    void SetCaret(uint32_t position);
    // The base rule of slot 28 on the shown bar; the members set what they enable apart.
    void RefreshInputBar(bool searchEnabled, bool deleteEnabled, bool okEnabled);
    bool DefaultDeleteEnabled();
    // Shows form 78 or 79's area, history and other-search controls for the search mode.
    void ShowBarAreaControls(int32_t barForm);
    // The key grid of a member: key i shows character i of the key caps, enabled by the filter.
    void ShowKeys(uint32_t firstKey, int32_t keys, bool captions, bool allEnabled);
    // Copies text and caret of edit box `from` into `to` (the switch from the other family).
    void CopyEditBox(uint32_t from, uint32_t to);
    void SetHintText();
    void CandidatesAsInOnShow();
    int OnPopupItem(uint32_t id, uint32_t controlId, uint32_t param2);
    void OnModeButton(uint32_t controlId);
    void CloseListPopup();
    void CloseModeMenu();
    void FillAreaPopup();
    void FillModeMenu();
    void ShowListPopup();
    UILib_SearchBase* SelectLibrary() const;
    void UpdateLetterFilterFromLibrary();
    void LibraryKeyword(const UIString& text, int32_t areaCode);
    int OpenResultList();

    uint8_t EditMode = 0;
    uint32_t SearchMode = 29;
    uint32_t EditKind = 0;
    UIString KeyCaps;
    UIString InputText;
    UIString PinyinLetters;
    uint8_t CaretKept = 0;
    uint32_t PreviousKeyboardMode = 0;
    UILib_SearchBase* Library = nullptr;
    uint32_t EditBoxId = 0;
    UIString LetterFilter;
    StringList Segments;
    LengthList SegmentLengths;
    CandidateList Candidates;
    int32_t AreaCode = -1;
    uint32_t InputMode = 5;
    uint8_t Switching = 0;
    uint8_t PopupShowsAreas = 0;
    uint8_t PopupShowsRecents = 0;
    uint8_t ListPopupShown = 0;
    uint8_t ModeMenuShown = 0;
    uint8_t PopupHasMore = 0;
    uint8_t BackPressed = 0;
};
