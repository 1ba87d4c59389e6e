// View property records: defaults, saved settings across starts, display flags,
// palette, vehicle offset, restore defaults and refused view ids.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "Source/ISProxy/ViewProxy/ViewProperty.h"
#include "Source/ISProxy/ViewProxy/ViewScale.h"
#include "tests/service/view/ViewTestHome.h"

namespace {

class ViewProperty : public ViewTestHome {
protected:
    // The base fixture is set up first, then the project's configuration is put in place. A test
    // that wants another one replaces it with WriteConfigText before calling Start(), because the
    // configuration has to be there when the start happens.
    void SetUp() override {
        ViewTestHome::SetUp();
        UseProjectConfig();
    }
    // One start of the view service: initialisation, then the saved records.
    void Start() {
        // The order matters: the records first get their defaults, then the stored settings are
        // laid over them. Calling this again within a test plays the next start.
        ViewProp_Initialize();
        ViewProp_LoadSaved();
    }
    // Reads what is really in the database and not the record in memory. A helper that returns a
    // value cannot use ASSERT, so a failed read is recorded as a failure and the test carries on
    // with the buffer cleared above.
    static ViewSavedSettings Stored(int32_t view) {
        ViewSavedSettings s;
        memset(&s, 0, sizeof s);
        EXPECT_EQ(EDBS_ReadViewRecord(view, &s, sizeof s), 0);
        return s;
    }
};

TEST_F(ViewProperty, FirstStartWritesDefaultsAndSecondStartReadsThemBack) {
    uint8_t probe[VIEW_SAVED_SETTINGS_SIZE];
    // Guards the premise of the test: with a record already stored, the start below would read it
    // back and not write the defaults.
    ASSERT_EQ(EDBS_ReadViewRecord(0, probe, sizeof probe), EDBS_NOT_STORED);
    WriteIni("[COMMON]\nSET_3DBUILDING_DEF=1\n");
    Start();

    // The main view opens at scale index 4, north-up 2D, tilt 76, 06:00:00 / 18:00:00.
    EXPECT_EQ(ViewProp_GetScaleIndex(0), 4);
    EXPECT_EQ(ViewProp_GetScaleIndex(1), 8);
    EXPECT_EQ(ViewProp_GetScaleIndex(2), 2);
    EXPECT_EQ(ViewProp_GetViewMode(0), 1);
    EXPECT_EQ(ViewProp_GetTilt(0), 76);
    uint8_t day[3], night[3];
    ASSERT_EQ(ViewProp_GetDayNightTimes(0, day, night), 0);
    EXPECT_EQ(day[0], 6);
    EXPECT_EQ(night[0], 18);
    // Minutes and seconds of both times are joined with OR, so one comparison demands that all
    // four are 0.
    EXPECT_EQ(day[1] | day[2] | night[1] | night[2], 0);

    for (int32_t view = 0; view < 2; ++view) {
        ViewSavedSettings s = Stored(view);
        // The stored bytes must equal the saved part of the record in memory, so the first start
        // has written the complete settings for views 0 and 1.
        EXPECT_EQ(memcmp(&s, &ViewProp_Record(view)->saved, sizeof s), 0) << view;
        EXPECT_EQ(s.roadNames, 1);        // "DrawRoadName" of the configuration
        EXPECT_EQ(s.buildings3D, 1);      // COMMON/SET_3DBUILDING_DEF
        EXPECT_EQ(s.opt80, 1);
        EXPECT_EQ(s.dealerShown, 1);      // one dealer code
        EXPECT_EQ(s.poiShown, 1);
        EXPECT_EQ(s.autoDayNight, 1);
        EXPECT_EQ(s.dayPalette, 4);
        EXPECT_EQ(s.tilt, 76);
    }
    uint8_t none[VIEW_SAVED_SETTINGS_SIZE];
    EXPECT_EQ(EDBS_ReadViewRecord(2, none, sizeof none), EDBS_NOT_STORED) << "view 2 is never saved";

    // The driver changes the main view; the next start reads the change back.
    ViewProp_SetDispFlags(0, VIEW_DISP_ROAD_NAME | VIEW_DISP_AUTO_ZOOM, 0);
    // The third argument chooses between clearing (0) and setting (1), and only the bits named in
    // the mask are affected. Auto zoom is therefore cleared with the road names and then set again
    // alone.
    ViewProp_SetDispFlags(0, VIEW_DISP_AUTO_ZOOM, 1);
    ViewProp_SetTilt(0, 82);
    const uint8_t dawn[3] = {5, 30, 0};
    // The night buffer still holds the 18:00:00 read above, so only the day time changes.
    ViewProp_SetDayNightTimes(0, dawn, night);
    ASSERT_EQ(ViewProp_Save(0), 0);
    uint32_t flags = ViewProp_GetDispFlags(0);

    // The database is reopened and the ini file rewritten before the second start, so the values
    // expected below have to come from the stored records.
    ReopenDatabase();
    WriteIni("");
    Start();
    EXPECT_EQ(ViewProp_GetDispFlags(0), flags);
    EXPECT_EQ(ViewProp_GetTilt(0), 82);
    EXPECT_EQ(ViewProp_GetAutoZoom(0), 1);
    ASSERT_EQ(ViewProp_GetDayNightTimes(0, day, night), 0);
    EXPECT_EQ(day[0], 5);
    EXPECT_EQ(day[1], 30);
    // View 1 was stored while SET_3DBUILDING_DEF was 1, and view 2 never is. The 1 here and the 0
    // below tell a record read back from one made anew out of the defaults.
    EXPECT_EQ(ViewProp_Record(1)->saved.buildings3D, 1) << "view 1's stored record is kept, not redone";
    EXPECT_EQ(ViewProp_Record(2)->saved.buildings3D, 0) << "view 2 always starts from the defaults";
}

// A refused configuration must not stop the start. Fixed defaults such as mode, tilt and scale
// index still apply, while whatever comes from the configuration reads 0.
TEST_F(ViewProperty, UnreadableConfigurationGivesTheDefaultsAndOneReportLine) {
    WriteConfigText("<Config><Scales><S value=\"2500\"/></Scales>");   // no "</Config>"
    WriteIni("[VIEW]\n");   // a missing navi.ini would be a report line of its own
    Start();
    EXPECT_EQ(ErrorReportLines(), 1) << ErrorReport();
    EXPECT_NE(ErrorReport().find("</Config>"), std::string::npos) << ErrorReport();
    EXPECT_EQ(ViewProp_GetScaleCount(), 0);
    EXPECT_EQ(ViewProp_GetScaleIndex(0), 4);
    // The scale index is 4 although no scale exists, so looking up its value has to cope with an
    // index beyond the count and give 0.
    EXPECT_EQ(ViewProp_GetScaleValue(0), 0u);
    EXPECT_EQ(ViewProp_GetViewMode(0), 1);
    EXPECT_EQ(ViewProp_GetTilt(0), 76);
    EXPECT_EQ(ViewProp_GetDispFlags(0) & (VIEW_DISP_ROAD_NAME | VIEW_DISP_DEALER), 0u) << "options read 0";
    // Starts at 1 so that the 0 expected below proves the call wrote its result.
    uint32_t groups = 1;
    EXPECT_EQ(ViewProp_GetPOIMarkMask(0, &groups), 0);
    EXPECT_EQ(groups, 0u);
    ViewSavedSettings s = Stored(0);
    EXPECT_EQ(s.tilt, 76) << "the defaults are still written on the first start";
}

TEST_F(ViewProperty, LoadSavedSharesTheMainViewsPaletteUntilTheNextStart) {
    Start();
    int32_t changed = 0;
    // Scheme 8 with code 3 makes palette 8 + 3 = 11, the value expected in byte 1 after the next
    // start.
    ViewProp_SetFixedPalette(0, 8, 3, &changed);
    EXPECT_EQ(changed, 1);
    ViewProp_SetDispFlags(0, VIEW_DISP_AUTO_DAYNIGHT, 0);
    ASSERT_EQ(ViewProp_Save(0), 0);
    uint8_t p1[3], p0[3];
    ViewProp_GetPaletteBytes(1, p1);
    // Neither the change nor the save of view 0 reaches the other views: view 1 still has its
    // default 4.
    EXPECT_EQ(p1[1], 4) << "views 1 and 2 keep theirs until the next start";

    ViewProp_Initialize();
    ViewProp_LoadSaved();
    ViewProp_GetPaletteBytes(0, p0);
    EXPECT_EQ(p0[0], 0);
    EXPECT_EQ(p0[1], 11);
    for (int32_t view = 1; view < VIEW_COUNT; ++view) {
        ViewProp_GetPaletteBytes(view, p1);
        // Loading hands the main view's three palette bytes and its automatic day/night setting to
        // the other views. View 1 has a stored record of its own, but its palette is replaced all
        // the same.
        EXPECT_EQ(memcmp(p0, p1, 3), 0) << view;
        EXPECT_EQ(ViewProp_GetAutoDayNight(view), 0) << view;
    }
}

TEST_F(ViewProperty, DisplayFlagsRoundTrip) {
    Start();
    // Every bit with a field reads back what was set; 0x2000000 (read only) and bits
    // without a field are ignored.
    const uint32_t settable = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200 | 0x400 | 0x1000 |
                              0x2000 | 0x4000 | 0x8000 | 0x10000 | 0x20000 | 0x40000 | 0x80000 | 0x100000 |
                              0x200000 | 0x400000 | 0x800000 | 0x1000000 | 0x4000000;
    // The project's configuration shows the stored tracks: 0x2000000 reads set whatever is set.
    ViewProp_SetDispFlags(1, 0xFFFFFFFFu & ~0x800u, 1);
    // 0x800 is kept out of the mask and the comparison because writing it switches the palette,
    // which is checked separately below. Bits outside the settable set, such as 0x8000000, were
    // passed in too and must not read back.
    EXPECT_EQ(ViewProp_GetDispFlags(1) & ~0x800u, settable | 0x2000000);
    ViewProp_SetDispFlags(1, 0xFFFFFFFFu & ~0x800u, 0);
    EXPECT_EQ(ViewProp_GetDispFlags(1) & ~0x800u, 0x2000000u);
    EXPECT_EQ(ViewProp_Record(1)->inverted1000, 1);

    // 0x1000 is stored inverted.
    ViewProp_SetDispFlags(0, 0x1000, 1);
    // Setting the bit stores 0 and clearing it stores 1. Code that touches the field directly has
    // to allow for this; the getter turns it round again.
    EXPECT_EQ(ViewProp_Record(0)->inverted1000, 0);
    EXPECT_TRUE(ViewProp_GetDispFlags(0) & 0x1000);
    ViewProp_SetDispFlags(0, 0x1000, 0);
    EXPECT_EQ(ViewProp_Record(0)->inverted1000, 1);
    EXPECT_FALSE(ViewProp_GetDispFlags(0) & 0x1000);

    // 0x800 switches to separate day and night codes of scheme 0, even when cleared.
    int32_t changed = 0;
    // A fixed palette makes 0x800 read clear first, so the switch caused by the next call can be
    // seen.
    ViewProp_SetFixedPalette(0, 4, 1, &changed);
    EXPECT_FALSE(ViewProp_GetDispFlags(0) & 0x800);
    ViewProp_SetDispFlags(0, 0x800, 0);
    uint8_t p[3];
    ViewProp_GetPaletteBytes(0, p);
    EXPECT_EQ(p[0], 2);
    EXPECT_EQ(p[1], 1);
    EXPECT_EQ(p[2], 3);
    EXPECT_TRUE(ViewProp_GetDispFlags(0) & 0x800);

    // 0x2000000 reads the "HistoryLocus" copy.
    EXPECT_TRUE(ViewProp_GetDispFlags(0) & 0x2000000);
    ViewProp_SetDispFlags(0, 0x2000000, 0);
    EXPECT_TRUE(ViewProp_GetDispFlags(0) & 0x2000000);
    // The copy is written directly because SetDispFlags ignores this bit in both directions. The
    // last call of this part shows that setting it does not bring it back either.
    ViewProp_Record(0)->optionCopies[VIEW_COPY_HistoryLocus] = 0;
    EXPECT_FALSE(ViewProp_GetDispFlags(0) & 0x2000000);
    ViewProp_SetDispFlags(0, 0x2000000, 1);
    EXPECT_FALSE(ViewProp_GetDispFlags(0) & 0x2000000);

    AssertCounter asserts;
    ViewProp_SetDispFlags(0, 0x4000000, 7);   // out of range: traced, stored all the same
    EXPECT_EQ(asserts.Count(), 1u);
    // The same value 7 ends differently for two bits: 0x4000000 keeps it as given, whereas
    // 0x200000 below is reduced to 1.
    EXPECT_EQ(ViewProp_Record(0)->saved.opt4000000, 7);
    ViewProp_SetDispFlags(0, 0x200000, 7);
    EXPECT_EQ(ViewProp_Record(0)->saved.opt200000, 1);
    ViewProp_SetDispFlags(0, 0, 1);
    // The two calls since the last count add one assert each: one for the value 7 and one for a
    // mask without bits.
    EXPECT_EQ(asserts.Count(), 3u);
}

TEST_F(ViewProperty, PaletteCodes) {
    struct {
        uint32_t scheme, code;
        uint8_t palette;
    } cases[] = {{0, 1, 1}, {4, 3, 7}, {12, 2, 14}, {8, 0, 8}, {5, 1, 1}, {16, 1, 1}, {4, 9, 5}, {0, 0, 0}};
    // A palette is scheme plus code, as in 12 + 2 = 14. Schemes 5 and 16 are not accepted and
    // count as 0, and code 9 counts as 1, so 4 with 9 gives 5. No assert is expected to stop the
    // call.
    for (const auto& c : cases) EXPECT_EQ(ViewProp_MakePalette(c.scheme, c.code), c.palette) << c.scheme << "/" << c.code;

    Start();
    int32_t changed = -1;
    EXPECT_EQ(ViewProp_SetFixedPalette(0, 8, 1, &changed), 9);
    EXPECT_EQ(changed, 1);
    ViewProp_SetFixedPalette(0, 8, 1, &changed);
    // The flag reports a real change of the stored palette, so repeating the same call gives 0.
    EXPECT_EQ(changed, 0);
    int32_t isAuto = -1;
    uint8_t scheme = 0, code = 0;
    ASSERT_EQ(ViewProp_GetPalette(0, &isAuto, &scheme, &code), 0);
    EXPECT_EQ(isAuto, 0);
    // The stored 9 is split again into scheme 8 and code 1.
    EXPECT_EQ(scheme, 8);
    EXPECT_EQ(code, 1);
    ViewProp_SetAutoPalette(0, 12, &changed);
    // Going from a fixed to an automatic palette counts as a change; repeating it does not.
    EXPECT_EQ(changed, 1);
    ViewProp_SetAutoPalette(0, 12, &changed);
    EXPECT_EQ(changed, 0);
    ViewProp_SetColorOverride(0, 1, 8);
    uint8_t flag = 0;
    ViewProp_GetColorOverride(0, &flag, &code);
    EXPECT_EQ(flag, 1);
    // The override is given 8 and reads back 11, which is 8 + 3: the getter returns the combined
    // code and not the argument.
    EXPECT_EQ(code, 11);
}

TEST_F(ViewProperty, VehicleOffsetFollowsInHeadingUpOnly) {
    Start();
    int32_t changed = 0;
    ViewProp_SetViewMode(0, 2);
    ViewProp_SetVehicleOffset(0, 480, 1, &changed);
    ViewPosition pos;
    ViewProp_GetPosition(0, &pos);
    // In mode 2 a height of 480 gives an offset of 72, which is 15 percent of it.
    EXPECT_EQ(pos.areaY, 72);
    EXPECT_EQ(changed, 1);
    ViewProp_SetVehicleOffset(0, 480, 1, &changed);
    EXPECT_EQ(changed, 0);
    ViewProp_SetViewMode(0, 1);
    ViewProp_SetAreaXAndOffset(0, 480, 1, 10, &changed);
    ViewProp_GetPosition(0, &pos);
    // Mode 1 has no vehicle offset, so the same height now gives 0, while the X value is stored in
    // either case. The change flag covers both values in one result.
    EXPECT_EQ(pos.areaY, 0);
    EXPECT_EQ(pos.areaX, 10);
    EXPECT_EQ(changed, 1);
    ViewProp_SetScreenRect(0, 0, 0, 800, 480, &changed);
    EXPECT_EQ(changed, 1);
    ViewProp_SetScreenRect(0, 0, 0, 800, 480, &changed);
    // Each call overwrites the flag and does not add to it, so a caller that makes several calls
    // has to look at it after each one.
    EXPECT_EQ(changed, 0);
}

TEST_F(ViewProperty, ModeChangeFlags) {
    Start();
    uint8_t f[2];
    ViewProp_GetModeChangeFlags(0, f);
    EXPECT_EQ(f[0], 1);
    EXPECT_EQ(f[1], 1);
    // The flags describe the latest stored mode change and do not pile up. Going from mode 1 to 2
    // raises only the second flag, going on to 3 raises the first, and storing 3 again clears
    // both.
    ViewProp_StoreViewMode(0, 2);
    ViewProp_GetModeChangeFlags(0, f);
    EXPECT_EQ(f[0], 0);
    EXPECT_EQ(f[1], 1);
    ViewProp_StoreViewMode(0, 3);
    ViewProp_GetModeChangeFlags(0, f);
    EXPECT_EQ(f[0], 1);
    ViewProp_StoreViewMode(0, 3);
    ViewProp_GetModeChangeFlags(0, f);
    EXPECT_EQ(f[0] | f[1], 0);
    AssertCounter asserts;
    ViewProp_SetViewMode(0, 9);
    EXPECT_EQ(asserts.Count(), 1u);
    // An unknown mode is traced with one assert, and the view then reads mode 1, the same as after
    // a start.
    EXPECT_EQ(ViewProp_GetViewMode(0), 1);
}

TEST_F(ViewProperty, RestoreDefaultsKeepsTimesAndScaleAndTurnsHistoryOn) {
    // The project's configuration with the track history off.
    std::string config;
    {
        std::ifstream in(std::string(NAVI_SOURCE_DIR) + "/data/viewcfg/ViewPreConfig.xml");
        std::stringstream text;
        text << in.rdbuf();
        config = text.str();
    }
    const std::string on = "<HistoryLocus value=\"1\"/>";
    // Must hold before the replacement: with the text not found, replace would be given npos and
    // throw.
    ASSERT_NE(config.find(on), std::string::npos);
    config.replace(config.find(on), on.size(), "<HistoryLocus value=\"0\"/>");
    WriteConfigText(config);
    Start();
    // Confirms that the changed configuration took effect; otherwise the 1 expected after the
    // reset would prove nothing.
    ASSERT_EQ(ViewProp_Record(0)->optionCopies[VIEW_COPY_HistoryLocus], 0);
    ViewProp_SetScaleIndex(0, 20);
    const uint8_t day[3] = {7, 15, 0}, night[3] = {19, 45, 0};
    ViewProp_SetDayNightTimes(0, day, night);
    ViewProp_SetDispFlags(0, VIEW_DISP_ROAD_NAME | VIEW_DISP_POI | 0x400000, 0);
    // 0x400000 was cleared just above and is set again here, so it is on when the reset comes and
    // must stay on.
    ViewProp_SetDispFlags(0, 0x400000 | 0x1000, 1);
    ViewProp_SetTilt(0, 80);
    ViewProp_SetPOIMarkMask(0, 0, nullptr);

    ViewProp_ResetSettings(0);
    uint8_t d[3], n[3];
    ViewProp_GetDayNightTimes(0, d, n);
    EXPECT_EQ(memcmp(d, day, 3), 0);
    EXPECT_EQ(memcmp(n, night, 3), 0);
    EXPECT_EQ(ViewProp_GetScaleIndex(0), 20);
    // The reset turns the history on although the configuration says 0, so here it does not follow
    // the configuration.
    EXPECT_EQ(ViewProp_Record(0)->optionCopies[VIEW_COPY_HistoryLocus], 1);
    uint32_t flags = ViewProp_GetDispFlags(0);
    EXPECT_TRUE(flags & VIEW_DISP_ROAD_NAME);
    EXPECT_TRUE(flags & VIEW_DISP_POI);
    EXPECT_TRUE(flags & 0x400000) << "offset 19 is not reset";
    EXPECT_TRUE(flags & 0x1000);
    EXPECT_TRUE(flags & 0x100000) << "reset turns offset 10 on";
    EXPECT_EQ(ViewProp_GetTilt(0), 76);
    uint32_t groups = 0;
    ViewProp_GetPOIMarkMask(0, &groups);
    // 0xC01 has bits 0, 10 and 11. The mask was 0 before the reset, so these groups come from the
    // reset itself.
    EXPECT_EQ(groups, 0xC01u);
    uint8_t p[3];
    ViewProp_GetPaletteBytes(0, p);
    // Both palette bytes become 0, whereas a first start gives a day palette of 4. A reset is
    // therefore not the same as starting with fresh defaults.
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 0);
}

