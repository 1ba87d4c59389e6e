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
