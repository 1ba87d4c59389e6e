// The interface's string: guard, copies, overlap, comparison and the editing
// operations the keyboards use.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "Cell/UIAllocator.h"
#include "Cell/UIFW.h"
#include "Cell/UIKeyedString.h"
#include "Cell/UIString.h"

namespace {

class UIStringTest : public ::testing::Test {
protected:
    // Strings take their memory from the interface allocator, so it has to exist before a test
    // makes one.
    void SetUp() override { UIFW_Init(); }
};

// Finds the guard word inside a live string's storage and spoils it.
void BreakGuard(void* storage, size_t size) {
    const uint32_t guard = 0xdeadc0de;
    unsigned char* bytes = static_cast<unsigned char*>(storage);
    // The guard's offset is not assumed, so each byte position is tried. The bound keeps the
    // four-byte compare inside the storage.
    for (size_t i = 0; i + sizeof guard <= size; ++i) {
        if (memcmp(bytes + i, &guard, sizeof guard) == 0) {
            memset(bytes + i, 0, sizeof guard);
            return;
        }
    }
    // Without a guard to spoil, the death tests would prove nothing, so this is reported as a
    // failure of its own.
    FAIL() << "no guard found";
}

TEST_F(UIStringTest, TextLivesOnTheInterfaceAllocator) {
    size_t before = VKL_Allocator_BytesInUse("MODULE_ID_UI");
    {
        // The inner block ends the string's life before the second reading, so its memory must be
        // back by then.
        UIString s("a text long enough to leave the small buffer");
        EXPECT_GT(VKL_Allocator_BytesInUse("MODULE_ID_UI"), before);
    }
    EXPECT_EQ(VKL_Allocator_BytesInUse("MODULE_ID_UI"), before);
}

TEST_F(UIStringTest, AssignmentCopiesUpToFirstZeroByte) {
    UIString withZero;
    // The explicit length keeps the zero byte inside the text, which is how the string comes to be
    // 5 long.
    withZero.assign("ab\0cd", 5);
    EXPECT_EQ(withZero.length(), 5u);
    UIString copy(withZero);   // the copy constructor takes the whole text
    EXPECT_EQ(copy.length(), 5u);
    UIString assigned("xyz");
    // Assignment reads its source as a C string and stops after "ab", while the copy constructor
    // above keeps all 5 bytes. Text with zero bytes in it does not survive this operator.
    assigned = withZero;
    EXPECT_EQ(assigned.length(), 2u);
    EXPECT_TRUE(assigned == "ab");
}

TEST_F(UIStringTest, SelfAssignmentAndAssignFromInside) {
    UIString s("hello world, long enough for the heap");
    const UIString& same = s;
    s = same;
    EXPECT_TRUE(s == "hello world, long enough for the heap");
    // The source lies inside the buffer being overwritten. Offset 6 with 5 bytes is "world", and
    // it must come through the move to the front unharmed.
    s.assign(s.c_str() + 6, 5);
    EXPECT_TRUE(s == "world");
    s.assign(s.c_str());
    EXPECT_TRUE(s == "world");
}

TEST_F(UIStringTest, EqualBytesWithDifferentCapacityCompareEqual) {
    UIString small("abc");
    UIString grown("a much longer text that makes the buffer grow");
    // The buffer had to grow for the longer text, so the two strings differ in their history and
    // agree only in their bytes.
    grown.assign("abc");
    EXPECT_TRUE(small == grown);
    EXPECT_FALSE(small != grown);
    EXPECT_TRUE("abc" == grown);
    EXPECT_TRUE("abd" != grown);
    UIString withZero;
    withZero.assign("abc\0", 4);
    EXPECT_FALSE(small == withZero);   // lengths differ
}

TEST_F(UIStringTest, SubstrStopsAtTheEnd) {
    UIString s("导航AB");   // two 2-byte characters in GBK, four here in UTF-8
    // Positions count bytes. The asked length of 100 is cut to the two bytes that are left.
    UIString tail = s.substr(s.length() - 2, 100);
    EXPECT_TRUE(tail == "AB");
    UIPlainText part;
    // In UTF-8 the first character takes three bytes, so a smaller count would cut it in half.
    EXPECT_EQ(s.substr(0, 3, part), "导");
    EXPECT_TRUE(s.substr(s.length(), 4).empty());
    // A start beyond the end gives an empty string, where std::string would throw.
    EXPECT_TRUE(s.substr(s.length() + 10, 4).empty());
}

TEST_F(UIStringTest, JoinFindInsertEraseAppend) {
    UIString a("Bei");
    UIString b = a + "jing";
    EXPECT_TRUE(b == "Beijing");
    EXPECT_TRUE(a == "Bei");   // operands unchanged
    EXPECT_TRUE(("to " + b) == "to Beijing");
    EXPECT_TRUE((a + UIString("hai")) == "Beihai");
    EXPECT_EQ(b.find("jing"), 3u);
    EXPECT_EQ(b.find("x"), UIString::npos);
    // The search starts at offset 3, so the "i" at 2 is skipped and the one at 4 is found.
    EXPECT_EQ(b.find("i", 3), 4u);
    b.insert(3, "-");
    EXPECT_TRUE(b == "Bei-jing");
    // A position past the end is pulled back to the end, so the text is appended.
    b.insert(100, "!");
    EXPECT_TRUE(b == "Bei-jing!");
    b.erase(3, 1);
    EXPECT_TRUE(b == "Beijing!");
    // Without a count, everything from offset 7 on is removed, here just the "!".
    b.erase(7);
    EXPECT_TRUE(b == "Beijing");
    // Erasing from beyond the end changes nothing and does not throw.
    b.erase(50, 2);
    EXPECT_TRUE(b == "Beijing");
    b.append(' ').append("Shi");
    EXPECT_TRUE(b == "Beijing Shi");
    // A null pointer is taken as empty text.
    UIString none(static_cast<const char*>(nullptr));
    EXPECT_TRUE(none.empty());
}

TEST_F(UIStringTest, BrokenGuardIsFatalOnDestruction) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The statement runs in a child process, so the abort does not end the test run. Raw storage
    // lets BreakGuard search the whole object, and the explicit destructor call is the only one
    // made on it.
    EXPECT_DEATH(
        {
            alignas(UIString) unsigned char storage[sizeof(UIString)];
            UIString* s = new (storage) UIString("text");
            BreakGuard(storage, sizeof storage);
            s->~UIString();
        },
        "UIString guard broken");
}

