// A screen that comes by itself (here a countdown's end) takes no pen aimed at the one before
// it: no pen down in its first moments on the screen, nothing of a press begun before it came;
// a tap once it has settled is its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Cell/Base/CellFW.h"
#include "Cell/EventManager.h"
#include "Form/Components/Form.h"
#include "Form/FormManager.h"
#include "tests/screens/harness/ScreenHarness.h"

namespace {

constexpr int32_t kForm = 250, kCounting = 59, kArrived = 60;
constexpr uint32_t kCountdownEnd = 0x10017;

std::vector<std::string> g_seen;   // "cell event" of the pens the screens took

class Page : public CellFW {
public:
    int OnCreate(int32_t) override { return AttachForm(kForm); }
    int OnShow(int32_t) override { return ShowForm(kForm, 301, 0); }
    int OnHide(int32_t) override { return HideForm(kForm, 0); }
    int OnDestroy(int32_t) override { return DetachForm(kForm); }
    int OnEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
        if (id == 0x42801 || id == 0x4a801)
            g_seen.push_back(std::to_string(GetID()) + (id == 0x42801 ? " down" : " click"));
        return CellFW::OnEvent(id, p1, p2);
    }
};

// Replaces itself by the next screen when its countdown ends.
class Counting : public Page {
public:
    int OnCreate(int32_t mode) override {
        SetTimer(kCountdownEnd, 1000, 1, 2);
        return Page::OnCreate(mode);
    }
    int OnEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
        if (id == kCountdownEnd) return ReplaceCell(kArrived), 0;
        return Page::OnEvent(id, p1, p2);
    }
};

// Replaces itself by the next screen on a click.
class Opening : public Page {
public:
    int OnEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
        if (id == 0x4a801) return Page::OnEvent(id, p1, p2), ReplaceCell(kArrived), 0;
        return Page::OnEvent(id, p1, p2);
    }
};

}  // namespace

class ScreenThatComesByItself : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        g_seen.clear();
        UseCell(kCounting, [] { return static_cast<Cell*>(new Counting); });
        UseCell(kArrived, [] { return static_cast<Cell*>(new Page); });
    }
    // The centre of the form's button, the same place on both screens.
    void Button(int* x, int* y) {
        Form* form = FormManager::GetInstance().GetForm(kForm);
        for (size_t i = 0; form && i < form->GetChildCount(); ++i) {
            UIComponent* c = form->GetChildAt(i);
            if (!c->AsButton()) continue;
            *x = c->GetLeft() + c->GetWidth() / 2;
            *y = c->GetTop() + c->GetHeight() / 2;
            return;
        }
        ADD_FAILURE() << "no button on form " << kForm;
    }
    // Opens the counting screen and lets its countdown run out, the pen down `downBeforeEndMs`
    // before the end (negative: after it).
    std::string TapAround(int32_t downBeforeEndMs) {
        EXPECT_TRUE(OpenCell(kCounting));
        int x = 0, y = 0;
        Button(&x, &y);
        g_seen.clear();
        if (downBeforeEndMs > 0) {
            Tick(1000 - static_cast<uint32_t>(downBeforeEndMs));
            PenDownAtOnce(x, y);
            Tick(static_cast<uint32_t>(downBeforeEndMs));
        } else {
            Tick(1000);
            EXPECT_EQ(TopCell(), kArrived);
            if (downBeforeEndMs < 0) Tick(static_cast<uint32_t>(-downBeforeEndMs));
            PenDownAtOnce(x, y);
        }
        EXPECT_EQ(TopCell(), kArrived);
        PenUp(x, y);
        std::string seen;
        for (const std::string& s : g_seen) seen += (seen.empty() ? "" : ", ") + s;
        return seen;
    }
};

TEST_F(ScreenThatComesByItself, TakesNoPenAimedAtTheScreenBefore) {
    struct Case {
        const char* when;
        int32_t downBeforeEndMs;
        const char* seen;
    } cases[] = {
        {"a press begun on the screen before", 200, "59 down"},
        {"a pen down as it comes", 0, ""},
        {"a pen down in its first moments", -200, ""},
        {"a tap once it has settled", -int32_t(EventManager::kSettleMs) - 100, "60 down, 60 click"},
    };
    for (const Case& c : cases) EXPECT_EQ(TapAround(c.downBeforeEndMs), c.seen) << c.when;
}

TEST_F(ScreenThatComesByItself, AScreenTheDriverOpenedTakesTheNextTapAtOnce) {
    UseCell(kCounting, [] { return static_cast<Cell*>(new Opening); });
    ASSERT_TRUE(OpenCell(kCounting));
    int x = 0, y = 0;
    Button(&x, &y);
    TapAt(x, y);
    ASSERT_EQ(TopCell(), kArrived);
    g_seen.clear();
    Tick(200);   // the input path's own gap between two pen downs
    PenDownAtOnce(x, y);
    PenUp(x, y);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"60 down", "60 click"}));
}
