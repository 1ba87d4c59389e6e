/*
 * Builds a skin for each test by taking the build's UI.rss apart into its tables, changing and
 * appending records, and writing the result under a new header to the test's own path. UseSkin
 * does this from the build's file on every call, so calling it again in mid-test neither piles up
 * records nor moves the stored indexes. Make then creates controls that can refer to those
 * indexes, and TearDown deletes them.
 */
#include "RichFixture.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "Form/SkinManager/SkinManager.h"
#include "Form/Resources/SkinRecords.h"

namespace richtest {

namespace {

// Indexed by table number, so the order must follow the RSS_TABLE_ constants; a wrong size would
// cut a table at the wrong byte.
constexpr uint32_t kRecordSize[RSS_TABLE_COUNT] = {
    4, sizeof(RssTextStyle), sizeof(RssAlign), sizeof(RssValueList), sizeof(RssParam),
    sizeof(RssPage), sizeof(RssPattern), sizeof(RssBitmap), sizeof(RssThreePart)};

// A file that can't be opened gives an empty vector, which the size check in UseSkin turns into a
// test failure.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

template <typename R>
void Append(std::vector<uint8_t>& table, const R& record) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&record);
    table.insert(table.end(), p, p + sizeof(R));
}

// Unused places hold kNone rather than 0, since 0 could be read as an index. The caller must not
// pass more values than the record has room for.
RssValueList List(uint32_t id, std::initializer_list<uint32_t> values) {
    RssValueList list{};
    list.id = id;
    for (uint32_t& v : list.values) v = kNone;
    int i = 0;
    for (uint32_t v : values) list.values[i++] = v;
    return list;
}

}  // namespace

void RichTest::SetUp() {
    FormsTest::SetUp();
    // A fatal assertion only leaves the function it stands in, so each step has to ask whether the
    // one before it failed.
    if (HasFatalFailure()) return;
    UseSkin(10);
    if (HasFatalFailure()) return;
    Show(SKIN_FORM_Controls, 301);
    const RssTextStyle* fixed = ResourceManager::GetInstance().TextStyleRecordAt(SKIN_TS_Fixed);
    ASSERT_NE(fixed, nullptr);
    lineSpacing_ = static_cast<uint8_t>(fixed->lineSpacing);
}

void RichTest::TearDown() {
    // The fixture owns these controls; they go, newest first, before the base class takes down the
    // form they were made on.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) delete *it;
    made_.clear();
    FormsTest::TearDown();
}