TEST_F(UIStringTest, BrokenGuardIsFatalOnAssignment) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // Only the source is spoiled and its destructor is never called, so the message can come only
    // from the guard check made when it is read for the assignment.
    EXPECT_DEATH(
        {
            alignas(UIString) unsigned char storage[sizeof(UIString)];
            UIString* source = new (storage) UIString("text");
            BreakGuard(storage, sizeof storage);
            UIString target("x");
            target = *source;
        },
        "UIString guard broken");
}

TEST_F(UIStringTest, KeyedTextStartsEmptyAndChecksItsGuard) {
    std::vector<UIKeyedString, UIAllocator<UIKeyedString>> list(2);
    EXPECT_EQ(list[0].key, 0u);
    EXPECT_TRUE(list[0].text.empty());
    list[1].key = 7;
    list[1].text = "Beijing";
    // The new element is copied from inside the same vector, which may have to move its storage to
    // make room. A copy without a valid guard would abort when it is destroyed.
    list.push_back(list[1]);   // copies carry their own guard
    EXPECT_EQ(list[2].key, 7u);
    EXPECT_TRUE(list[2].text == "Beijing");
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // A broken guard in a keyed entry is caught by its destructor with the same message as for a
    // plain string.
    EXPECT_DEATH(
        {
            alignas(UIKeyedString) unsigned char storage[sizeof(UIKeyedString)];
            UIKeyedString* entry = new (storage) UIKeyedString();
            BreakGuard(storage, sizeof storage);
            entry->~UIKeyedString();
        },
        "UIString guard broken");
}

}  // namespace