TEST_F(ViewProperty, CourseListKeepsItsRoom) {
    Start();
    uint8_t block[VIEW_DISP_BLOCK_SIZE] = {};
    const int32_t ids[7] = {11, 12, 13, 14, 15, 16, 17};
    uint32_t before = ViewProp_Record(0)->courses.changeCounter;
    ViewProp_SetCourses(0, 2, ids);
    // The course list stands at the very start of the block. It is copied out with memcpy because
    // a byte array need not be aligned for the struct.
    ViewProp_BuildProperty2(0, block);
    ViewCourseList list;
    memcpy(&list, block, sizeof list);
    EXPECT_EQ(list.count, 2u);
    EXPECT_EQ(list.ids[1], 12);
    // Places behind the count are filled with -1, so no ids from an earlier, longer list remain.
    EXPECT_EQ(list.ids[2], -1);
    EXPECT_GT(list.changeCounter, before) << "the counter is shared by all views";
    EXPECT_EQ(list.tag, 4u);
    ViewProp_SetCourses(1, 0, nullptr);
    // View 1 continues the number that view 0 had reached, even for an empty list with a null
    // pointer.
    EXPECT_EQ(ViewProp_Record(1)->courses.changeCounter, list.changeCounter + 1);

    AssertCounter asserts;
    ViewProp_SetCourses(0, 7, ids);   // more than the list holds: cut to five
    EXPECT_EQ(asserts.Count(), 1u);
    // Of seven ids the first five are kept, so index 4 holds 15, and the excess is traced once.
    EXPECT_EQ(ViewProp_Record(0)->courses.count, 5u);
    EXPECT_EQ(ViewProp_Record(0)->courses.ids[4], 15);
    EXPECT_EQ(ViewProp_Record(0)->courses.tag, 4u);
}

