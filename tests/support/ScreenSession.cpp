#include "tests/support/ScreenSession.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Cell/Base/NaviCellFactory.h"
#include "Cell/Base/ScreenQuery.h"
#include "Cell/CellController.h"
#include "Cell/EventManager.h"
#include "Cell/UIFW.h"
#include "Form/Components/Button.h"
#include "Form/Components/MultiTextButton.h"
#include "Form/Components/Form.h"
#include "Form/Components/ImageBox.h"
#include "Form/Components/Label.h"
#include "Form/Components/TextLayout.h"
#include "Form/ResourceManager.h"
#include "Form/Resources/TextAlignResource.h"
#include "Form/Resources/TextStyleResource.h"
#include "Form/Resources/ValueListResource.h"
#include "Form/FormManager.h"
#include "Form/SkinManager/SkinManager.h"
#include "Lib/UILib_Singleton.h"
#include "platform/edbs/EDBS.h"
#include "platform/gfx/GFX.h"
#include "platform/vkl/VKL.h"
#include "shell/Shell.h"
#include "shell/ShellState.h"
#include "shell/SysUtil.h"

namespace {

// The session's own screen at the bottom of every stack it opens: it is the
// requester of the screen changes asked for from outside.
constexpr int32_t kBaseCell = 92;   // beyond the table: no screen of the system
constexpr int32_t kNoCell = 25;
constexpr uint32_t kOpenEvent = 0x2FFF0, kCloseEvent = 0x2FFFF;

// Turns the session's two private events into screen changes requested by a cell on the stack. The
// wanted id travels in param1, so an open event with 59 pushes screen 59. Any other event returns
// 1 and changes nothing.
class BaseCell : public Cell {
public:
    int OnEvent(uint32_t id, uint32_t param1, uint32_t) override {
        if (id == kOpenEvent) return PushCell(static_cast<int32_t>(param1)), 0;
        if (id == kCloseEvent) return JumpCell(kNoCell, -1), 0;
        return 1;
    }
};

// A local static, so the list exists from its first use. It is shared by all sessions and emptied
// by Start.
std::vector<std::string>& DebugLines() {
    static std::vector<std::string> lines;
    return lines;
}

// A null text becomes an empty line, since a std::string cannot be built from a null pointer.
void Sink(const char* text) { DebugLines().push_back(text ? text : ""); }

// The virtual clock goes on from test to test: the shell remembers the last pen down
// for its double-touch gap, and a clock started afresh at an earlier test's tap would
// drop the next test's first tap.
uint32_t g_clockCarried = 1000000;

FormManager& Forms() { return FormManager::GetInstance(); }

}  // namespace

// The system's factory, with the session's base screen and its stand-ins.
class ScreenSession::Factory : public CellFactory {
public:
    // Set as one of the last steps of Start and nulled by Stop. The factory outlives every
    // session, so this must not keep pointing at an ended one.
    ScreenSession* session = nullptr;
    Cell* CreateCell(int32_t id, int32_t mode) override {
        if (id == kBaseCell) {
            Cell* cell = new BaseCell;
            if (cell) cell->SetID(kBaseCell);
            return cell;
        }
        if (session) {
            auto it = session->makers_.find(id);
            if (it != session->makers_.end()) {
                Cell* cell = it->second();
                // A maker that gives null makes the creation fail; the real screen is not taken in
                // its place.
                if (!cell) return nullptr;
                cell->SetID(id);
                const CellFactoryEntry* entry = NaviCellFactory::Entry(id);
                cell->SetFormIndex(entry ? entry->form : 255);
                return cell;
            }
        }
        return NaviCellFactory::Instance().CreateCell(id, mode);
    }
    int DestroyCell(Cell* cell) override {
        if (!cell) return 0;
        if (NaviCellFactory::Instance().IsRegistered(cell)) return NaviCellFactory::Instance().DestroyCell(cell);
        delete cell;
        return 0;
    }
    static Factory& Get() {
        static Factory factory;
        return factory;
    }
};

// Only records and reports, even when fatal, so the caller has to return by itself. Nothing in
// this class resets failed_.
void ScreenSession::Fail(const std::string& what, bool fatal) {
    failed_ = true;
    Report(what, fatal);
}

