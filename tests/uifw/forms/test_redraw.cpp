// Forms shown and hidden by layer, and what a screen update draws again.
#include "tests/support/FormsFixture.h"
#include "Form/Components/Label.h"
#include "Form/Components/PendingDrawList.h"

using namespace formtest;

TEST_F(FormsTest, AHiddenPopupLeavesNoPixelsBehind) {
    Show(SKIN_FORM_Controls, 301);
    const uint16_t bare = Pixel(300, 140);          // covered by no control of form 252
    const uint16_t labelGround = Pixel(30, 140);    // the right label's background
    Show(SKIN_FORM_Overlay, 302);
    EXPECT_TRUE(Near(Pixel(300, 140), kPanel1));    // the notice over it
    EXPECT_TRUE(Near(Pixel(30, 140), kPanel1));
    ASSERT_EQ(fm().HideForm(SKIN_FORM_Overlay, 1), 0);
    fm().Flush();
    EXPECT_EQ(Pixel(300, 140), bare);
    EXPECT_EQ(Pixel(30, 140), labelGround);
    EXPECT_EQ(fm().GetShownLayer(SKIN_FORM_Overlay), -1);
}

TEST_F(FormsTest, HidingTheLastFormClearsItsArea) {
    const uint16_t bare = Pixel(790, 470);
    Show(SKIN_FORM_Overlay, 302);
    ASSERT_TRUE(Near(Pixel(100, 140), kPanel1));
    fm().HideForm(SKIN_FORM_Overlay, 0);
    fm().Flush();
    EXPECT_EQ(Pixel(100, 140), bare);
}

TEST_F(FormsTest, AFlushRedrawsOnlyTheDirtyArea) {
    Show(SKIN_FORM_Controls, 301);
    // A mark put on the surface behind the framework's back, inside the button.
    GFX_Context* c = GFX_GetContext(fm().GetSurface());
    GFX_SetClipRect(c, 26, 48, 26, 48);
    static const int16_t all[8] = {0, 0, 799, 0, 799, 479, 0, 479};
    GFX_SetColor(c, 255, 0, 0, 255);
    GFX_FillPolygon(c, 4, all);
    GFX_SetClipRect(c, 0, 0, -1, -1);
    Label* label = Control<UIComponent>(SKIN_FORM_Controls, SKIN_CTRL_Controls_Label)->AsLabel();
    ASSERT_NE(label, nullptr);
    const uint16_t bare = Pixel(790, 470);
    ASSERT_FALSE(Inked(64, 140, 100, 116, bare));
    label->SetText("HelloHelloHello", 1);
    fm().Flush();
    EXPECT_TRUE(Near(Pixel(26, 48), 0xFF0000));   // not dirty: not drawn again
    EXPECT_TRUE(Inked(64, 140, 100, 116, bare));  // the label's new text
    // The same text again makes nothing dirty.
    label->SetText("HelloHelloHello", 1);
    EXPECT_EQ(label->GetRedrawMode(), 0u);
    EXPECT_EQ(form(SKIN_FORM_Controls)->GetRedrawMode(), 0u);
}

TEST_F(FormsTest, AnAreaInsideALaterOneIsDrawnAsPartOfIt) {
    // The notice's area first (the higher form), then the whole of the form under it: one area,
    // not the notice's and the four pieces around it, so that no control is drawn once a piece.
    Show(SKIN_FORM_Controls, 301);
    Show(SKIN_FORM_Overlay, 302);
    Form* lower = form(SKIN_FORM_Controls);
    ASSERT_NE(lower, nullptr);
    const FormManager::UpdateCount before = fm().GetUpdateCount();
    form(SKIN_FORM_Overlay)->Invalidate(1);
    lower->Invalidate(2);
    fm().Flush();
    const FormManager::UpdateCount after = fm().GetUpdateCount();
    EXPECT_EQ(after.updates - before.updates, 1u);
    EXPECT_EQ(after.areas - before.areas, 1u);
    EXPECT_EQ(after.pixels - before.pixels, uint64_t(lower->GetWidth()) * uint64_t(lower->GetHeight()));
    EXPECT_TRUE(Near(Pixel(300, 140), kPanel1));   // the notice drawn again over the form
}

namespace {

// A red mark put on the surface behind the framework's back: it stays until its pixel is drawn again.
void Mark(int x, int y) {
    GFX_Context* c = GFX_GetContext(FormManager::GetInstance().GetSurface());
    GFX_SetClipRect(c, x, y, x, y);
    static const int16_t all[8] = {0, 0, 799, 0, 799, 479, 0, 479};
    GFX_SetColor(c, 255, 0, 0, 255);
    GFX_FillPolygon(c, 4, all);
    GFX_SetClipRect(c, 0, 0, -1, -1);
}

}  // namespace

