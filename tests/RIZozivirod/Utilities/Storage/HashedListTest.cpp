/*
 * Tests HashedList, whose items carry their own key: a key function passed as a template argument
 * reads each item's key, and a bits function picks its bucket. A match still needs the full key to
 * be equal. Add inserts a new key or replaces an existing one, Find returns the stored item or the
 * caller's fallback pointer, and Remove and RemoveAll release what the dropped pairs held.
 */
#include "RIZozivirod/Utilities/Storage/HashedList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "RIZozivirod/ObjectBase/RefCountedObject.h"
#include "RIZozivirod/Utilities/Storage/Utf8Text.h"

namespace QV {
namespace {

using ::TestSupport::Utf8;

// An item that carries its key, like a glyph record stored by value.
struct Record {
    intptr_t key = 0;
    int value = 0;
};

intptr_t RecordKey(const Record& record) {
    return record.key;
}

using AddressList = HashedList<Record, intptr_t, &RecordKey, 8, &GetBits<8, 4, intptr_t>>;

// GetBits<8, 4> keeps bits 4 to 11. So 0x1010 >> 4 is 0x101, which masks to 0x01, and 0x1000 masks
// to 0x00. Negative keys shift in sign bits, so -16 gives 0xFF.
TEST(HashedList, GetBitsKeepsEightBitsFromTheShift) {
    const struct {
        intptr_t key;
        uint32_t byAddress;     // GetBits<8, 4, intptr_t>
        uint32_t byIdentifier;  // GetBits<8, 0, int32_t>
    } rows[] = {
        {0x00, 0x00, 0x00},   {0x0F, 0x00, 0x0F},  {0x10, 0x01, 0x10},
        {0x1010, 0x01, 0x10}, {0xFF0, 0xFF, 0xF0}, {0x1000, 0x00, 0x00},
        {-16, 0xFF, 0xF0},    {-1, 0xFF, 0xFF},    {-4096, 0x00, 0x00},
    };
    for (const auto& row : rows) {
        EXPECT_EQ((GetBits<8, 4, intptr_t>(row.key)), row.byAddress) << row.key;
        EXPECT_EQ((GetBits<8, 0, int32_t>(static_cast<int32_t>(row.key))), row.byIdentifier) << row.key;
    }
}

// Add returns false on replacement, and the pointer Find gave before it now shows the new value.
TEST(HashedList, AddingAPresentKeyReplacesTheValueInTheSamePair) {
    AddressList list;
    EXPECT_TRUE(list.Add({0x40, 1}));
    Record* first = list.Find(0x40, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(list.Add({0x40, 2}));
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.Find(0x40, nullptr), first);
    EXPECT_EQ(first->value, 2);
}

// Keys are removed one at a time, and every key still present must then be found with its own
// index. Unlinking one key from a shared bucket must not lose its neighbours. INTPTR_MIN falls in
// bucket 0 and INTPTR_MAX in 0xFF.
TEST(HashedList, KeysSharingABucketStayApart) {
    // 0x10/0x1010 share bucket 1, 0x00 to 0x0F bucket 0, -16/0xFF0 bucket 0xFF.
    const std::vector<intptr_t> keys = {0x10, 0x1010, 0, 1, 7, 0x0F, -16, 0xFF0, INTPTR_MIN, INTPTR_MAX};
    AddressList list;
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_TRUE(list.Add({keys[i], static_cast<int>(i)}));
    }
    EXPECT_EQ(list.GetCount(), static_cast<int32_t>(keys.size()));
    for (size_t removed = 0; removed < keys.size(); ++removed) {
        for (size_t i = removed; i < keys.size(); ++i) {
            Record* found = list.Find(keys[i], nullptr);
            ASSERT_NE(found, nullptr) << keys[i];
            EXPECT_EQ(found->value, static_cast<int>(i));
        }
        EXPECT_TRUE(list.Remove(keys[removed]));
        EXPECT_EQ(list.Find(keys[removed], nullptr), nullptr);
        EXPECT_EQ(list.GetCount(), static_cast<int32_t>(keys.size() - removed - 1));
    }
}

// 0x1010 falls in the bucket of the stored 0x10, yet it misses, because the full key is compared
// and not just the bucket.
TEST(HashedList, AbsentKeysGiveTheCallersPointerAndRemoveNothing) {
    AddressList list;
    list.Add({0x10, 1});
    Record sentinel;
    EXPECT_EQ(list.Find(0x1010, &sentinel), &sentinel);
    EXPECT_EQ(list.Find(0x20, &sentinel), &sentinel);
    EXPECT_EQ(list.Find(0x20, nullptr), nullptr);
    EXPECT_FALSE(list.Remove(0x1010));
    EXPECT_EQ(list.GetCount(), 1);
}

// This adds 512 keys 0x18 apart, spread over many buckets. After RemoveAll the list must still
// accept items.
TEST(HashedList, RemoveAllEmptiesEveryBucket) {
    AddressList list;
    for (intptr_t key = 0; key < 0x3000; key += 0x18) {
        list.Add({key, 0});
    }
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    for (intptr_t key = 0; key < 0x3000; key += 0x18) {
        ASSERT_EQ(list.Find(key, nullptr), nullptr);
    }
    EXPECT_TRUE(list.Add({0x18, 3}));
    EXPECT_EQ(list.GetCount(), 1);
}

class DestroyCounted : public LRefCountedObject {
public:
    explicit DestroyCounted(int& destroyed) : mDestroyed(destroyed) {}
    ~DestroyCounted() override { ++mDestroyed; }

private:
    int& mDestroyed;
};

struct Held {
    int32_t key = 0;
    RCPtr<DestroyCounted> object;
};

int32_t HeldKey(const Held& held) {
    return held.key;
}

// Each count is one for the local pointer plus one per stored pair. 258 & 0xFF is 2, so c shares a
// bucket with key 2 and must outlive its removal. destroyed stays 0 because the locals keep all
// three alive.
TEST(HashedList, PairsReleaseTheirItemsOnReplaceRemoveAndDestruction) {
    int destroyed = 0;
    RCPtr<DestroyCounted> a(new DestroyCounted(destroyed));
    RCPtr<DestroyCounted> b(new DestroyCounted(destroyed));
    RCPtr<DestroyCounted> c(new DestroyCounted(destroyed));
    {
        HashedList<Held, int32_t, &HeldKey, 8, &GetBits<8, 0, int32_t>> list;
        list.Add({1, a});
        list.Add({2, b});
        list.Add({258, c});
        EXPECT_EQ(a->GetRefCount(), 2);
        list.Add({1, b});  // replaces a
        EXPECT_EQ(a->GetRefCount(), 1);
        EXPECT_EQ(b->GetRefCount(), 3);
        list.Remove(2);
        EXPECT_EQ(b->GetRefCount(), 2);
        EXPECT_EQ(c->GetRefCount(), 2);
    }
    EXPECT_EQ(b->GetRefCount(), 1);
    EXPECT_EQ(c->GetRefCount(), 1);
    EXPECT_EQ(destroyed, 0);
}

// A key compared field by field whose bucket comes from the image behind an area, like the
// bitmap descriptors: areas of one image share a bucket and are still different keys.
class Image : public LRefCountedObject {
public:
    ConstRCPtr<Image> parent;
    // Follows parent links to the topmost image, so all areas cut from one image report the same
    // root.
    const Image* Root() const { return parent ? parent->Root() : this; }
};

struct Area {
    ConstRCPtr<Image> image;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const Area& other) const {
        return image == other.image && width == other.width && height == other.height;
    }
    static uint32_t GetHashBits(const Area& area) {
        // The root's address, shifted by 4 and masked to 8 bits, picks the bucket. Areas with
        // different image pointers but one root collide here, while operator== still tells them
        // apart.
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(area.image->Root()) >> 4) & 0xFF;
    }
};

