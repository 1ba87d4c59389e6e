/*
 * Feeds pen strokes to a handwriting library and looks typed pinyin up in a dictionary held in
 * memory. Handwriting needs a fixed order: open the model file, load it into a buffer, start the
 * recogniser, collect strokes, recognise, exit. Each step tests the flag left by the one before
 * it, and exit drops the buffer but leaves the file open for the next load. The dictionary is
 * loaded once, checked in full and then only read, so the lookups rely on its offsets without
 * testing them again.
 */
#include "Lib/UILib_KeyBoard.h"

#include <cstring>

#include "Cell/UICheck.h"
#include "Cell/UIFW.h"
#include "Lib/UILib_Singleton.h"
#include "Lib/UILib_Status.h"
#include "platform/vkl/VKL.h"

namespace {

const char kSource[] = "..\\Lib\\UILib_KeyBoard.cpp";
#define KB_CHECK_FAILED() UICheckFailed(kSource, __LINE__)

// The join runs only when the directory was obtained, so dir is never read unfilled. On false,
// path must not be used.
bool InputDataPath(const char* name, char* path, size_t size) {
    char dir[128];
    return VKL_Get_Input_Data_Dir(dir, sizeof dir) == 0 && VKL_Path_Join(path, size, dir, name) == 0;
}

}  // namespace

// Its dictionary and handwriting model live on the UI allocators: the interface's stop
// destroys it with the other libraries.
UILib_KeyBoard& UILib_KeyBoard::Instance() { return UILib_Singleton<UILib_KeyBoard>::Get(); }

// recognize_ doubles as the sign that the library is usable: it is cleared again when init, exit
// or setParam is missing, and InitRecognizer tests it alone. getParam_ may stay null.
UILib_KeyBoard::UILib_KeyBoard() {
    HZRecog_Library* library = HZRecog_LoadLibrary("TT_HZRecog.dll");
    recognize_ = reinterpret_cast<HZCharacterRecognizeProc>(HZRecog_GetProc(library, "HZCharacterRecognize"));
    // Without the recognition the library counts as absent.
    if (recognize_) {
        init_ = reinterpret_cast<HZInitCharacterRecognitionProc>(HZRecog_GetProc(library, "HZInitCharacterRecognition"));
        exit_ = reinterpret_cast<HZExitCharacterRecognitionProc>(HZRecog_GetProc(library, "HZExitCharacterRecognition"));
        setParam_ = reinterpret_cast<HZSetParamProc>(HZRecog_GetProc(library, "HZSetParam"));
        getParam_ = reinterpret_cast<HZGetParamProc>(HZRecog_GetProc(library, "HZGetParam"));
        if (!init_ || !exit_ || !setParam_) recognize_ = nullptr;
    }
    // The stored mode has to be set first, because GetInputMode derives its answer from it.
    StoredInputMode = UILib_Status::Instance().Block.InputMode;
    CurrentInputMode = GetInputMode();
}

// The dictionary blocks go back to the allocator LoadPinyinIndex took them from. The model has
// another, transient one, which UnloadRecognizer deals with.
UILib_KeyBoard::~UILib_KeyBoard() {
    UnloadRecognizer();
    VKL_Free(UIFW_GetAllocator(), Syllables);
    VKL_Free(UIFW_GetAllocator(), CandidateText);
}

// Initials mode reads as pinyin while EditMode is set. StoredInputMode itself stays, so initials
// mode returns once EditMode is off.
int32_t UILib_KeyBoard::GetInputMode() const {
    if (StoredInputMode == MODE_INITIALS && UILib_Status::Instance().EditMode) return MODE_PINYIN;
    return StoredInputMode;
}

// Writes the member and the settings block together, so an object built later starts in the same
// mode. CurrentInputMode is not touched.
void UILib_KeyBoard::SetInputMode(int32_t mode) {
    StoredInputMode = mode;
    UILib_Status::Instance().SetInputMode(static_cast<int8_t>(mode));
}

