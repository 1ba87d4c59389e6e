// The name-search result list: searching, pages, the empty answer and its question,
// Guide, the crossroads of a road, and coming back from the screens it opens.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Cell/Base/CellFW.h"
#include "Form/Components/MultiTextButton.h"
#include "Form/Components/UIComponent.h"
#include "Form/FormManager.h"
#include "Lib/PlaceRecord.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchIntersection.h"
#include "Lib/UIText.h"
#include "tests/screens/namesearch/NameSearchFixture.h"

class NameList : public NameSearchFixture {};

TEST_P(NameList, SearchesFirstThenShowsFiveRowsAPage) {
    // "停车场" ends the names of ten parking places of the map: found inside the names.
    SpyNameList& list = Open("停车场", kEverywhere);
    EXPECT_TRUE(list.noticeAtAnswer) << "the searching notice stays up until the answer";
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_LASTING), 0u);
    EXPECT_EQ(FilledRows(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NE(RowName(i).find("停车场"), std::string::npos) << RowName(i);
        EXPECT_TRUE(Visible(kGuide + i));
        EXPECT_TRUE(Visible(kDirection + i));
        EXPECT_FALSE(Visible(kCross + i));
        const int32_t image = Picture(kDirection + i);
        EXPECT_TRUE(image >= 455 && image <= 462) << image;
    }
    EXPECT_EQ(Text(kPage), "1");
    EXPECT_EQ(Text(kPages), "2");
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 0);
    EXPECT_EQ(UILib_SearchMgr::Instance().GetCurrentLibraryId(), 8);
    // The rows' texts: area and address, first telephone or "No Tel.", a distance.
    MultiTextButton* row = Control(kRow)->AsMultiTextButton();
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(std::string(row->GetText2().c_str()).empty());
}

TEST_P(NameList, PageKeysStopAtTheEndsAndWhileBusy) {
    SpyNameList& list = Open("停车场", kEverywhere);
    EXPECT_FALSE(Pressable(kPageUp));
    EXPECT_TRUE(Pressable(kPageDown));
    const std::string first = RowName(0);
    ASSERT_TRUE(Tap(kPageDown));
    EXPECT_EQ(Text(kPage), "2");
    EXPECT_EQ(FilledRows(), 5);
    EXPECT_NE(RowName(0), first);
    EXPECT_TRUE(Pressable(kPageUp));
    EXPECT_FALSE(Pressable(kPageDown));
    // A request out: the keys leave the page alone.
    list.Lib()->SetDeferredPending(true);
    PostUI(0x811644);
    Pump();
    EXPECT_EQ(Text(kPage), "2");
    list.Lib()->SetDeferredPending(false);
    PostUI(0x811644);
    Pump();
    EXPECT_EQ(Text(kPage), "1");
    EXPECT_EQ(RowName(0), first);
}

TEST_P(NameList, APageTurnDrawsTheRowsNotTheWholeScreen) {
    Open("停车场", kEverywhere);
    FormManager::GetInstance().Flush();
    const FormManager::UpdateCount before = FormManager::GetInstance().GetUpdateCount();
    ASSERT_TRUE(Tap(kPageDown));
    FormManager::GetInstance().Flush();
    const FormManager::UpdateCount after = FormManager::GetInstance().GetUpdateCount();
    ASSERT_EQ(Text(kPage), "2");
    // The key pressed and released, the new rows with their direction pictures and the page
    // labels: less than one screen in all.
    EXPECT_GT(after.updates, before.updates);
    EXPECT_LT(after.pixels - before.pixels, 800u * 480u);
}

TEST_P(NameList, TheFirstPageDrawsTheScreenOnceAndThenItsRows) {
    // The list goes up whole with the searching notice; the answer's rows, their direction
    // pictures and Guide buttons then draw their own areas, not the whole screen a second time.
    const FormManager::UpdateCount before = FormManager::GetInstance().GetUpdateCount();
    Open("停车场", kEverywhere);
    FormManager::GetInstance().Flush();
    const FormManager::UpdateCount after = FormManager::GetInstance().GetUpdateCount();
    ASSERT_EQ(FilledRows(), 5);
    EXPECT_GE(after.updates - before.updates, 2u);
    EXPECT_LT(after.pixels - before.pixels, 2u * 800u * 480u);
}

TEST_P(NameList, NothingFoundAsksForTheCloudOncePerTabSwitch) {
    SpyNameList& list = Open("无此地名", kBeijing);
    EXPECT_EQ(FilledRows(), 0);
    EXPECT_EQ(Text(kPage), "0");
    EXPECT_EQ(Text(kPages), "0");
    EXPECT_FALSE(Pressable(kPageUp));
    EXPECT_FALSE(Pressable(kPageDown));
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(Visible(kGuide + i));
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_QUESTION), 291u);
    ASSERT_TRUE(Tap(kCancel));
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_QUESTION), 0u);
    // The same kind again, by the area popup's search: no second question.
    list.Reload();
    ASSERT_TRUE(WaitAnswers(2));
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_QUESTION), 0u);
    // Roads find nothing either: asked again, and confirming shows the phone's form.
    ASSERT_TRUE(Tap(kRoadTab));
    ASSERT_TRUE(WaitAnswers(3));
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 3);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_QUESTION), 291u);
    ASSERT_TRUE(Tap(kConfirm));
    EXPECT_TRUE(FormShown(22));
    EXPECT_TRUE(list.PhoneFormShown());
    ASSERT_TRUE(Tap(kPhoneMapCode));
    EXPECT_EQ(TopCell(), 24);
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 17);
}

