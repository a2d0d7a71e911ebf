/*
 * Tests the sizing rules of BufferT and the operations of IBuffer, using an allocator that counts
 * Malloc, Realloc and Free calls and can be told to return null. The template arguments G and S
 * give the rounding unit for capacity and how much spare capacity a shrink may keep. Other tests
 * cover range-checked fills, GetDataAt bounds, failed allocations that keep the old block, and
 * copies of shared byte and file buffers. Counting() hands every test the same allocator, so tests
 * compare call counts before and after a call and switch fail off again.
 */
#include "RIZozivirod/Utilities/Storage/Buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace QV {
namespace {

// An allocator that counts its calls and can be told to fail.
struct CountingAllocator : IAllocator {
    void* Malloc(uint32_t bytes) override {
        ++mallocs;
        return fail ? nullptr : std::malloc(bytes);
    }
    void* Calloc(uint32_t count, uint32_t size) override { return std::calloc(count, size); }
    void* Realloc(void* block, uint32_t bytes) override {
        ++reallocs;
        return fail ? nullptr : std::realloc(block, bytes);
    }
    void Free(void* block) override {
        ++frees;
        std::free(block);
    }
    int mallocs = 0;
    int reallocs = 0;
    int frees = 0;
    bool fail = false;
};

CountingAllocator& Counting() {
    // The allocator is heap-allocated and never deleted, so it stays usable by buffers destroyed
    // late in the process.
    static CountingAllocator* const allocator = new CountingAllocator();
    return *allocator;
}

template <uint32_t G, uint32_t S>
using TestBuffer = BufferT<G, S, 8, char*, Counting>;

std::vector<uint8_t> BufferBytes(const IBuffer& buffer) {
    const auto* data = static_cast<const uint8_t*>(buffer.GetData());
    // Copies exactly GetSize bytes from GetData; capacity beyond the size is not included.
    return std::vector<uint8_t>(data, data + buffer.GetSize());
}

TEST(Buffer, GrowthAndShrinkFollowGranularityAndSlack) {
    struct Step {
        uint32_t size;
        uint32_t capacity;
    };
    auto run = [](IBuffer& buffer, std::initializer_list<Step> steps) {
        for (const Step& step : steps) {
            EXPECT_EQ(buffer.SetSize(step.size), step.size);
            EXPECT_EQ(buffer.GetCapacity(), step.capacity) << "size " << step.size;
        }
    };
    TestBuffer<4, 0> words;
    // With G=4 and S=0, a size rounds up to a multiple of 4: 6 still rounds to 8, so the block is
    // kept, while 4 shrinks to 4 and 9 grows to 12. A size of 0 frees the block.
    run(words, {{8, 8}, {6, 8}, {4, 4}, {9, 12}, {0, 0}});
    EXPECT_EQ(words.GetData(), nullptr);

    TestBuffer<1, 128> text;
    // With S=128, a shrink from 300 to 200 leaves 100 spare, within the slack, so it is kept.
    // Shrinking to 100 leaves 200 spare, so capacity drops to 100. Size 0 keeps those 100 bytes,
    // so the data stays non-null.
    run(text, {{300, 300}, {200, 300}, {100, 100}, {0, 100}});
    EXPECT_NE(text.GetData(), nullptr);

    TestBuffer<1024, 1024> ring;
    // With G=1024, size 4 rounds up to 1024, and 1025 rounds up to 2048.
    run(ring, {{4, 1024}, {512, 1024}, {1024, 1024}, {1025, 2048}});
}

TEST(Buffer, ConstructorGivesBackCapacityBeyondTheSlack) {
    // Asking for capacity 200 with size 10 leaves 190 spare, beyond the 128 slack, so capacity
    // drops to 10. With the third argument true, the ten bytes read as zero.
    TestBuffer<1, 128> buffer(10, 200, true);
    EXPECT_EQ(buffer.GetCapacity(), 10u);
    EXPECT_EQ(BufferBytes(buffer), std::vector<uint8_t>(10, 0));
    // Here 90 spare bytes fit in the slack, so the full 100 is kept.
    TestBuffer<1, 128> roomy(10, 100, false);
    EXPECT_EQ(roomy.GetCapacity(), 100u);
}

TEST(Buffer, AllocateKeepsTheBlockOnlyForTheSameRoundedCapacity) {
    TestBuffer<4, 0> buffer;
    buffer.Allocate(8);
    buffer.Fill(7, 0, -1);
    const int mallocs = Counting().mallocs;
    // Capacity 7 rounds to 8, the current capacity, so no Malloc happens and the filled bytes
    // survive. Capacity 12 needs a new block and one Malloc.
    EXPECT_EQ(buffer.Allocate(7), 7u);
    EXPECT_EQ(Counting().mallocs, mallocs);
    EXPECT_EQ(BufferBytes(buffer), std::vector<uint8_t>(7, 7));
    buffer.Allocate(12);
    EXPECT_EQ(Counting().mallocs, mallocs + 1);
    EXPECT_EQ(buffer.GetCapacity(), 12u);
    EXPECT_EQ(buffer.Allocate(0), 0u);
    EXPECT_EQ(buffer.GetCapacity(), 0u);
}

TEST(Buffer, FillRangesAreCheckedWithoutWrapping) {
    TestBuffer<1, 0> buffer(6, 0, true);
    const struct {
        uint32_t offset;
        int32_t count;
        int32_t result;
    } cases[] = {
        {6, 0, S_OK},
        {6, -1, S_OK},
        {7, -1, E_INVALIDARG},
        {0, 7, E_INVALIDARG},
        {2, 4, S_OK},
        {0xFFFFFFFFu, 2, E_INVALIDARG},
        {0xFFFFFFF0u, 0x7FFFFFFF, E_INVALIDARG},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(buffer.Fill(1, c.offset, c.count), c.result) << c.offset << " " << c.count;
    }
    const struct {
        uint32_t offset;
        int32_t count;
        int32_t result;
    } wordCases[] = {
        {6, 0, S_OK},
        {6, -1, S_OK},
        {7, -1, E_INVALIDARG},
        {0, 3, S_OK},
        {0, 4, E_INVALIDARG},
        {5, 1, E_INVALIDARG},
        {0xFFFFFFFEu, 1, E_INVALIDARG},
        {2, 0x7FFFFFFF, E_INVALIDARG},
    };
    for (const auto& c : wordCases) {
        EXPECT_EQ(buffer.FillWords(1, c.offset, c.count), c.result) << c.offset << " " << c.count;
    }
}

TEST(Buffer, FillWordsWritesWholeUnitsOnly) {
    TestBuffer<1, 0> buffer(5, 0, true);
    // With count -1, only two whole units fit in 5 bytes, so the last byte keeps its zero.
    EXPECT_EQ(buffer.FillWords(0xABCD, 0, -1), S_OK);
    EXPECT_EQ(BufferBytes(buffer), (std::vector<uint8_t>{0xCD, 0xAB, 0xCD, 0xAB, 0}));
    EXPECT_EQ(buffer.FillWords(0x1111, 1, 2), S_OK);  // odd offsets are allowed
    EXPECT_EQ(BufferBytes(buffer), (std::vector<uint8_t>{0xCD, 0x11, 0x11, 0x11, 0x11}));
}

TEST(Buffer, GetDataAtOnlyInsideTheSize) {
    TestBuffer<1, 0> empty;
    EXPECT_EQ(empty.GetDataAt(0), nullptr);
    TestBuffer<1, 0> buffer(4, 0, true);
    // GetDataAt answers only for offsets below the size; an empty buffer returns null at offset 0.
    EXPECT_EQ(buffer.GetDataAt(3), static_cast<char*>(buffer.GetData()) + 3);
    EXPECT_EQ(buffer.GetDataAt(4), nullptr);
    EXPECT_EQ(buffer.GetDataAt(0xFFFFFFFFu), nullptr);
}

TEST(Buffer, FailedAllocationKeepsTheOldBlock) {
    TestBuffer<1, 0> buffer(4, 0, false);
    buffer.Fill(9, 0, -1);
    Counting().fail = true;
    // With the allocator failing, both calls throw std::bad_alloc and leave the size and bytes as
    // they were.
    EXPECT_THROW(buffer.SetSize(4096), std::bad_alloc);
    EXPECT_THROW(buffer.Allocate(4096), std::bad_alloc);
    Counting().fail = false;
    EXPECT_EQ(buffer.GetSize(), 4u);
    EXPECT_EQ(BufferBytes(buffer), std::vector<uint8_t>(4, 9));
}

TEST(SharedBuffer, ResizedCopiesAndCopies) {
    RCPtr<LIBuffer> buffer = LByteBuffer::Create(6, 0, false);
    for (int i = 0; i < 6; ++i) {
        static_cast<uint8_t*>(buffer->GetData())[i] = static_cast<uint8_t>(i + 1);
    }
    const struct {
        uint32_t size;
        uint32_t offset;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {4, 2, {3, 4, 5, 6}},
        {8, 2, {3, 4, 5, 6, 0, 0, 0, 0}},
        {3, 6, {0, 0, 0}},
        {2, 0xFFFFFFFFu, {0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BufferBytes(*buffer->CreateResizedCopy(c.size, c.offset)), c.bytes);
    }
    RCPtr<LIBuffer> copy(buffer->CreateCopy());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Get(), buffer.Get());
    EXPECT_EQ(BufferBytes(*copy), BufferBytes(*buffer));
    // The copy is a separate object, holds the same bytes and starts with one reference.
    EXPECT_EQ(copy->GetRefCount(), 1);

    RCPtr<LIBuffer> file = LFileBuffer::Create(10, 0, true);
    RCPtr<LIBuffer> fileCopy(file->CreateCopy());
    // A copy of a 10-byte file buffer reports a capacity of 512.
    EXPECT_EQ(fileCopy->GetCapacity(), 512u);
}

}  // namespace
}  // namespace QV