void ScreenSession::Report(const std::string& what, bool) { std::fprintf(stderr, "screens: %s\n", what.c_str()); }

// Each failure returns at once and leaves what was already set up in place for Stop to remove.
bool ScreenSession::Start() {
    // A quit or a message that a session before left on this thread's queue is not this one's.
    MSG stale;
    // The null window takes messages of the whole thread, not just of one window, and they are
    // dropped without being dispatched.
    while (PeekMessageW(&stale, nullptr, 0, 0, PM_REMOVE)) {
    }
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/navi-screens-XXXXXX";
    if (!mkdtemp(pattern)) return Fail("no temporary folder", true), false;
    root_ = pattern;
    home_ = root_ + "/home";
    card_ = root_ + "/card";
    const std::string station = root_ + "/station";
    for (const std::string& dir : {home_, card_, station}) std::filesystem::create_directories(dir);
    // The program folder: the build's skins and help pages, a configuration of the test's own.
    // Each skin folder is the test's own, its files the build's: a test may put
    // its own help pages in place.
    for (const char* style : {"Skin1", "Skin2"}) {
        const std::string from = std::string(NAVI_TEST_ROOT) + "/Res800x480/" + style;
        const std::string to = home_ + "/Res800x480/" + style;
        std::filesystem::create_directories(to);
        // The files are linked one by one into a real folder. A test that wants its own page must
        // replace the link, because writing through it would change the build's file.
        for (const auto& entry : std::filesystem::directory_iterator(from))
            std::filesystem::create_symlink(entry.path(), to + "/" + entry.path().filename().string());
    }
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // configuration is reloaded below.
    std::ofstream(home_ + "/navi.ini") << "[COMMON]\n";
    // The final 1 overwrites the value of an earlier session, whose folder has been removed.
    setenv("NAVI_HOME", home_.c_str(), 1);
    setenv("NAVI_CARD", card_.c_str(), 1);
    setenv("NAVI_STATION", station.c_str(), 1);
    setenv("NAVI_HEADLESS", "1", 1);
    VKL_Config_Reload();
    SysUtil_InitScreenSize();
    // With a clock of 1000000 and lastDown_ at 0, the gap is far above 200 ms and the first
    // PenDown does not wait for it.
    now_ = g_clockCarried;
    lastDown_ = 0;
    VKL_Test_SetTickCount(now_);
    DebugLines().clear();
    VKL_Test_SetDebugSink(Sink);

    WNDCLASSW wc = {};
    wc.lpfnWndProc = Shell_WndProc;
    wc.lpszClassName = u"ScreenHarness";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, u"ScreenHarness", u"screens", 0, 0, 0, 800, 480, nullptr, nullptr, nullptr,
                              nullptr);
    if (!window_) return Fail("no main window", true), false;
    Shell_SetMainWindow(window_);
    UIFW_Init();
    // The service is started only when the preparation returned 0; any other result of either call
    // ends the start.
    if (startDatabase_ && (EDBS_Prepare(1) != 0 || EDBS_StartService() != 0))
        return Fail("the engine database did not start", true), false;

    const std::string skin = home_ + "/Res800x480/Skin1/";
    const std::string rss = skin + "UI.rss", fss = skin + "UI.fss", pss = skin + "UI.pss";
    SkinManager& skins = SkinManager::GetInstance();
    // A skin may still be loaded in this process; then it is exchanged instead of loaded a first
    // time.
    const int loaded = Forms().IsLoaded() ? skins.ChangeSkin(rss.c_str(), fss.c_str(), pss.c_str())
                                          : skins.LoadSkin(rss.c_str(), fss.c_str(), pss.c_str());
    if (loaded != 0) return Fail("the skin " + skin + " did not load", true), false;
    FormHost::Install(&Forms());
    UIFW_SetTouchLock(0);
    Factory::Get().session = this;
    quit_ = false;
    return true;
}