void RichTest::UseSkin(int16_t offset, bool withRecord28) {
    const std::vector<uint8_t> rss = ReadAll(SkinFile(1, "UI.rss"));
    ASSERT_GE(rss.size(), sizeof(RssHeader));
    RssHeader header;
    std::memcpy(&header, rss.data(), sizeof(header));
    std::vector<uint8_t> tables[RSS_TABLE_COUNT];
    uint32_t counts[RSS_TABLE_COUNT];
    for (int t = 0; t < RSS_TABLE_COUNT; ++t) {
        const RssTableEntry& e = header.tables[t];
        ASSERT_LE(e.offset + e.count * kRecordSize[t], rss.size());
        tables[t].assign(rss.begin() + e.offset, rss.begin() + e.offset + e.count * kRecordSize[t]);
        counts[t] = e.count;
    }
    // Parameter records up to 28, record 28 the test's own (or none).
    if (counts[RSS_TABLE_PARAMS] > 28) {
        counts[RSS_TABLE_PARAMS] = 28;
        tables[RSS_TABLE_PARAMS].resize(28 * sizeof(RssParam));
    }
    // Fills the gap with empty records so that index 28 exists: from 20 records it adds 20 to 28,
    // making 29. Without record 28 the count stays at 28 or less, so that index is out of range.
    for (uint32_t i = counts[RSS_TABLE_PARAMS]; withRecord28 && i <= 28; ++i) {
        RssParam p{};
        p.id = i;
        if (i == 28) std::memcpy(p.data + 6, &offset, 2);
        Append(tables[RSS_TABLE_PARAMS], p);
        ++counts[RSS_TABLE_PARAMS];
    }
    // The bubble's middle part: a 160-pixel picture, so that bubbles hold text.
    ASSERT_GE(counts[RSS_TABLE_THREE_PARTS], 1u);
    RssThreePart bubble;
    std::memcpy(&bubble, tables[RSS_TABLE_THREE_PARTS].data(), sizeof(bubble));
    bubble.middle = SKIN_IMG_ButtonNormal;
    std::memcpy(tables[RSS_TABLE_THREE_PARTS].data(), &bubble, sizeof(bubble));

    // An appended record's index is the old count: with 5 alignments the new ones are 5 and 6.
    alignBubble_ = static_cast<int32_t>(counts[RSS_TABLE_ALIGNS]);
    Append(tables[RSS_TABLE_ALIGNS], RssAlign{static_cast<uint32_t>(alignBubble_), 1, 1, 4, 4, 6, 6});
    alignBottomLeft_ = alignBubble_ + 1;
    Append(tables[RSS_TABLE_ALIGNS], RssAlign{static_cast<uint32_t>(alignBottomLeft_), 2, 0, 0, 0, 0, 0});
    counts[RSS_TABLE_ALIGNS] += 2;

    listStateBackgrounds_ = static_cast<int32_t>(counts[RSS_TABLE_VALUE_LISTS]);
    Append(tables[RSS_TABLE_VALUE_LISTS],
           List(listStateBackgrounds_, {SKIN_IMG_PanelFill, SKIN_IMG_ButtonPressed, SKIN_IMG_ButtonNormal,
                                        SKIN_IMG_AccentFill, SKIN_IMG_ButtonDisabled, SKIN_IMG_PanelFill,
                                        SKIN_IMG_ButtonPressed}));
    listStatePictures_ = listStateBackgrounds_ + 1;
    Append(tables[RSS_TABLE_VALUE_LISTS],
           List(listStatePictures_, {kNone, kNone, kNone, kNone, kNone, SKIN_IMG_ArrowUp, SKIN_IMG_ArrowDown}));
    listPanel_ = listStateBackgrounds_ + 2;
    Append(tables[RSS_TABLE_VALUE_LISTS], List(listPanel_, {SKIN_IMG_PanelFill}));
    counts[RSS_TABLE_VALUE_LISTS] += 3;

    // Room for the header comes first, because the table offsets are known only once the tables
    // are laid out behind it.
    std::vector<uint8_t> out(sizeof(RssHeader));
    RssHeader h{};
    for (int t = 0; t < RSS_TABLE_COUNT; ++t) {
        h.tables[t] = RssTableEntry{static_cast<uint32_t>(out.size()), counts[t]};
        out.insert(out.end(), tables[t].begin(), tables[t].end());
    }
    std::memcpy(out.data(), &h, sizeof(h));
    const std::string path = Path("UI.rss");
    {
        // The inner scope closes the file, so all bytes are written before ChangeSkin opens it.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    }
    const std::string fss = SkinFile(1, "UI.fss"), pss = SkinFile(1, "UI.pss");
    ASSERT_EQ(SkinManager::GetInstance().ChangeSkin(path.c_str(), fss.c_str(), pss.c_str()), 0);
}

UIComponent* RichTest::Make(uint32_t type, const Block& block) {
    Form* f = form(SKIN_FORM_Controls);
    if (!f) return nullptr;
    // Ids count up with made_, so they stay distinct while nothing is removed from it during a
    // test.
    const uint32_t id = 0xFC000100u + static_cast<uint32_t>(made_.size());
    UIComponent* c = ControlFactory::Create(type, id, 100 + static_cast<uint32_t>(made_.size()), f, 2, 0, 255);
    if (!c) return nullptr;
    made_.push_back(c);
    c->Load(block.bytes.data(), static_cast<uint32_t>(block.bytes.size()));
    c->Invalidate(1);
    return c;
}

// The right and bottom bounds are excluded, and an empty area gives false.
bool RichTest::HasColor(int x0, int x1, int y0, int y1, uint32_t rgb, int tolerance) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (Near(Pixel(x, y), rgb, tolerance)) return true;
    return false;
}

}  // namespace richtest
