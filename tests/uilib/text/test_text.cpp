// The text table by id and language, the two texts read from the program folder, and
// the table's content: every text present where a screen shows one, all of it GBK.

#include <set>
#include <vector>

#include "Lib/UILib_Status.h"
#include "Lib/UIText.h"
#include "tests/GbkText.h"
#include "tests/uilib/UILibTestEnv.h"

namespace {

std::string Gbk(const std::string& utf8) { return ToGbk(utf8); }

std::string Text(int32_t id) {
    UIString out("stale");
    return UIText::GetText(out, id).c_str();
}

bool IsGbk(const char* text) {
    std::vector<uint16_t> wide(strlen(text) + 1);
    return VKL_Fenrik_GBK_To_UTF16(text, strlen(text), wide.data(), wide.size()) >= 0;
}

// Rows that hold no text at all, and rows whose English column is empty on purpose
// (the Chinese word has no English counterpart in the sentence it builds, or the
// text is shown as it is in both languages).
const std::set<int> kEmptyRows = {0, 1, 123, 157, 165, 171, 172, 173, 174, 544, 548, 694, 695, 696};
const std::set<int> kNoEnglish = {7, 139, 163, 203, 253, 254, 255, 451, 789};

}  // namespace

class TextTest : public UILibTest {
protected:
    void SetUp() override {
        UILibTest::SetUp();
        UILib_Status::Instance().LoadSettings();
    }
    void SetLanguage(int language) { UILib_Status::Instance().SetLanguage(language); }
};

TEST_F(TextTest, IdsAndLanguagesOutsideTheTableGiveNothing) {
    for (int id : {-1, 794, 100000, INT32_MIN}) EXPECT_EQ(Text(id), "") << id;
    for (int language : {0, 3, 255}) {
        SetLanguage(language);
        EXPECT_EQ(Text(28), "") << language;
    }
}

TEST_F(TextTest, TheLanguageSettingChoosesTheColumn) {
    EXPECT_EQ(Text(28), Gbk("起点和目的地距离太近, 请检查! "));
    EXPECT_EQ(Text(7), Gbk("附近"));
    EXPECT_EQ(Text(633), Gbk("76°"));
    SetLanguage(2);
    EXPECT_EQ(Text(28), "Distance is too short,please check!");
    EXPECT_EQ(Text(7), "");
    EXPECT_EQ(Text(8), "\nDo you want to go\nto parking Nearby?");
    EXPECT_EQ(Text(714), "Exchange Spare\tWheel");
    EXPECT_EQ(Text(51), "AM ");
    EXPECT_EQ(Text(768).find(Gbk("。")) != std::string::npos, true);
    SetLanguage(1);
    EXPECT_EQ(Text(503), Gbk("查看北斗"));
}

TEST_F(TextTest, WarningAndUpgradeTextsAreTheProgramFoldersFiles) {
    EXPECT_EQ(Text(UITEXT_WARNING), "") << "no file";
    WriteHome("Warning.ini", "");
    EXPECT_EQ(Text(UITEXT_WARNING), "") << "an empty file";
    const std::string warning = Gbk("特别声明\n请遵守交通法规。\n");
    WriteHome("Warning.ini", warning);
    WriteHome("Upgrade.ini", "Upgrade text");
    for (int language : {1, 2}) {
        SetLanguage(language);
        EXPECT_EQ(Text(UITEXT_WARNING), warning);
        EXPECT_EQ(Text(UITEXT_UPGRADE), "Upgrade text");
    }
    WriteHome("Upgrade.ini", "changed");
    EXPECT_EQ(Text(UITEXT_UPGRADE), "changed") << "read at every lookup";

    // The read buffer goes back to the allocator.
    UIString out;
    UIText::GetText(out, UITEXT_WARNING);
    const size_t before = VKL_Allocator_BytesInUse("MODULE_ID_UI");
    for (int i = 0; i < 50; ++i) UIText::GetText(out, UITEXT_WARNING);
    EXPECT_EQ(VKL_Allocator_BytesInUse("MODULE_ID_UI"), before);
}

// Rows that screens show with these very words (the dealer list's headings and lines, the
// brand rows, the address book's add button, the restore question): a table once carried
// other, generic words for them.
TEST_F(TextTest, RowsTheScreensQuoteReadAsTheyQuoteThem) {
    const struct {
        int id;
        const char* zh;
        const char* en;
    } rows[] = {
        {207, "的锦程达经销商", "Jindra Dealers"},
        {264, "锦程达经销商", "Jindra Dealer"},
        {158, "锦程达经销商", "VRQ Dealer"},
        {119, "欢迎使用 \"凯维通\" 导航电子地图 ! ", "Welcome to use KVT Navigation"},
        {253, "试试凯维通云助手联网搜索 , 帮您找到更多结果 ! ", ""},
        {283, "新增", "ADD"},
        {577, "初始化后 , 系统中保存的您所有操作信息和个人数据将被清除。请确认要删除的个人数据 :",
         "All your data will be delete after you initialize your choice , make sure please"},
        {699, "出版单位 : 地图出版社", "Publisher : China map publishing company"},
    };
    for (const auto& r : rows) {
        SetLanguage(1);
        EXPECT_EQ(Text(r.id), Gbk(r.zh)) << r.id;
        SetLanguage(2);
        EXPECT_EQ(Text(r.id), r.en) << r.id;
    }
}

TEST_F(TextTest, EveryRowHasItsTextsInGbk) {
    for (int id = 0; id < UITEXT_COUNT; ++id) {
        if (id == UITEXT_WARNING || id == UITEXT_UPGRADE) continue;
        const char* zh = g_uiTextTable[id][0];
        const char* en = g_uiTextTable[id][1];
        if (kEmptyRows.count(id)) {
            EXPECT_TRUE(!zh && !en) << id;
            continue;
        }
        ASSERT_TRUE(zh && *zh) << "no Chinese text for " << id;
        EXPECT_TRUE(IsGbk(zh)) << id;
        if (kNoEnglish.count(id)) {
            EXPECT_EQ(en, nullptr) << id;
            continue;
        }
        ASSERT_TRUE(en && *en) << "no English text for " << id;
        EXPECT_TRUE(IsGbk(en)) << id;
    }
}

TEST_F(TextTest, TheBuildLaysOutTheTwoFilesInGbk) {
    setenv("NAVI_HOME", NAVI_TEST_ROOT, 1);
    for (int id : {UITEXT_WARNING, UITEXT_UPGRADE}) {
        const std::string text = Text(id);
        EXPECT_GT(text.size(), 100u) << id;
        EXPECT_TRUE(IsGbk(text.c_str())) << id;
        EXPECT_NE(text.find(Gbk("导航")), std::string::npos) << id;
    }
}
