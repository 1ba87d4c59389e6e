// A scripted screen stack over a real main window of the Windows stand-in:
// screens log their life-cycle calls, handlers are scripted per cell id, and a
// form host counts flushes and answers hit tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Cell/Cell.h"
#include "Cell/CellController.h"
#include "Cell/CellFactory.h"
#include "Cell/EventManager.h"
#include "Cell/FormHost.h"
#include "Cell/UIFW.h"
#include "platform/wince/wince.h"
#include "shell/ShellState.h"

namespace spine {

struct Seen {
    int32_t cell;
    uint32_t id, param1, param2;
};

// One log for the whole fixture: "C3/1" create, "S3/1" show, "H3/2" hide,
// "D3/2" destroy, "X3" deleted by the factory, "F" flush.
extern std::vector<std::string> g_log;
extern std::vector<Seen> g_seen;
extern bool g_logEvents;   // also log "E<cell>:<id in hex>" for every event offered
// Handler per cell id: result 0 consumes. Unscripted cells pass events on.
typedef std::function<int(Cell& cell, uint32_t id, uint32_t p1, uint32_t p2)> Handler;
extern std::map<int32_t, Handler> g_handlers;
extern std::map<int32_t, std::function<void(Cell&, int32_t)>> g_onCreate;

constexpr uint32_t kResetEvent = 0x2FFFF;
constexpr int32_t kNoCell = 25;   // the factory makes no screen for it

class ScriptCell : public Cell {
public:
    int OnEvent(uint32_t id, uint32_t p1, uint32_t p2) override;
    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
};

class ScriptFactory : public CellFactory {
public:
    Cell* CreateCell(int32_t cellId, int32_t mode) override;
    int DestroyCell(Cell* cell) override;
    std::vector<int32_t> createModes;
};

class CountingHost : public FormHost {
public:
    int32_t HitTest(int32_t x, int32_t y, uint32_t id, const UIEventRecord& record,
                    int32_t* target) override;
    int Flush() override;
    void SetCellFactory(CellFactory* factory) override { this->factory = factory; }

    int flushes = 0;
    int32_t control = -1;   // what every hit test answers
    std::vector<std::vector<int32_t>> hits;   // x, y, id
    CellFactory* factory = nullptr;
};

class SpineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts with `first`, then pushes the others one by one; clears the log.
    void Build(const std::vector<int32_t>& cells);
    void Dispatch(uint32_t id, uint32_t p1 = 0, uint32_t p2 = 0, int32_t target = -1);
    // Lets `cell` run `request` on the next event and consume it.
    void RequestOn(int32_t cell, const std::function<void(Cell&)>& request);
    std::vector<int32_t> Stack() const;
    // Dispatches what is in the window queue now.
    int Pump();
    // Runs the message loop until `done` holds or the deadline passes.
    bool LoopUntil(const std::function<bool()>& done, int timeoutMs = 5000);
    std::vector<std::string> LogWithoutFlushes() const;

    ScriptFactory factory_;
    CountingHost host_;
    HWND window_ = nullptr;
    std::string station_;
};

}  // namespace spine
