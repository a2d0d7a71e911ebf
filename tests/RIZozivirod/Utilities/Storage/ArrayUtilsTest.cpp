/*
 * Tests QV::ArrayUtils::Sort and SortIndecies on plain, pair, fixed and reference-counted pointer
 * arrays. Bad ranges throw QV::Exception<std::out_of_range>, whose text names the function and the
 * header. OutOfRangeText turns such a throw into its text, so each table row can check whether it
 * threw and what the arrays hold afterwards. Other rows check that equal keys keep their order and
 * that sorting pointers leaves reference counts unchanged.
 */
#include "RIZozivirod/Utilities/Storage/ArrayUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "RIZozivirod/Utilities/Storage/Array.h"
#include "RIZozivirod/Utilities/Storage/ArrayBuffer.h"
#include "RIZozivirod/Utilities/Storage/ArrayContents.h"
#include "RIZozivirod/Utilities/Storage/CountedItem.h"
#include "RIZozivirod/Utilities/Storage/Pair.h"
#include "RIZozivirod/Utilities/Storage/RCPtrArray.h"

namespace {

using QVTest::Item;
using Indices = QV::ArrayBuffer<unsigned int, 1, 0, 1, 8>;

// This is the largest uint32_t, used as a start or a count to show that start plus count is not
// allowed to wrap.
constexpr uint32_t kFar = 0xFFFFFFFFu;

using ::TestSupport::Contents;

QV::Array<int> MakeArray(std::initializer_list<int> values) {
    QV::Array<int> array;
    for (int value : values) {
        array.Add(value);
    }
    return array;
}

// Runs f and returns the text of the "Out of Range" it throws, or "" when it throws nothing.
template <class F>
std::string OutOfRangeText(F f) {
    // Only QV::Exception<std::out_of_range> is caught; any other exception propagates and fails
    // the test.
    try {
        f();
    } catch (const QV::Exception<std::out_of_range>& e) {
        return e.what();
    }
    return "";
}

TEST(ArrayUtilsTest, SortChecksRangesOfTwoOrMore) {
    const std::string refused =
        "Out of Range : QV::ArrayUtils::Sort : RIZozivirod/Utilities/Storage/ArrayUtils.h : Line ";
    struct Case {
        uint32_t first;
        uint32_t count;
        bool throws;
        std::vector<int> after;
    };
    // Ranges of fewer than two elements are accepted even far outside the array (100,1 and kFar,0)
    // and change nothing. Longer ranges must fit: start 1 with count 3 reaches index 3 of a
    // three-element array, throws and leaves 5,4,3 unsorted. Start 1 with count 2 sorts only 4,3
    // into 3,4.
    const Case cases[] = {
        {100, 1, false, {5, 4, 3}}, {kFar, 0, false, {5, 4, 3}}, {0, 3, false, {3, 4, 5}},
        {1, 2, false, {5, 3, 4}},   {1, 3, true, {5, 4, 3}},     {3, 2, true, {5, 4, 3}},
        {kFar, 2, true, {5, 4, 3}}, {2, kFar, true, {5, 4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ", " << c.count);
        QV::Array<int> array = MakeArray({5, 4, 3});
        const std::string text =
            OutOfRangeText([&] { QV::ArrayUtils::Sort(array, c.first, c.count, std::less<int>()); });
        // Only the prefix is checked, because a line number follows it.
        EXPECT_EQ(c.throws, text.starts_with(refused)) << text;
        EXPECT_EQ(c.throws, !text.empty());
        EXPECT_EQ(c.after, Contents<int>(array));
    }
}

TEST(ArrayUtilsTest, SortKeepsTheOrderOfEqualElements) {
    QV::Array<QV::Pair<int, char>> array;
    for (auto [key, tag] : {std::pair{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {0, 'e'}, {2, 'f'}}) {
        array.Add({key, tag});
    }
    QV::ArrayUtils::Sort(array, 0, array.GetCount(),
                         [](const auto& left, const auto& right) { return left.first < right.first; });
    std::string tags;
    for (const auto& entry : Contents<QV::Pair<int, char>>(array)) {
        tags += entry.second;
    }
    // The sort is stable: key 0 gives e, key 1 gives b,d and key 2 gives a,c,f, each group in its
    // original order.
    EXPECT_EQ("ebdacf", tags);
}

TEST(ArrayUtilsTest, SortIndeciesChecksEveryRange) {
    const std::string refused =
        "Out of Range : QV::ArrayUtils::SortIndecies : RIZozivirod/Utilities/Storage/ArrayUtils.h : Line ";
    struct Case {
        std::vector<int> source;
        uint32_t first;
        uint32_t count;
        bool throws;
        std::vector<unsigned int> indices;
    };
    // The index array starts as {9,9}. On success it is replaced by the indices
    // first..first+count-1 ordered by source value; on a throw it stays {9,9}. For example, source
    // 50,10,40,20,30 with range 2..4 has values 40,20,30, which gives 3,4,2. An empty range
    // starting at the size (1,0) is accepted, but start 2 on one element throws.
    const Case cases[] = {
        {{7}, 2, 0, true, {9, 9}},
        {{7}, 1, 0, false, {}},
        {{7}, 0, 1, false, {0}},
        {{50, 10, 40, 20, 30}, 2, 3, false, {3, 4, 2}},
        {{50, 10, 40, 20, 30}, 0, 5, false, {1, 3, 4, 2, 0}},
        {{50, 10, 40, 20, 30}, 3, 3, true, {9, 9}},
        {{50, 10, 40, 20, 30}, kFar, 2, true, {9, 9}},
        {{50, 10, 40, 20, 30}, 1, kFar, true, {9, 9}},
        // Ties go to the smaller index.
        {{7, 3, 7, 3, 7}, 0, 5, false, {1, 3, 0, 2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ", " << c.count);
        QV::Array<int> source;
        for (int value : c.source) {
            source.Add(value);
        }
        Indices indices;
        indices.Add(9);
        indices.Add(9);
        const std::string text = OutOfRangeText([&] {
            QV::ArrayUtils::SortIndecies(
                indices, source, c.first, c.count,
                [&source](unsigned a, unsigned b) { return source.GetAt(a) < source.GetAt(b); });
        });
        EXPECT_EQ(c.throws, text.starts_with(refused)) << text;
        EXPECT_EQ(c.throws, !text.empty());
        EXPECT_EQ(c.indices, Contents<unsigned int>(indices));
        // Only the index array changes; the source keeps its order in every case.
        EXPECT_EQ(c.source, Contents<int>(source));
    }
}

TEST(ArrayUtilsTest, SortIndeciesRefusesAnIndexArrayTooSmall) {
    QV::Array<int> source = MakeArray({3, 2, 1});
    QV::SimpleFixedArray<unsigned int, 2> indices;
    // The two-slot fixed array cannot hold three indices, so the call throws.
    EXPECT_FALSE(OutOfRangeText([&] {
                     QV::ArrayUtils::SortIndecies(indices, source, 0, 3,
                                                  [](unsigned, unsigned) { return false; });
                 }).empty());
    // The index array started empty but ends with two entries, its full capacity, after the throw.
    EXPECT_EQ(2u, indices.GetCount());
}

TEST(ArrayUtilsTest, SortingPointerArraysKeepsCountsAndReferences) {
    QV::RCPtrArray<Item, 1, 0> array;
    for (int value : {4, 1, 3, 2, 5}) {
        array.Add(Item::Create(value));
    }
    // The explicit template argument sorts by the RCPtr<Item> element type, giving ascending
    // values 1..5.
    QV::ArrayUtils::Sort<QV::RCPtr<Item>>(
        array, 0, 5, [](const auto& a, const auto& b) { return a->Value() < b->Value(); });
    QV::IArray<QV::ConstRCPtr<Item>>& asConst = array;
    // This view of the same array as ConstRCPtr sorts positions 2..4 descending, so 3,4,5 becomes
    // 5,4,3.
    QV::ArrayUtils::Sort(asConst, 2, 3, [](const auto& a, const auto& b) { return a->Value() > b->Value(); });

    ASSERT_EQ(5u, array.GetCount());
    std::vector<int> values;
    for (uint32_t i = 0; i < array.GetCount(); ++i) {
        values.push_back(array.GetAt(i)->Value());
        // A reference count of 1 after both sorts shows that moving the pointers left no extra
        // references behind.
        EXPECT_EQ(1, array.GetAt(i)->GetRefCount());
    }
    EXPECT_EQ((std::vector<int>{1, 2, 5, 4, 3}), values);
    // Item::Live() still equals the five items created, so no item was lost or duplicated while
    // sorting.
    EXPECT_EQ(5, Item::Live());
}

}  // namespace