TEST_P(NameList, ComingBackFromTheMapKeepsTheRowsAndAnotherAreaSearchesAgain) {
    SpyNameList& list = Open("停车场", kEverywhere);
    const std::string first = RowName(0);
    ASSERT_TRUE(Tap(kRow));
    EXPECT_EQ(TopCell(), 3);
    GoBack();
    ASSERT_EQ(TopCell(), 26);
    EXPECT_EQ(list.searches, 1);
    EXPECT_EQ(RowName(0), first);
    // The area picker, coming back with the same area: nothing new.
    ASSERT_TRUE(Tap(kArea));
    EXPECT_EQ(TopCell(), 8);
    EXPECT_EQ(UILib_Common::Instance().GetReturnCell(), 26);
    GoBack();
    EXPECT_EQ(list.searches, 1);
    // ... and with another one: searched there.
    ASSERT_TRUE(Tap(kArea));
    UILib_Common::Instance().SetCurrentAreaCode(kBeijing);
    GoBack();
    EXPECT_EQ(list.searches, 2);
    ASSERT_TRUE(WaitAnswers(2));
    EXPECT_EQ(FilledRows(), 2);
    EXPECT_EQ(Text(kPages), "1");
}

TEST_P(NameList, RoadsOpenTheirCrossroadsAndComeBackUnchanged) {
    SpyNameList& list = Open("路", kBeijing);
    ASSERT_TRUE(Tap(kRoadTab));
    ASSERT_TRUE(WaitAnswers(2));
    ASSERT_GT(FilledRows(), 0);
    EXPECT_EQ(UILib_SearchMgr::Instance().GetCurrentLibraryId(), 12);
    int withCross = -1;
    for (int i = 0; i < FilledRows(); ++i) {
        EXPECT_TRUE(Visible(kCross + i));
        EXPECT_TRUE(Visible(kMarker + i));
        EXPECT_FALSE(Visible(kGuide + i));
        EXPECT_FALSE(Visible(kDirection + i));
        if (withCross < 0 && Pressable(kCross + i)) withCross = i;
    }
    ASSERT_GE(withCross, 0) << "a road of the map with crossroads";
    const std::string road = RowName(withCross);
    ASSERT_TRUE(Tap(kCross + withCross));
    EXPECT_EQ(TopCell(), 30);
    UILib_SearchIntersection::Road handed;
    dynamic_cast<UILib_SearchIntersection*>(UILib_SearchMgr::Instance().GetLibrary(13))->GetRoad(&handed);
    EXPECT_EQ(ToGbk(road), handed.name.c_str());
    EXPECT_NE(handed.roadCode, 0u);
    UILib_Status::Instance().SearchMode = 4;
    UILib_SearchMgr::Instance().SetCurrentLibraryId(13);
    GoBack();
    EXPECT_EQ(list.searches, 2);
    EXPECT_EQ(RowName(withCross), road);
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 3);
    EXPECT_EQ(UILib_SearchMgr::Instance().GetCurrentLibraryId(), 12);
}

TEST_P(NameList, InitialsSearchTheInitialsLibraries) {
    Open("TCC", kEverywhere, 27);
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 1);
    EXPECT_EQ(UILib_SearchMgr::Instance().GetCurrentLibraryId(), 9);
    EXPECT_EQ(FilledRows(), 5);
    ASSERT_TRUE(Tap(kRoadTab));
    ASSERT_TRUE(WaitAnswers(2));
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 2);
    EXPECT_EQ(UILib_SearchMgr::Instance().GetCurrentLibraryId(), 10);
}

TEST_P(NameList, GuideSetsTheDestinationAndCalculates) {
    Open("停车场", kBeijing);
    ASSERT_TRUE(Tap(kGuide));
    EXPECT_EQ(TopCell(), 53);
    EXPECT_EQ(UILib_Status::Instance().CommitMode, 1);
}

TEST_P(NameList, GuideToAPlaceWhereTheVehicleStandsIsTooClose) {
    Open("停车场", kBeijing);
    // The vehicle moves to the first row's place.
    PlaceRecord records[5] = {};
    SpyNameList::last->Lib()->GetPageItems(records, 5, nullptr);
    ASSERT_TRUE(FeedGps({records[0].x, records[0].y}));
    ASSERT_TRUE(Tap(kGuide));
    EXPECT_EQ(TopCell(), 26);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 28u);
}

NAVI_BOTH_SKINS(NameList);