// Works in three stages: the close event for the base cell, CloseAll for screens still on the
// stack, then the forms that are still shown.
void ScreenSession::CloseScreens() {
    CellController& cells = CellController::GetInstance();
    // The base screen too, when a test went back to it.
    if (cells.GetStackSize() > 0) {
        EventManager::GetInstance().DispatchEvent(UIEvent(kCloseEvent, 0, 0, UIEVENT_KIND_INPUT, -1));
    }
    // Messages posted during the close are dispatched before the stack is looked at again.
    Pump();
    // A jump without a base takes the base screen away with the rest, and the screens left
    // then do not go by its close: they go as at the program's stop.
    if (cells.GetStackSize() > 0) cells.CloseAll();
    for (int32_t index : Forms().GetShownForms()) Forms().HideForm(index, 0);
    Forms().Flush();
}

// The screens close first, while their forms, the database and the window still exist. The window
// goes before its class, which cannot be unregistered while a window uses it.
void ScreenSession::Stop() {
    CloseScreens();
    // A session that ends at 1003200 lets the next one begin at 1004200, so the next first tap is
    // at least 1000 ms after any earlier one.
    g_clockCarried = now_ + 1000;
    Factory::Get().session = nullptr;
    UILib_DestroySingletons();
    EDBS_Stop();
    EDBS_Finalize();
    VKL_Test_SetDebugSink(nullptr);
    Shell_SetMainWindow(nullptr);
    DestroyWindow(window_);
    UnregisterClassW(u"ScreenHarness", nullptr);
    VKL_Test_UseRealClock();
    std::error_code ec;
    // Removes the links to the skin files, not the files they point to. With the error code given,
    // a failure here is ignored instead of thrown.
    std::filesystem::remove_all(root_, ec);
}

bool ScreenSession::OpenCell(int32_t id) {
    CellController& cells = CellController::GetInstance();
    // The size is tested first because an empty stack has no cell 0. A stack that already stands
    // on the base cell is kept; any other is closed and a base cell started.
    if (cells.GetStackSize() == 0 || cells.GetCellAt(0)->GetID() != kBaseCell) {
        if (cells.GetStackSize() > 0)
            EventManager::GetInstance().DispatchEvent(UIEvent(kCloseEvent, 0, 0, UIEVENT_KIND_INPUT, -1));
        UIFW_RunCellFactory(&Factory::Get(), kBaseCell);
    }
    EventManager::GetInstance().DispatchEvent(
        UIEvent(kOpenEvent, static_cast<uint32_t>(id), 0, UIEVENT_KIND_INPUT, -1));
    // The test opens it as the driver would: its first tap is taken at once.
    EventManager::GetInstance().ForgetScreenChange();
    Pump();
    // Compares with the screen on top after the pump, so one that moves on to another screen at
    // once also gives false.
    return TopCell() == id;
}

// The base cell counts as no screen: null is returned for it just as for an empty stack.
Cell* ScreenSession::Top() const {
    CellController& cells = CellController::GetInstance();
    const size_t n = cells.GetStackSize();
    if (n == 0) return nullptr;
    Cell* top = cells.GetCellAt(n - 1);
    return top && top->GetID() != kBaseCell ? top : nullptr;
}

int32_t ScreenSession::TopCell() const {
    Cell* top = Top();
    return top ? top->GetID() : -1;
}

size_t ScreenSession::Depth() const {
    CellController& cells = CellController::GetInstance();
    size_t n = cells.GetStackSize();
    // A base cell with two screens above it gives 2. Without a base cell at the bottom nothing is
    // taken off.
    if (n > 0 && cells.GetCellAt(0)->GetID() == kBaseCell) --n;
    return n;
}

// Messages that a handler posts to the window are taken in the same loop. A quit is noted in quit_
// and the loop goes on, so it does not stop the session.
void ScreenSession::Pump() {
    MSG msg;
    while (PeekMessageW(&msg, window_, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quit_ = true;
            continue;
        }
        DispatchMessageW(&msg);
    }
}

namespace {
// Packs x into the low 16 bits and y above them: (100, 40) gives 0x00280064. Coordinates must not
// be negative, as a negative x would also fill the bits of y.
LPARAM Point(int x, int y) { return static_cast<LPARAM>((static_cast<uint32_t>(y) << 16) | static_cast<uint32_t>(x)); }
}  // namespace