TEST_F(ViewProperty, ViewIdBeyondTheRecordsIsTracedAndChangesNothing) {
    Start();
    ViewPropertyRecord before[VIEW_COUNT];
    // Copies the records of all views through the address of the first one, which relies on them
    // lying next to each other in one array.
    memcpy(before, ViewProp_Record(0), sizeof before);
    AssertCounter asserts;
    ViewProp_SetDispFlags(3, 0x1, 0);
    ViewProp_SetScaleIndex(7, 2);
    ViewProp_SetDefaults(3);
    ViewProp_SetTilt(-1, 3);
    EXPECT_EQ(ViewProp_GetDispFlags(3), 0u);
    EXPECT_EQ(ViewProp_Save(3), -1);
    // Six calls, the getter and the save among them, give one assert each. Ids above the range and
    // the negative one are refused alike.
    EXPECT_EQ(asserts.Count(), 6u);
    EXPECT_EQ(memcmp(before, ViewProp_Record(0), sizeof before), 0);
}

TEST_F(ViewProperty, SpecialViewBlock) {
    Start();
    ViewSpecialView special;
    ASSERT_EQ(ViewProp_GetSpecialView(0, &special), 0);
    EXPECT_EQ(special.word0, 1u);
    EXPECT_EQ(special.style, 0x21);
    EXPECT_EQ(special.direction, 2);
    special.word0 = 2;
    special.style = 0x33;
    AssertCounter asserts;
    EXPECT_EQ(ViewProp_SetSpecialView(0, &special), 0);
    // The changed block is traced once and yet stored, and the call returns 0: here an assert is a
    // notice and not a refusal. Only the null pointer below gives -1.
    EXPECT_EQ(asserts.Count(), 1u);
    EXPECT_EQ(ViewProp_Record(0)->special.style, 0x33);
    EXPECT_EQ(ViewProp_SetSpecialView(0, nullptr), -1);
}

}  // namespace
