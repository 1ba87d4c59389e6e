// Ordered record of the calls the engine stand-ins receive, shared by all of them so
// that tests can check the order in which the service layer drives the engines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Appends one entry, e.g. "SoundManager_Init(1)". Callable from any thread.
void EngineTrace_Record(const std::string& call);
// Every entry since the last clear, oldest first.
std::vector<std::string> EngineTrace_Get();
// Only the entries that begin with `prefix`.
std::vector<std::string> EngineTrace_Get(const std::string& prefix);
void EngineTrace_Clear();

// Record "name" or "name(argument)" and give 0, the stand-ins' usual result.
int32_t EngineTrace_Call(const char* name);
int32_t EngineTrace_Call(const char* name, int64_t argument);