TEST_F(FormsTest, APopupShownAndHiddenRedrawsOnlyWhatItsControlsCover) {
    // The overlay's rectangle is 400 x 200; its glass, wall and notice cover 160 x 56 twice and
    // 360 x 40 of it. A pixel of its rectangle that no control covers is never drawn again.
    Show(SKIN_FORM_Controls, 301);
    Mark(10, 90);
    const uint16_t bare = Pixel(300, 140);
    const uint64_t covered = 2 * 160 * 56 + 360 * 40;
    FormManager::UpdateCount at = fm().GetUpdateCount();
    Show(SKIN_FORM_Overlay, 302);
    EXPECT_EQ(fm().GetUpdateCount().pixels - at.pixels, covered);
    EXPECT_TRUE(Near(Pixel(10, 90), 0xFF0000));
    EXPECT_TRUE(Near(Pixel(300, 140), kPanel1));   // the notice
    at = fm().GetUpdateCount();
    ASSERT_EQ(fm().HideForm(SKIN_FORM_Overlay, 1), 0);
    fm().Flush();
    EXPECT_EQ(fm().GetUpdateCount().pixels - at.pixels, covered);
    EXPECT_TRUE(Near(Pixel(10, 90), 0xFF0000));
    EXPECT_EQ(Pixel(300, 140), bare);   // the notice gone
}

TEST_F(FormsTest, TwoAreasOfAFormThatOverlapAreDrawnAsTheyAreNotAsTheWholeForm) {
    // What a control and a popup leave dirty on a form often overlap only partly: the update
    // draws the two, not the whole form.
    Show(SKIN_FORM_Controls, 301);
    Mark(600, 400);
    Form* controls = form(SKIN_FORM_Controls);
    ASSERT_NE(controls, nullptr);
    const FormManager::UpdateCount at = fm().GetUpdateCount();
    controls->AddDirtyRect(UIRect{20, 100, 220, 120}, false);
    controls->AddDirtyRect(UIRect{100, 110, 300, 140}, false);
    fm().Flush();
    const FormManager::UpdateCount after = fm().GetUpdateCount();
    EXPECT_EQ(after.updates - at.updates, 1u);
    EXPECT_EQ(after.pixels - at.pixels, uint64_t(200 * 20 + 200 * 30 - 120 * 10));
    EXPECT_TRUE(Near(Pixel(600, 400), 0xFF0000));
}

namespace {

// A control that counts its draws and says whether it writes its whole rectangle.
class Counted : public UIComponent {
public:
    Counted(UIRect r, bool replaces) : replaces_(replaces) {
        SetRelLeft(r.left);
        SetRelTop(r.top);
        SetRelWidth(static_cast<int16_t>(r.right - r.left));
        SetRelHeight(static_cast<int16_t>(r.bottom - r.top));
    }
    uint32_t GetType() const override { return 3; }
    void Draw(GFX_Context*) override { ++draws; }
    bool ReplacesItsRect() override { return replaces_; }
    int draws = 0;

private:
    bool replaces_;
};

}  // namespace

TEST_F(FormsTest, WhatAPlainBackgroundDrawnLaterCoversIsNotDrawnUnderIt) {
    struct Case {
        const char* what;
        UIRect over;          // the later control's rectangle
        UIRect overArea;      // the area it is drawn in
        bool replaces, first;   // whether it writes its whole rectangle; whether it comes first
        int underDraws;       // of the control under it, drawn in {100, 100, 200, 150}
    } cases[] = {
        {"covered by a plain background", {0, 0, 800, 480}, {50, 50, 300, 200}, true, false, 0},
        {"the background's area only part of it", {0, 0, 800, 480}, {150, 50, 300, 200}, true, false, 1},
        {"the background's own rectangle only part of it", {120, 0, 800, 480}, {0, 0, 800, 480}, true, false, 1},
        {"a control that blends over it", {0, 0, 800, 480}, {0, 0, 800, 480}, false, false, 1},
        {"the background drawn before it", {0, 0, 800, 480}, {0, 0, 800, 480}, true, true, 1},
    };
    ASSERT_NE(fm().GetSurface(), nullptr);
    GFX_Context* context = GFX_GetContext(fm().GetSurface());
    for (const Case& c : cases) {
        Counted under(UIRect{100, 100, 200, 150}, false), over(c.over, c.replaces);
        PendingDrawList pending;
        DrawList entries;
        const DrawEntry u{&under, UIRectList(1, UIRect{100, 100, 200, 150})}, o{&over, UIRectList(1, c.overArea)};
        entries.push_back(c.first ? o : u);
        entries.push_back(c.first ? u : o);
        pending.Append(entries);
        pending.DrawAll(context);
        EXPECT_EQ(under.draws, c.underDraws) << c.what;
        EXPECT_EQ(over.draws, 1) << c.what;
    }
}

