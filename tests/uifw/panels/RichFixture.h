// The form fixture with the build's skin extended by a few records that the
// rich controls need and the test skin lacks (written to the temporary folder,
// never to the skin sources): parameter records up to 28 (28 its own), a bubble whose middle
// part is 160 pixels wide, two alignments and three value lists. Controls are
// made through the control factory on the shown "Controls" form, in the free
// band below its own controls (y 320 to 480).
#pragma once

#include <vector>

#include "tests/support/FormsFixture.h"
#include "Form/Components/ControlFactory.h"
#include "Form/Components/UIComponent.h"
#include "Form/ResourceManager.h"

namespace richtest {

using namespace formtest;

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kMagenta = 0xC000C0;   // the route colour

// An attribute block under construction.
struct Block {
    explicit Block(size_t size) : bytes(size, 0) {}
    template <typename T>
    Block& Set(uint32_t at, T value) {
        WriteField(bytes.data(), at, value);
        return *this;
    }
    Block& Text(uint32_t at, const char* text) {
        bytes.resize(at);
        for (const char* p = text; *p; ++p) bytes.push_back(static_cast<uint8_t>(*p));
        bytes.push_back(0);
        return *this;
    }
    std::vector<uint8_t> bytes;
};

class RichTest : public FormsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the extended skin; record 28 carries `offset` as its last 16-bit value.
    void UseSkin(int16_t offset, bool withRecord28 = true);
    // A control of `type` on the Controls form, loaded from `block`.
    UIComponent* Make(uint32_t type, const Block& block);
    void Flush() { fm().Flush(); }
    static bool HasColor(int x0, int x1, int y0, int y1, uint32_t rgb, int tolerance = 12);

    // Indexes of the added records.
    int32_t alignBubble_ = -1;       // centred, margins 4 left and right, 6 top and bottom
    int32_t alignBottomLeft_ = -1;
    int32_t listStateBackgrounds_ = -1;
    int32_t listStatePictures_ = -1;
    int32_t listPanel_ = -1;         // PanelFill first
    uint16_t lineSpacing_ = 0;       // of the Fixed style

    std::vector<UIComponent*> made_;
};

}  // namespace richtest
