// The recent search inputs that the search entry screens offer again, kept whole in the
// engine database (540 bytes). Every list is newest first.
#pragma once

#include <cstddef>
#include <cstdint>

// The search inputs sit in fixed arrays with one-byte counts and no pointers, so the block can be
// written and read back as raw bytes.
struct SearchStateBlock {
    enum {
        AREA_CAPACITY = 16,
        CATEGORY_CAPACITY = 5,
        KEYWORD_CAPACITY = 5,
        KEYWORD_SIZE = 50,
        TEXT2_CAPACITY = 5,
        TEXT2_SIZE = 30,
        CODE_CAPACITY = 5,
        CODE_SIZE = 10,
    };
    uint32_t areaCode;
    uint16_t categoryCode;
    uint16_t dealerCode;
    uint8_t areaCount;
    uint8_t categoryCount;
    uint8_t keywordCount;
    uint8_t text2Count;
    uint8_t codeCount;
    // Names bytes 13 to 15, so that the 4-byte areas start on the boundary at 16 without hidden
    // padding.
    uint8_t reserved13[3];
    uint32_t areas[AREA_CAPACITY];
    uint16_t categories[CATEGORY_CAPACITY];
    char keywords[KEYWORD_CAPACITY][KEYWORD_SIZE];
    char texts2[TEXT2_CAPACITY][TEXT2_SIZE];
    char codes[CODE_CAPACITY][CODE_SIZE];
};
// The last list starts at 490 and takes 5 * 10 bytes, ending at 540, a multiple of 4. A changed
// capacity or text size moves that sum and stops the build.
static_assert(sizeof(SearchStateBlock) == 540, "search state block is 540 bytes");
static_assert(offsetof(SearchStateBlock, categoryCode) == 4 && offsetof(SearchStateBlock, dealerCode) == 6 &&
                  offsetof(SearchStateBlock, areaCount) == 8 && offsetof(SearchStateBlock, codeCount) == 12 &&
                  offsetof(SearchStateBlock, areas) == 16 && offsetof(SearchStateBlock, categories) == 80 &&
                  offsetof(SearchStateBlock, keywords) == 90 && offsetof(SearchStateBlock, texts2) == 340 &&
                  offsetof(SearchStateBlock, codes) == 490,
              "search state block layout");
