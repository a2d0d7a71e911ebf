/*
 * Tests ArrayBuffer and its inline form ArrayBufferM. Growing with SetCount zeroes the new
 * elements, capacity grows in fixed steps and is kept when the count shrinks, and rectangles are
 * held by value. ArrayBufferM keeps a small count of elements inline with no heap calls. It moves
 * to heap storage when the count grows, and back inline when the count shrinks. Heap use is
 * measured through the system allocator's counts.
 */
#include "RIZozivirod/Utilities/Storage/ArrayBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "RIZozivirod/Utilities/Storage/Allocator.h"
#include "RIZozivirod/Utilities/Storage/ArrayContents.h"
#include "RIZozivirod/Utilities/Storage/Geometry.h"

namespace {

using QV::E_INVALIDARG;
using QV::S_OK;

using ArrayBufferBytes = QV::ArrayBufferM<signed char, 4, 1, 0, 1, 8>;

using ::TestSupport::Contents;

// Adds allocations and frees together, so any heap call between two readings changes the total.
uint64_t HeapCalls() {
    const auto stats = QV::GetSystemAllocator().GetStats();
    return stats.Allocations() + stats.frees;
}

// All five storage slots are filled with a marker. Shrinking to 2 and growing back to 5 must
// return slots 2 to 4 as zeros, not as the old marker.
TEST(ArrayBufferTest, GrowingBySetCountZeroesTheNewElements) {
    QV::ArrayBuffer<unsigned int, 1, 0, 1, 8> array;
    array.SetStorageCount(5);
    for (uint32_t i = 0; i < 5; ++i) {
        array.GetAt(i) = 0xDEADBEEF;
    }
    EXPECT_EQ(2, array.SetCount(2));
    EXPECT_EQ(5, array.SetCount(5));
    EXPECT_EQ((std::vector<unsigned int>{0xDEADBEEF, 0xDEADBEEF, 0, 0, 0}), Contents<unsigned int>(array));
}

TEST(ArrayBufferTest, ElementSizesSetTheBufferStepAndSpare) {
    QV::ArrayBuffer<unsigned int, 32, 1600, 1, 8> freeList;
    freeList.SetCount(1);
    EXPECT_EQ(128u, freeList.GetCapacity());
    freeList.SetCount(33);
    // Capacity grows in whole steps: one element gives 128, and 33 elements give 256. Shrinking to
    // 0 keeps the 256.
    EXPECT_EQ(256u, freeList.GetCapacity());
    freeList.SetCount(0);
    EXPECT_EQ(256u, freeList.GetCapacity());

    QV::ArrayBuffer<QV::RectT<int32_t>, 1, 0, 1, 8> rects;
    rects.SetCount(3);
    EXPECT_EQ(48u, rects.GetCapacity());
}

TEST(ArrayBufferTest, HoldsRectanglesByValue) {
    QV::ArrayBuffer<QV::RectT<float>, 1, 0, 1, 8> rects;
    EXPECT_EQ(2, rects.SetCount(2));
    EXPECT_EQ(QV::RectT<float>{}, rects.GetAt(1));
    rects.GetAt(1) = {1.5f, 2.5f, 3.0f, 4.0f};
    EXPECT_EQ(1, rects.IndexOf(QV::RectT<float>{1.5f, 2.5f, 3.0f, 4.0f}));
}

TEST(ArrayBufferMTest, MovesBetweenInlineAndHeapStorage) {
    ArrayBufferBytes bytes;
    const uint64_t before = HeapCalls();
    for (signed char value : {1, 2, 3}) {
        bytes.Add(value);
    }
    EXPECT_EQ(before, HeapCalls());
    // While the elements are inline, the IBuffer view reports no data and a size of 0.
    EXPECT_EQ(0u, bytes.GetSize());
    EXPECT_EQ(nullptr, static_cast<const QV::IBuffer&>(bytes).GetData());

    // At five elements the array is on the heap, and the IBuffer view points at the same data as
    // the array.
    EXPECT_EQ(5, bytes.SetCount(5));
    EXPECT_EQ(5u, bytes.GetSize());
    EXPECT_EQ(static_cast<const QV::IBuffer&>(bytes).GetData(), bytes.GetData());
    EXPECT_EQ((std::vector<signed char>{1, 2, 3, 0, 0}), Contents<signed char>(bytes));

    EXPECT_EQ(2, bytes.SetCount(2));
    // Shrinking to 2 moves the elements back inline: the capacity goes to 0 and the IBuffer data
    // no longer matches the elements.
    EXPECT_EQ(0u, bytes.GetCapacity());
    EXPECT_NE(static_cast<const void*>(bytes.GetData()), static_cast<const QV::IBuffer&>(bytes).GetData());
    EXPECT_EQ((std::vector<signed char>{1, 2}), Contents<signed char>(bytes));

    EXPECT_EQ(0, bytes.SetCount(0));
    EXPECT_EQ(0u, bytes.GetCount());
    EXPECT_EQ(0u, bytes.GetCapacity());
}

TEST(ArrayBufferMTest, FillActsOnTheInlineElements) {
    ArrayBufferBytes bytes;
    for (signed char value : {1, 2, 3}) {
        bytes.Add(value);
    }
    // A count of -1 fills from the start index through the end, so indexes 1 and 2 become 0x55.
    EXPECT_EQ(S_OK, bytes.Fill(0x55, 1, -1));
    EXPECT_EQ((std::vector<signed char>{1, 0x55, 0x55}), Contents<signed char>(bytes));
    // Starting at the count itself is accepted and fills nothing. A start past the count, or a
    // range that runs past the end, is refused and changes nothing.
    EXPECT_EQ(S_OK, bytes.Fill(0x66, 3, -1));
    EXPECT_EQ(E_INVALIDARG, bytes.Fill(0x66, 4, -1));
    EXPECT_EQ(E_INVALIDARG, bytes.Fill(0x66, 2, 2));
    EXPECT_EQ(E_INVALIDARG, bytes.Fill(0x66, 0xFFFFFFFFu, 1));
    EXPECT_EQ((std::vector<signed char>{1, 0x55, 0x55}), Contents<signed char>(bytes));
}

// Inline elements wider than a byte are zeroed over their whole size.
TEST(ArrayBufferMTest, GrowingInlineWideElementsZeroesThem) {
    QV::ArrayBufferM<uint32_t, 4, 1, 0, 1, 8> words;
    words.SetCount(4);
    for (uint32_t i = 0; i < 4; ++i) {
        words.GetAt(i) = 0xFFFFFFFF;
    }
    words.SetCount(1);
    EXPECT_EQ(4, words.SetCount(4));
    EXPECT_EQ((std::vector<uint32_t>{0xFFFFFFFF, 0, 0, 0}), Contents<uint32_t>(words));
    // InsertItems returns the new count, 6, and the two slots it opens at index 1 read 0.
    EXPECT_EQ(6, words.InsertItems(1, 2));
    EXPECT_EQ((std::vector<uint32_t>{0xFFFFFFFF, 0, 0, 0, 0, 0}), Contents<uint32_t>(words));
}

}  // namespace