// The input path takes a pen down only 150 ms after the last one; a finger's
// taps are that far apart, and so are the session's.
void ScreenSession::PenDown(int x, int y) {
    // With the last pen down at 1000000 and the clock at 1000100, the gap is 100, so another 100
    // ms pass first.
    if (now_ - lastDown_ < 200) Tick(200 - (now_ - lastDown_));
    // A driver takes in a screen that came by itself before tapping it.
    for (;;) {
        // The signed difference stays right when the tick count wraps. Zero or less means pen
        // downs are taken already, and a wait beyond kSettleMs is not waited for. The loop asks
        // again after each wait, since a tick may bring up another screen.
        const int32_t wait = static_cast<int32_t>(EventManager::GetInstance().PenDownsTakenFrom() - now_);
        if (wait <= 0 || wait > static_cast<int32_t>(EventManager::kSettleMs)) break;
        Tick(static_cast<uint32_t>(wait));
    }
    PenDownAtOnce(x, y);
}
void ScreenSession::PenDownAtOnce(int x, int y) {
    // Recorded here too, so that a later PenDown keeps its distance from this one.
    lastDown_ = now_;
    SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, Point(x, y));
    Pump();
}
void ScreenSession::PenMove(int x, int y) {
    SendMessageW(window_, WM_MOUSEMOVE, MK_LBUTTON, Point(x, y));
    Pump();
}
void ScreenSession::PenUp(int x, int y) {
    SendMessageW(window_, WM_LBUTTONUP, 0, Point(x, y));
    Pump();
}
void ScreenSession::TapAt(int x, int y) {
    PenDown(x, y);
    PenUp(x, y);
}

// Both messages are sent before the pump, so anything the key down posts is handled after the key
// up.
void ScreenSession::Key(uint32_t virtualKey) {
    SendMessageW(window_, WM_KEYDOWN, virtualKey, 0);
    SendMessageW(window_, WM_KEYUP, virtualKey, 0);
    Pump();
}

bool ScreenSession::Tap(uint32_t controlId) { return Press(controlId, 0); }

// A control that is not visible is reported as a non-fatal failure and no input is sent. True
// means only that the input was sent: it goes to a point, and whatever takes input there receives
// it.
bool ScreenSession::Press(uint32_t controlId, uint32_t ms) {
    if (!Visible(controlId)) {
        char what[64];
        std::snprintf(what, sizeof what, "control 0x%x is not on the screen", controlId);
        Fail(what, false);
        return false;
    }
    UIComponent* c = Control(controlId);
    // The integer centre: left 20 and width 160 give x = 100.
    const int x = c->GetLeft() + c->GetWidth() / 2, y = c->GetTop() + c->GetHeight() / 2;
    PenDown(x, y);
    if (ms) Tick(ms);
    PenUp(x, y);
    return true;
}

// Rounds up to whole steps, so Tick(250) moves the clock by 300 and Tick(0) does nothing. The new
// time is set before the timer message, so handlers read the time of their own step.
void ScreenSession::Tick(uint32_t ms) {
    for (uint32_t done = 0; done < ms; done += 100) {
        now_ += 100;
        VKL_Test_SetTickCount(now_);
        SendMessageW(window_, WM_TIMER, 1, 0);
        Pump();
    }
}

void ScreenSession::PostModel(uint32_t modelId) {
    UIFW_OnModelEvent(modelId);
    Pump();
}

void ScreenSession::PostUI(uint32_t id, uint32_t param1, uint32_t param2) {
    UIFW_PostUIEvent(id, param1, param2, UIEVENT_KIND_INPUT, -1);
    Pump();
}

UIComponent* ScreenSession::Control(uint32_t controlId) {
    // The top byte of a control id is the index of its form: 0x23000001 belongs to form 0x23,
    // which is 35.
    Form* form = Forms().GetForm(static_cast<int32_t>(controlId >> 24));
    return form ? form->FindChild(controlId) : nullptr;
}