// Failure is quiet: ModelOpen stays 0, the load then does nothing, and a later call tries again.
// Only handles above 0 count as open.
void UILib_KeyBoard::OpenRecognizerFile() {
    if (ModelOpen) return;
    char path[160];
    if (!InputDataPath("HZ.dat", path, sizeof path)) return;
    ModelFile = VKL_Fenrik_File_Open(path, VKL_FILE_READ | VKL_FILE_BINARY, 0);
    ModelOpen = ModelFile > 0;
}

void UILib_KeyBoard::LoadRecognizerData() {
    if (!ModelOpen || ModelLoaded) return;
    // The file must have exactly the expected size, as the buffer and the read below both use that
    // constant.
    if (VKL_Fenrik_File_Size(ModelFile) != MODEL_SIZE) {
        KB_CHECK_FAILED();
        return;
    }
    // A buffer still held from before is used again.
    if (!ModelData) ModelData = static_cast<uint8_t*>(VKL_Trans_Malloc(UIFW_GetTransientAllocator(), MODEL_SIZE));
    if (!ModelData) {
        KB_CHECK_FAILED();
        return;
    }
    // The file stays open across ExitRecognizer, so a second load has to go back to the start
    // before reading.
    if (VKL_Fenrik_File_Seek(ModelFile, 0, VKL_SEEK_SET) < 0 ||
        VKL_Fenrik_File_Read(ModelFile, ModelData, MODEL_SIZE) != MODEL_SIZE) {
        KB_CHECK_FAILED();
        FreeRecognizerData();
        return;
    }
    ModelLoaded = 1;
}

// Clearing the pointer makes a repeated call do nothing and lets the next load see that it holds
// no buffer.
void UILib_KeyBoard::FreeRecognizerData() {
    if (ModelData) VKL_Trans_Free(UIFW_GetTransientAllocator(), ModelData);
    ModelData = nullptr;
}

void UILib_KeyBoard::UnloadRecognizer() {
    if (ModelOpen) VKL_Fenrik_File_Close(ModelFile);
    ModelFile = 0;
    FreeRecognizerData();
    ModelLoaded = 0;
    ModelOpen = 0;
}

// Does nothing when already running with this range; another range starts the recogniser again and
// drops the strokes collected so far.
void UILib_KeyBoard::InitRecognizer(int32_t range) {
    if (RecognizerReady && RecognizerRange == range) return;
    if (!recognize_ || !ModelLoaded) {
        KB_CHECK_FAILED();
        return;
    }
    bool ready = false;
    // Up to five tries, ending at the first that returns 1. If all fail, the method returns with
    // the flags and strokes unchanged.
    for (int attempt = 0; attempt < 5 && !ready; ++attempt) ready = init_(ModelData) == 1;
    if (!ready) return;
    setParam_(0, 20);
    setParam_(1, range);
    memset(Strokes, 0, sizeof Strokes);
    memset(RecognizerResult, 0, sizeof RecognizerResult);
    StrokeCount = 0;
    RecognizerReady = 1;
    RecognizerRange = range;
}

// If the library refuses to exit, all state is kept, because the recogniser was started on
// ModelData and the buffer must not go while it runs.
void UILib_KeyBoard::ExitRecognizer() {
    if (!RecognizerReady) return;
    if (exit_() != 1) {
        KB_CHECK_FAILED();
        return;
    }
    RecognizerReady = 0;
    ModelLoaded = 0;
    // The next load takes a new buffer: this one would be lost otherwise.
    FreeRecognizerData();
}

void UILib_KeyBoard::AddStrokePoint(int32_t x, int32_t y) {
    // Points stop at 1996 so that a stroke end (two entries) and the final marker (two more) still
    // fit: 1996 + 2 + 2 = 2000.
    if (!RecognizerReady || StrokeCount >= 1996) {
        KB_CHECK_FAILED();
        return;
    }
    // Coordinates are cut to 16 bits. An x of 0xFFFF would read like the first half of a marker,
    // so callers must stay below it.
    Strokes[StrokeCount++] = static_cast<uint16_t>(x);
    Strokes[StrokeCount++] = static_cast<uint16_t>(y);
}

