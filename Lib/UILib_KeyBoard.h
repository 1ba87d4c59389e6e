// The engine behind the on-screen keyboards: the handwriting recogniser with its model file
// "HZ.dat" and the strokes of the pad, the pinyin dictionary "Dictionary.Dat" (next letters
// and candidate characters of a typed syllable), the texts the keyboards hand on, and the
// input mode kept in the UI settings block. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Cell/UIString.h"
#include "Lib/UILib_Singleton.h"
#include "platform/engines/HZRecog.h"

template <class T>
class UILib_Singleton;

typedef std::vector<UIString, UIAllocator<UIString>> UIStringList;

class UILib_KeyBoard {
public:
    enum { MODE_HANDWRITING = 0, MODE_PINYIN = 1, MODE_SYMBOLS = 2, MODE_INITIALS = 3 };
    enum { MODEL_SIZE = 3326840, STROKE_ENTRIES = 2000, RESULT_UNITS = 50, SYLLABLES = 405 };

    static UILib_KeyBoard& Instance();
    virtual ~UILib_KeyBoard();

    int32_t GetInputMode() const;
    void SetInputMode(int32_t mode);

    void OpenRecognizerFile();
    void LoadRecognizerData();
    void FreeRecognizerData();
    // Closes the model file and frees the model.
    void UnloadRecognizer();
    void InitRecognizer(int32_t range);
    void ExitRecognizer();
    void AddStrokePoint(int32_t x, int32_t y);
    void EndStroke();
    // The candidates of the strokes so far as one GBK text (empty without a recogniser).
    void Recognize(UIString& out);
    // Forgets the strokes collected so far without recognising them.
    void DropStrokes() { StrokeCount = 0; }

    void LoadPinyinIndex();
    // The letters that may follow `prefix`; with a list, the matching syllables are added.
    UIString GetNextLetters(const char* prefix, UIStringList* syllables);
    UIString GetPinyinCandidates(const char* prefix);
    // The character at *position (one byte for printable ASCII, else two), advancing it.
    static UIString NextChar(const char* text, size_t* position);

    UIString GetInputText() const { return InputText; }
    void SetInputText(const char* text) { InputText = text; }
    void ClearInputText() { InputText = ""; }

    // The carry-text flag: a keyboard switch is under way, the next keyboard takes the text.
    void SetCarryText(uint8_t carry) { KeyFlag = carry; }
    uint8_t IsCarryText() const { return KeyFlag; }

    void SetFlag(uint8_t flag) { flag_ = flag; }
    uint8_t GetFlag() const { return flag_; }

    // The texts the keyboard screens keep: typed for a search (input modes 0 to 2 and mode
    // 3), handed between an editing screen and a keyboard, and one more of their own.
    UIString NameText;
    UIString InitialsText;
    UIString InputText;
    UIString SpareText;
    int32_t CurrentInputMode = 0;
    int32_t StoredInputMode = 0;
    uint8_t KeyFlag = 0;
    uint8_t RecognizerReady = 0;
    int32_t ModelFile = 0;
    uint8_t* ModelData = nullptr;
    uint8_t ModelLoaded = 0;
    uint8_t ModelOpen = 0;
    int32_t StrokeCount = 0;
    int32_t RecognizerRange = 0x3F00;
    uint16_t Strokes[STROKE_ENTRIES] = {};
    uint16_t RecognizerResult[RESULT_UNITS] = {};
    uint8_t DictionaryLoaded = 0;

private:
    template <class T>
    friend class UILib_Singleton;
    UILib_KeyBoard();
    UILib_KeyBoard(const UILib_KeyBoard&) = delete;
    UILib_KeyBoard& operator=(const UILib_KeyBoard&) = delete;

    struct SyllableRecord {
        char syllable[8];
        uint32_t offset;
        uint32_t length;
    };
    static_assert(sizeof(SyllableRecord) == 16, "dictionary record is 16 bytes");

    // Calls `visit` for each record of the prefix's first letter from the first that contains
    // the prefix on while they contain it, with the prefix's position in the syllable.
    template <class Visit>
    void ForMatches(const char* prefix, Visit visit) const;

public:
    SyllableRecord* Syllables = nullptr;
    uint16_t LetterStart[27] = {};
    char* CandidateText = nullptr;

private:
    uint8_t flag_ = 0;
    HZInitCharacterRecognitionProc init_ = nullptr;
    HZExitCharacterRecognitionProc exit_ = nullptr;
    HZCharacterRecognizeProc recognize_ = nullptr;
    HZSetParamProc setParam_ = nullptr;
    HZGetParamProc getParam_ = nullptr;
};