bool ScreenSession::FormShown(uint32_t formIndex) {
    for (int32_t index : Forms().GetShownForms())
        if (index == static_cast<int32_t>(formIndex)) return true;
    return false;
}

// The form is checked as well, because a control can be found on a form that is not shown.
bool ScreenSession::Visible(uint32_t controlId) {
    UIComponent* c = Control(controlId);
    return c && FormShown(controlId >> 24) && c->IsVisible();
}

bool ScreenSession::Pressable(uint32_t controlId) {
    UIComponent* c = Control(controlId);
    return c && c->IsPressable() != 0;
}

// An empty result can mean an empty text, a missing control or a kind of control not handled here.
std::string ScreenSession::Text(uint32_t controlId) {
    UIComponent* c = Control(controlId);
    if (!c) return std::string();
    if (Label* label = c->AsLabel()) return label->GetText().c_str();
    if (Button* button = c->AsButton()) return button->GetText().c_str();
    if (MultiTextButton* multi = c->AsMultiTextButton()) return multi->GetText1().c_str();
    return std::string();
}

std::string ScreenSession::TextUtf8(uint32_t controlId) { return ScreenQuery_Utf8(Text(controlId)); }

bool ScreenSession::ShownWhole(uint32_t controlId) {
    std::string drawn = DrawnText(controlId);
    drawn.erase(std::remove(drawn.begin(), drawn.end(), '\n'), drawn.end());
    // A missing control gives "(no button)" against an empty text and so counts as not whole.
    return drawn == Text(controlId);
}

// Lays the stored text out again with the style and margins of the skin; no pixels are read. A
// bracketed text is returned when the control or its style cannot be found.
std::string ScreenSession::DrawnText(uint32_t controlId) {
    UIComponent* c = Control(controlId);
    ResourceManager& rm = ResourceManager::GetInstance();
    if (MultiTextButton* row = c ? c->AsMultiTextButton() : nullptr) {
        // Buttons name a list of styles and the first entry is used here; a label names its style
        // directly.
        ValueListResource* list = rm.GetRecord72(row->GetTextStyles(0));
        TextStyleResource* found = list ? rm.GetTextStyle(static_cast<int32_t>(list->GetAt(0))) : nullptr;
        TextAlignResource* place = row->GetTextAlign(0) < 0 ? nullptr : rm.GetTextAlign(row->GetTextAlign(0));
        if (!found || !place) return "(no style)";
        TextStyleResource style;
        // The record is selected into a local style, which leaves the resource manager's shared
        // one alone.
        style.Select(found->GetRecord());
        const RssAlign& a = *place->GetRecord();
        // The text has the control's width less both margins: 160 with margins of 4 and 6 leaves
        // 150.
        const UIPlainText shown = TextLayout::Layout(style, row->GetText1().text(), row->GetWidth() - a.leftMargin - a.rightMargin,
                                                     false, TextLayout::kKeepTaken);
        return shown.c_str();
    }
    if (Label* label = c ? c->AsLabel() : nullptr) {
        TextStyleResource* found = rm.GetTextStyle(label->GetTextStyle());
        TextAlignResource* place = label->GetAlign() < 0 ? nullptr : rm.GetTextAlign(label->GetAlign());
        if (!found || !place) return "(no style)";
        TextStyleResource style;
        style.Select(found->GetRecord());
        const RssAlign& a = *place->GetRecord();
        // Margins wider than the label would give a negative width, so it is held at 0.
        const UIPlainText shown = TextLayout::Layout(style, label->GetText().text(),
                                                     std::max(0, label->GetWidth() - a.leftMargin - a.rightMargin),
                                                     label->GetWrap() != 0, TextLayout::kDropLastTaken);
        return shown.c_str();
    }
    Button* b = c ? c->AsButton() : nullptr;
    if (!b) return "(no button)";
    ValueListResource* list = rm.GetRecord72(b->GetTextStyles());
    TextStyleResource* found = list ? rm.GetTextStyle(static_cast<int32_t>(list->GetAt(0))) : nullptr;
    TextAlignResource* place = rm.GetTextAlign(b->GetTextAlign());
    if (!found || !place) return "(no style)";
    TextStyleResource style;
    style.Select(found->GetRecord());
    const RssAlign& a = *place->GetRecord();
    const int32_t width = b->GetWidth() - a.leftMargin - a.rightMargin;
    // A wrapping button is laid out over several lines like a label, a plain one is cut to a
    // single line.
    const UIPlainText shown = b->GetWrap() ? TextLayout::Layout(style, b->GetText().text(), std::max(0, width), true,
                                                                TextLayout::kDropLastTaken)
                                           : TextLayout::CutLine(style, b->GetText().text(), width, TextLayout::kDropLastTaken);
    return shown.c_str();
}