void UILib_KeyBoard::EndStroke() {
    if (!RecognizerReady || StrokeCount >= 1999) {
        KB_CHECK_FAILED();
        return;
    }
    // The pair 0xFFFF, 0 closes one stroke; Recognize closes the whole input with 0xFFFF, 0xFFFF.
    Strokes[StrokeCount++] = 0xFFFF;
    Strokes[StrokeCount++] = 0;
}

void UILib_KeyBoard::Recognize(UIString& out) {
    out = "";
    if (!RecognizerReady) {
        KB_CHECK_FAILED();
        return;
    }
    // Repeated stroke ends can bring the count to 2000. Stepping back to 1998 lets the closing
    // pair overwrite the last two entries instead of running past the array.
    if (StrokeCount > 1998) StrokeCount = 1998;
    Strokes[StrokeCount] = 0xFFFF;
    Strokes[StrokeCount + 1] = 0xFFFF;
    memset(RecognizerResult, 0, sizeof RecognizerResult);
    recognize_(Strokes, RecognizerResult);
    // At most 50 bytes, cut between characters; the result may lack its terminator.
    char text[51];
    size_t used = 0;
    for (int i = 0; i < RESULT_UNITS && RecognizerResult[i]; ++i) {
        char one[8];
        // Units are converted one at a time so the text can be cut between characters. 25 two-byte
        // characters fill the 50 bytes; a 26th would make 52 and ends the loop.
        const int n = VKL_Fenrik_UTF16_To_GBK(&RecognizerResult[i], 1, one, sizeof one);
        if (n <= 0) continue;
        if (used + static_cast<size_t>(n) > 50) break;
        memcpy(text + used, one, static_cast<size_t>(n));
        used += static_cast<size_t>(n);
    }
    text[used] = '\0';
    out = text;
    // The pad starts empty for the next character, so a second call without new strokes does not
    // see the old ones.
    memset(Strokes, 0, sizeof Strokes);
    memset(RecognizerResult, 0, sizeof RecognizerResult);
    StrokeCount = 0;
}

// Reads 405 fixed records and then the text they point into. Members are set only after every
// check has passed, so a bad file leaves the dictionary unloaded and a later call tries again.
void UILib_KeyBoard::LoadPinyinIndex() {
    if (DictionaryLoaded) return;
    char path[160];
    int32_t file = InputDataPath("Dictionary.Dat", path, sizeof path)
                       ? VKL_Fenrik_File_Open(path, VKL_FILE_READ | VKL_FILE_BINARY, 0)
                       : 0;
    if (file <= 0) {
        KB_CHECK_FAILED();
        return;
    }
    VKL_Allocator a = UIFW_GetAllocator();
    const size_t recordBytes = sizeof(SyllableRecord) * SYLLABLES;
    auto* records = static_cast<SyllableRecord*>(VKL_Malloc(a, recordBytes));
    char* text = nullptr;
    bool ok = records && VKL_Fenrik_File_Read(file, records, recordBytes) == static_cast<int32_t>(recordBytes);
    uint32_t textSize = 0;
    uint16_t counts[26] = {};
    if (ok) {
        const SyllableRecord& last = records[SYLLABLES - 1];
        textSize = last.offset + last.length;
        // With both parts at most 0x7FFFFFF, their sum cannot wrap in 32 bits.
        ok = last.offset <= 0x7FFFFFF && last.length <= 0x7FFFFFF;
        // Starting at 'a' also rejects an empty name, whose first byte is 0, and keeps the index
        // into counts within 0 to 25.
        char previous = 'a';
        for (size_t i = 0; ok && i < SYLLABLES; ++i) {
            const SyllableRecord& r = records[i];
            const char first = r.syllable[0];
            // Named in lower case, terminated, grouped by first letter, inside the text.
            ok = memchr(r.syllable, 0, sizeof r.syllable) && first >= previous && first <= 'z' &&
                 r.offset <= textSize && r.length <= textSize - r.offset;
            // The memchr above has proved a terminator inside the field, so this loop stays within
            // it.
            for (size_t k = 0; ok && r.syllable[k]; ++k) ok = r.syllable[k] >= 'a' && r.syllable[k] <= 'z';
            if (ok) ++counts[first - 'a'];
            previous = first;
        }
    }
    if (ok) {
        text = static_cast<char*>(VKL_Malloc(a, textSize + 1u));
        ok = text && VKL_Fenrik_File_Read(file, text, textSize) == static_cast<int32_t>(textSize);
    }
    VKL_Fenrik_File_Close(file);
    if (!ok) {
        KB_CHECK_FAILED();
        VKL_Free(a, records);
        VKL_Free(a, text);
        return;
    }
    text[textSize] = '\0';
    uint16_t sum = 0;
    // Turns counts into start indexes: 5 records for a and 16 for b would give 0, 5, 21. A letter
    // without records has the same start as the next, hence an empty range.
    for (int i = 0; i < 26; ++i) {
        LetterStart[i] = sum;
        sum = static_cast<uint16_t>(sum + counts[i]);
    }
    LetterStart[26] = SYLLABLES;
    Syllables = records;
    CandidateText = text;
    DictionaryLoaded = 1;
}

