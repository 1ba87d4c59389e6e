// Symbol library: looks up the 32-bit symbol codes of the screens. Its three
// sub-services are started and stopped with the engines.
#pragma once

#include <cstdint>

int32_t SymbolService_Init1(int32_t mode);
int32_t SymbolService_Init2(int32_t mode);
int32_t SymbolService_Init3(int32_t mode);
int32_t SymbolService_Start1();
int32_t SymbolService_Start2();
int32_t SymbolService_Start3();
int32_t SymbolService_Stop1();
int32_t SymbolService_Stop2();
int32_t SymbolService_Stop3();
int32_t SymbolService_Term1();
int32_t SymbolService_Term2();
int32_t SymbolService_Term3();

// The symbol lookup of the interface: a connection handle (>= 0), then the two words
// of a symbol code: the code itself and the icon id that stands for it.
int32_t SymbolService_Open();
int32_t SymbolService_Query(int32_t handle, uint32_t code, uint32_t words[2]);