// Collects a box for each drawn line of the four texts and compares every pair. The result counts
// boxes, so it is 0 when nothing is drawn; a control of another kind also gives -1.
int ScreenSession::TextsApart(uint32_t controlId) {
    UIComponent* c = Control(controlId);
    MultiTextButton* row = c ? c->AsMultiTextButton() : nullptr;
    if (!row) return -1;
    struct Box {
        int32_t x, y, w, h;
    };
    std::vector<Box> boxes;
    const UIString texts[] = {row->GetText1(), row->GetText2(), row->GetText3(), row->GetText4()};
    ResourceManager& rm = ResourceManager::GetInstance();
    for (int slot = 0; slot < 4; ++slot) {
        if (texts[slot].empty()) continue;
        ValueListResource* list = rm.GetRecord72(row->GetTextStyles(slot));
        TextStyleResource* found = list ? rm.GetTextStyle(static_cast<int32_t>(list->GetAt(0))) : nullptr;
        TextAlignResource* place = row->GetTextAlign(slot) < 0 ? nullptr : rm.GetTextAlign(row->GetTextAlign(slot));
        if (!found || !place) continue;   // not drawn
        TextStyleResource style;
        style.Select(found->GetRecord());
        const RssAlign& a = *place->GetRecord();
        const UIPlainText shown = TextLayout::Layout(style, texts[slot].text(), row->GetWidth() - a.leftMargin - a.rightMargin,
                                                     false, TextLayout::kKeepTaken);
        TextBlock::Place(style, *place, shown, row->GetLeft(), row->GetTop(), row->GetWidth(), row->GetHeight(),
                         [&](const TextBlock::Line& line) {
                             // The font's line box less the leading above and below its glyphs.
                             const int32_t leading = 3;
                             const UIPlainText part(line.text, line.length);
                             // A text height of 24 at y = 10 becomes a box from 13 with height 18,
                             // so lines whose blank edges alone meet do not count as overlapping.
                             boxes.push_back({line.x, line.y + leading, TextLayout::Width(style, line.text, line.length),
                                              style.TextHeight(part.c_str()) - 2 * leading});
                         });
    }
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t k = i + 1; k < boxes.size(); ++k) {
            const Box& p = boxes[i];
            const Box& q = boxes[k];
            // The comparisons are strict, so boxes that only touch are apart: one from x = 10 with
            // width 20 and one from x = 30 share no pixel.
            if (p.x < q.x + q.w && q.x < p.x + p.w && p.y < q.y + q.h && q.y < p.y + p.h) return -1;
        }
    return static_cast<int>(boxes.size());
}

int32_t ScreenSession::Picture(uint32_t controlId) {
    UIComponent* c = Control(controlId);
    ImageBox* box = c ? c->AsImageBox() : nullptr;
    return box ? box->GetImage() : -1;
}

bool ScreenSession::Capture(const std::string& pngPath) {
    // Outstanding drawing is brought to the screen first, so the picture shows the current state.
    Forms().Flush();
    return GFX_WriteScreenPng(pngPath.c_str()) == 0;
}

// A reference to the live list: it grows as lines are written and the next Start empties it, so
// copy it to keep it.
const std::vector<std::string>& ScreenSession::Lines() const { return DebugLines(); }

// Looks for a part of a line, case-sensitive, in everything written since Start.
bool ScreenSession::SawLine(const std::string& part) const {
    for (const std::string& line : DebugLines())
        if (line.find(part) != std::string::npos) return true;
    return false;
}