struct Cached {
    Area area;
    int value = 0;
};

Area CachedArea(const Cached& cached) {
    return cached.area;
}

// Re-adding an equal area replaces 1 with 3. Height 17 makes a new key in the same bucket, which
// gives three pairs.
TEST(HashedList, AreasOfOneImageShareABucketAndStayTwoKeys) {
    RCPtr<Image> image(new Image);
    RCPtr<Image> left(new Image);
    RCPtr<Image> right(new Image);
    left->parent = image;
    right->parent = image;
    const Area a{left, 16, 16};
    const Area b{right, 16, 16};
    ASSERT_EQ(Area::GetHashBits(a), Area::GetHashBits(b));

    HashedList<Cached, Area, &CachedArea, 8, &Area::GetHashBits> list;
    EXPECT_TRUE(list.Add({a, 1}));
    EXPECT_TRUE(list.Add({b, 2}));
    EXPECT_FALSE(list.Add({Area{left, 16, 16}, 3}));
    EXPECT_TRUE(list.Add({Area{left, 16, 17}, 4}));
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Find(a, nullptr)->value, 3);
    EXPECT_EQ(list.Find(b, nullptr)->value, 2);
    EXPECT_TRUE(list.Remove(a));
    EXPECT_EQ(list.Find(b, nullptr)->value, 2);
}

// A pair's text is its key type's name as the platform's type information spells it.
TEST(HashedList, PairTextIsTheKeyTypeName) {
    using IdentifierList = HashedList<Held, int32_t, &HeldKey, 8, &GetBits<8, 0, int32_t>>;
    EXPECT_EQ(Utf8(IdentifierList::Pair::Create(5, Held{})->ToString()), "int");
    EXPECT_EQ(Utf8(AddressList::Pair::Create(5, Record{})->ToString()), "long");
}

}  // namespace
}  // namespace QV