TEST_F(FormsTest, APictureOfOnePlainColourWritesItsWholeRectangle) {
    Show(SKIN_FORM_Controls, 301);
    UIComponent* image = Control<UIComponent>(SKIN_FORM_Controls, SKIN_CTRL_Controls_Image);
    UIComponent* button = Control<UIComponent>(SKIN_FORM_Controls, SKIN_CTRL_Controls_Button);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(image->ReplacesItsRect());   // the panel colour, filled
    EXPECT_FALSE(button->ReplacesItsRect());
    image->SetDrawMode(1, 0);   // blended
    EXPECT_FALSE(image->ReplacesItsRect());
    image->SetDrawMode(0, 0);
    image->SetVisible(0, 0);
    EXPECT_FALSE(image->ReplacesItsRect());
    image->SetVisible(1, 0);
}

TEST_F(FormsTest, LayersShowHideAndTheirFailures) {
    Show(SKIN_FORM_Controls, 301);
    EXPECT_EQ(fm().ShowForm(SKIN_FORM_Controls, 305, 0), -1);   // already shown
    EXPECT_EQ(fm().ShowForm(SKIN_FORM_Overlay, -1, 0), -1);
    EXPECT_EQ(fm().ShowForm(9999, 302, 0), -1);
    EXPECT_EQ(fm().GetShownLayer(SKIN_FORM_Controls), 301);
    // A second form at the layer takes it over.
    EXPECT_EQ(fm().ShowForm(SKIN_FORM_Overlay, 301, 0), 0);
    EXPECT_EQ(fm().GetShownLayer(SKIN_FORM_Controls), -1);
    EXPECT_EQ(fm().GetShownLayer(SKIN_FORM_Overlay), 301);
    // With updates disabled an effect gives -1, the form being on the map all the same.
    fm().SetUpdatesEnabled(0);
    EXPECT_EQ(fm().ShowForm(SKIN_FORM_Controls, 302, 1), -1);
    EXPECT_EQ(fm().GetShownLayer(SKIN_FORM_Controls), 302);
}

TEST_F(FormsTest, ShowWithEffectUpdatesWithTheEffectWord) {
    fm().SetEffectFlagA(1);
    EXPECT_EQ(fm().ShowForm(SKIN_FORM_Overlay, 302, 1), 0);
    EXPECT_EQ(GFX_GetLastEffect(), 0x8400u);
    EXPECT_TRUE(Near(Pixel(100, 140), kPanel1));
    fm().SetEffectFlagA(0);
    fm().SetEffectFlagB(0);
    EXPECT_EQ(fm().PresentWithEffect(), 0);
    EXPECT_EQ(GFX_GetLastEffect(), 0x480u);
    fm().SetEffectFlagB(1);
}

// Forms a screen shows with an effect while it handles an event go up together, in the
// one update at the event's end, with the effect word: nothing reaches the screen before.
TEST_F(FormsTest, FormsShownWithAnEffectInsideAnEventGoUpTogetherAtItsEnd) {
    const uint16_t bare = Pixel(100, 140);
    ASSERT_FALSE(Near(bare, kPanel1));
    uint16_t during = 0;
    int shown = -1;
    RecordingCell::during = [&](uint32_t id) {
        if (id != 0x30001) return;
        shown = fm().ShowForm(SKIN_FORM_Controls, 301, 1) + fm().ShowForm(SKIN_FORM_Overlay, 302, 1);
        during = Pixel(100, 140);
    };
    fm().SetEffectFlagA(1);
    EventManager::GetInstance().DispatchEvent(UIEvent(0x30001, 0, 0, UIEVENT_KIND_INPUT, -1));
    fm().SetEffectFlagA(0);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(during, bare);
    EXPECT_TRUE(Near(Pixel(100, 140), kPanel1));
    EXPECT_EQ(GFX_GetLastEffect() & 0x7FFFu, 0x400u);
}
