// Handwriting recogniser "TT_HZRecog.dll", a stand-in over zinnia with Debian's simplified-
// Chinese model. It is bound at run time by file name, as the device binds it: the loader
// gives the library's operations by name, and a library that is not there gives none.
//
// The model handed to HZInitCharacterRecognition is the whole of "HZ.dat": the magic
// "NAVIHZ01", u32 version 1, u32 count, then count UTF-16 characters in ascending order (the
// characters the recogniser may answer: those of the simplified set the keyboard shows),
// zero-padded. Parameters: 0 the number of candidates (1..49, default 10), 1 the character
// range (kept and given back; every range answers from the whole table).
#pragma once

#include <cstdint>

// 1 = success, else 0.
typedef int32_t (*HZInitCharacterRecognitionProc)(const void* model);
typedef int32_t (*HZExitCharacterRecognitionProc)();
// Strokes: (x, y) pairs of 16-bit entries, (0xFFFF, 0) ends a stroke, (0xFFFF, 0xFFFF) the
// character, at most 2,000 entries. Result: up to 49 UTF-16 candidates, best first, then 0
// (50 units). Gives the number of candidates, -1 when not initialised.
typedef int32_t (*HZCharacterRecognizeProc)(const uint16_t* strokes, uint16_t* result);
typedef int32_t (*HZSetParamProc)(int32_t index, int32_t value);   // 0, or -1 for an unknown index
typedef int32_t (*HZGetParamProc)(int32_t index);                  // -1 for an unknown index

struct HZRecog_Library;
// Null when no library of that name can be loaded (names compare without regard to case).
HZRecog_Library* HZRecog_LoadLibrary(const char* fileName);
// Null when the library has no operation of that name.
void* HZRecog_GetProc(HZRecog_Library* library, const char* name);
void HZRecog_FreeLibrary(HZRecog_Library* library);

// Tests: 1 makes the library's file absent, 0 brings it back.
void HZRecog_Test_SetAbsent(int32_t absent);
// Tests: answers in zinnia's place while set (null gives zinnia back). It gets the strokes as
// HZCharacterRecognize does and writes at most 49 candidates and a 0 into the result,
// giving their number; the recogniser must still be initialised.
typedef int32_t (*HZRecog_TestRecognizer)(const uint16_t* strokes, uint16_t* result);
void HZRecog_Test_SetRecognizer(HZRecog_TestRecognizer recognizer);
