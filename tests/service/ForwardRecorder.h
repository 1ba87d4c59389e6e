// The recording side of the interface's forwarding tables: fakes of the layer under the
// interface note each call with its arguments and answer g_result, and the trace and
// failed-check hooks are counted. Include it in one source file of a suite only: it
// defines the hooks that replace the service library's.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Call {
    std::string name;
    std::vector<int64_t> args;
};
std::vector<Call> g_calls;
int g_result = 0;
int g_traceIn = 0, g_traceOut = 0, g_asserts = 0;

int Rec(const char* name, std::vector<int64_t> args) {
    g_calls.push_back({name, std::move(args)});
    return g_result;
}
inline int64_t P(const void* p) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(p)); }

// A forwarding suite's fixture: each case starts with nothing noted and the fakes answering 0.
class ForwardTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(0); }
    static void Reset(int result) {
        g_calls.clear();
        g_result = result;
        g_traceIn = g_traceOut = g_asserts = 0;
    }
};

}  // namespace

void SF_TraceIn(uint32_t) { ++g_traceIn; }
void SF_TraceOut(uint32_t) { ++g_traceOut; }
void SF_AssertFail(const char*, int) { ++g_asserts; }