template <class Visit>
void UILib_KeyBoard::ForMatches(const char* prefix, Visit visit) const {
    if (!DictionaryLoaded || !prefix || prefix[0] < 'a' || prefix[0] > 'z') return;
    const int letter = prefix[0] - 'a';
    bool matching = false;
    for (uint16_t i = LetterStart[letter]; i < LetterStart[letter + 1]; ++i) {
        // The prefix may lie anywhere in the syllable, which is why its position is passed on.
        // Matching records are taken as neighbours: the first miss after a match ends the walk.
        const char* found = strstr(Syllables[i].syllable, prefix);
        if (!found) {
            if (matching) return;
            continue;
        }
        matching = true;
        visit(Syllables[i], static_cast<size_t>(found - Syllables[i].syllable));
    }
}

UIString UILib_KeyBoard::GetNextLetters(const char* prefix, UIStringList* syllables) {
    // Before anything is typed, all letters but i, u and v are offered, since no pinyin syllable
    // begins with those. The list is not filled here.
    if (!prefix || !*prefix) return UIString("abcdefghjklmnopqrstwxyz");
    UIString letters;
    const size_t length = strlen(prefix);
    ForMatches(prefix, [&](const SyllableRecord& r, size_t at) {
        // A syllable that ends with the prefix adds no letter but still enters the list. Letters
        // come once per match and can repeat: zha, zhai and zhe give "aae" for "zh".
        if (strlen(r.syllable) > at + length) letters.append(r.syllable[at + length]);
        if (syllables) syllables->push_back(UIString(r.syllable));
    });
    return letters;
}

// Joins the text runs of all matching syllables in record order, so a short prefix gives the
// characters of several syllables. No match or no dictionary gives an empty text.
UIString UILib_KeyBoard::GetPinyinCandidates(const char* prefix) {
    UIString candidates;
    ForMatches(prefix, [&](const SyllableRecord& r, size_t) {
        UIPlainText run;
        run.assign(CandidateText + r.offset, r.length);
        candidates.append(run.c_str());
    });
    return candidates;
}

// Returns an empty text at the end and leaves the position alone, so callers can loop until it is
// empty. For "A" followed by a two-byte character the position goes 0, 1, 3.
UIString UILib_KeyBoard::NextChar(const char* text, size_t* position) {
    if (!text || !position || !text[*position]) return UIString();
    const char* at = text + *position;
    const unsigned char c = static_cast<unsigned char>(*at);
    // A lead byte at the very end stands alone rather than taking the terminator with it.
    const size_t n = (c >= 32 && c <= 126) || !at[1] ? 1 : 2;
    UIString out;
    out.assign(at, n);
    *position += n;
    return out;
}
