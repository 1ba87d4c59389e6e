/*
 * Answers symbol queries by computing an icon id from the bits of the code, with no table or
 * stored state. The lifecycle calls only pass their name, and for the init calls the mode, to
 * EngineTrace_Call and return its result.
 */
#include "platform/engines/SymbolService.h"

#include "platform/engines/EngineTrace.h"

int32_t SymbolService_Init1(int32_t mode) { return EngineTrace_Call("SymbolService_Init1", mode); }
int32_t SymbolService_Init2(int32_t mode) { return EngineTrace_Call("SymbolService_Init2", mode); }
int32_t SymbolService_Init3(int32_t mode) { return EngineTrace_Call("SymbolService_Init3", mode); }
int32_t SymbolService_Start1() { return EngineTrace_Call("SymbolService_Start1"); }
int32_t SymbolService_Start2() { return EngineTrace_Call("SymbolService_Start2"); }
int32_t SymbolService_Start3() { return EngineTrace_Call("SymbolService_Start3"); }
int32_t SymbolService_Stop1() { return EngineTrace_Call("SymbolService_Stop1"); }
int32_t SymbolService_Stop2() { return EngineTrace_Call("SymbolService_Stop2"); }
int32_t SymbolService_Stop3() { return EngineTrace_Call("SymbolService_Stop3"); }
int32_t SymbolService_Term1() { return EngineTrace_Call("SymbolService_Term1"); }
int32_t SymbolService_Term2() { return EngineTrace_Call("SymbolService_Term2"); }
int32_t SymbolService_Term3() { return EngineTrace_Call("SymbolService_Term3"); }

// The handle is the constant 1, so Query can only check its sign.
int32_t SymbolService_Open() { return EngineTrace_Call("SymbolService_Open") == 0 ? 1 : -1; }

// On -1 the output words are left untouched; the result of the trace call does not matter here.
int32_t SymbolService_Query(int32_t handle, uint32_t code, uint32_t words[2]) {
    EngineTrace_Call("SymbolService_Query", code);
    if (handle < 0 || !words || !code) return -1;
    // The icon of a symbol: its class byte and its number within the class.
    words[0] = code;
    // Bits 28 to 31 of the code move down to bits 8 to 11, above the low byte: 0x12300045 gives
    // 0x145. For 0x02600001 this gives 1, which the address-book case then replaces with 340.
    words[1] = ((code >> 20) & 0xF00) | (code & 0xFF);
    // Address-book icons (class 0x026) are the skin's pictures 340 to 363.
    if ((code & 0xFFF00000u) == 0x02600000u) words[1] = 339 + (code & 0xFF);
    return 0;
}
