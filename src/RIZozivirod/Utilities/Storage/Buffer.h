/*
 * Byte storage behind the containers: IBuffer states the operations, BufferT keeps one block from
 * the allocator that GetAllocator returns, and LBufferT makes that block reference counted and
 * copyable. SetSize grows or shrinks through Realloc and keeps the bytes, while Allocate swaps in
 * a fresh block and drops them. Both round the capacity with RoundUp and throw before any field
 * changes. Copies are made zero-filled at the target size and then filled by memcpy, so bytes past
 * the copied range read as zero.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "RIZozivirod/ObjectBase/RefCountedObject.h"
#include "RIZozivirod/Utilities/Storage/Allocator.h"
#include "RIZozivirod/Utilities/Storage/Exception.h"
#include "RIZozivirod/Utilities/Storage/Result.h"

namespace QV {

// A growable block of bytes. Sizes, offsets and capacities are in bytes.
class IBuffer {
public:
    virtual ~IBuffer() = default;
    virtual uint32_t GetSize() const = 0;
    // Resizes without keeping the contents.
    virtual uint32_t Allocate(uint32_t bytes) = 0;
    // Resizes keeping the contents up to the smaller size.
    virtual uint32_t SetSize(uint32_t bytes) = 0;
    // A negative count means up to the end of the used size.
    virtual int32_t Fill(char value, uint32_t offset, int32_t count) = 0;
    virtual int32_t FillWords(uint16_t value, uint32_t offset, int32_t count) = 0;
    virtual uint32_t GetCapacity() const = 0;
    virtual void* GetData() const = 0;

    // The byte at offset, or null when offset is not below the size.
    char* GetDataAt(uint32_t offset) const {
        // An offset equal to the size also yields null, so a zero-length write at the end must not
        // ask for a pointer; Fill and FillWords skip the call when nothing is written.
        return offset < GetSize() ? static_cast<char*>(GetData()) + offset : nullptr;
    }
};

// The buffer behind every container: capacities are multiples of Granularity and a block is
// shrunk only when more than Slack bytes (Granularity - 1 when Slack is 0) would be spare.
// A failed allocation throws QV::Exception<std::bad_alloc> and leaves the buffer as it was.
template <uint32_t Granularity, uint32_t Slack, uint32_t Alignment, class TPointer, auto GetAllocator>
class BufferT : public virtual IBuffer {
    // RoundUp rounds by masking with Granularity - 1, which gives a multiple only when Granularity
    // is a power of two.
    static_assert(Granularity != 0 && (Granularity & (Granularity - 1)) == 0,
                  "granularity is a power of two");
    static_assert(std::is_pointer_v<TPointer>);

public:
    // For LStringBuffer (Granularity 1, Slack 128), a 300-byte block set to 200 bytes is kept,
    // since 100 spare is not over 128, while 100 bytes leaves 200 spare and reallocates.
    // LByteBuffer's threshold is 0, so every shrink reallocates.
    static constexpr uint32_t kShrinkThreshold = Slack != 0 ? Slack : Granularity - 1;

    // A block is reserved here only when capacity exceeds size, and that capacity is used as
    // given, not rounded. The SetSize that follows keeps it only if no more than kShrinkThreshold
    // bytes are spare: LByteBuffer(0, 64) reserves 64 bytes and then releases them.
    BufferT(uint32_t size = 0, uint32_t capacity = 0, bool zeroFill = false) {
        if (capacity > size) {
            mBlock = Allocator().Malloc(capacity);
            if (mBlock == nullptr) {
                throw Exception<std::bad_alloc>();
            }
            mCapacity = capacity;
            mData = static_cast<TPointer>(mBlock);
        }
        BufferT::SetSize(size);
        // Only the used bytes are zeroed; reserved bytes past the size keep whatever the allocator
        // left.
        if (size != 0 && zeroFill) {
            std::memset(mBlock, 0, size);
        }
    }
    BufferT(const BufferT&) = delete;
    BufferT& operator=(const BufferT&) = delete;

    ~BufferT() override {
        if (mBlock != nullptr) {
            Allocator().Free(mBlock);
        }
        mData = nullptr;
        mBlock = nullptr;
        mSize = 0;
        mCapacity = 0;
    }

    uint32_t GetSize() const override { return mSize; }
    uint32_t GetCapacity() const override { return mCapacity; }
    void* GetData() const override { return mBlock; }
    TPointer GetTypedData() const { return mData; }

    // The new block is obtained before the old one is freed, so a failure leaves the buffer whole.
    // When the rounded capacity equals the current one, the block and its old bytes are kept: with
    // Granularity 512 and capacity 1024, Allocate(600) only sets the size.
    uint32_t Allocate(uint32_t bytes) override {
        if (bytes == 0) {
            Release();
            return 0;
        }
        const uint32_t capacity = RoundUp(bytes);
        if (capacity != mCapacity) {
            void* block = Allocator().Malloc(capacity);
            if (block == nullptr) {
                throw Exception<std::bad_alloc>();
            }
            if (mBlock != nullptr) {
                Allocator().Free(mBlock);
            }
            mBlock = block;
            mData = static_cast<TPointer>(block);
            mCapacity = capacity;
        }
        mSize = bytes;
        return bytes;
    }

    uint32_t SetSize(uint32_t bytes) override {
        if (mCapacity == 0) {
            return Allocate(bytes);
        }
        // Reallocates when growing past the capacity or when more than kShrinkThreshold bytes
        // would be spare. A shrink goes to exactly RoundUp(bytes), so LFileBuffer at 2048 set to
        // 600 ends up with 1024.
        if (mCapacity < bytes || mCapacity - bytes > kShrinkThreshold) {
            const uint32_t capacity = RoundUp(bytes);
            // Only 0 rounds to 0, and that frees the block instead of reallocating to nothing.
            if (capacity == 0) {
                Release();
                return 0;
            }
            // The fields change only after a non-null result, so on failure they still describe
            // the old block.
            void* block = Allocator().Realloc(mBlock, capacity);
            if (block == nullptr) {
                throw Exception<std::bad_alloc>();
            }
            mBlock = block;
            mData = static_cast<TPointer>(block);
            mCapacity = capacity;
        }
        mSize = bytes;
        return bytes;
    }

    // An offset equal to the size, with a zero or negative count, is an empty fill that succeeds.
    // n is 64-bit, so offset plus a large count cannot wrap: size 10, offset 4, count -1 fills 6
    // bytes, and count 7 is rejected.
    int32_t Fill(char value, uint32_t offset, int32_t count) override {
        const uint32_t size = GetSize();
        if (offset > size) {
            return E_INVALIDARG;
        }
        const uint64_t n = count < 0 ? size - offset : static_cast<uint64_t>(count);
        if (offset + n > size) {
            return E_INVALIDARG;
        }
        if (n != 0) {
            std::memset(GetDataAt(offset), value, n);
        }
        return S_OK;
    }

    // Counts are 16-bit words. A negative count takes the whole words left: size 9, offset 2 gives
    // 3 words, so 6 bytes are written and the last byte stays as it was.
    int32_t FillWords(uint16_t value, uint32_t offset, int32_t count) override {
        const uint32_t size = GetSize();
        if (offset > size) {
            return E_INVALIDARG;
        }
        const uint64_t n = count < 0 ? (size - offset) / 2 : static_cast<uint64_t>(count);
        if (offset + 2 * n > size) {
            return E_INVALIDARG;
        }
        // Fewer than 2 bytes left means the check above forced n to 0, so a null start only skips
        // an empty loop.
        char* start = offset + 2 <= size ? GetDataAt(offset) : nullptr;
        if (start != nullptr) {
            for (uint64_t i = 0; i < n; ++i) {
                // memcpy instead of a uint16_t store, since start + 2 * i can be at an odd
                // address.
                std::memcpy(start + 2 * i, &value, 2);
            }
        }
        return S_OK;
    }

protected:
    static IAllocator& Allocator() { return GetAllocator(); }

    // Computed in 64 bits so rounding near the top cannot wrap: with Granularity 512, 600 becomes
    // 1024 and 0 stays 0, while 4294967000 rounds past UINT32_MAX and throws.
    static uint32_t RoundUp(uint32_t n) {
        const uint64_t rounded =
            (static_cast<uint64_t>(n) + Granularity - 1) & ~static_cast<uint64_t>(Granularity - 1);
        if (rounded > std::numeric_limits<uint32_t>::max()) {
            throw Exception<std::bad_alloc>();
        }
        return static_cast<uint32_t>(rounded);
    }

    void Release() {
        mSize = 0;
        mData = nullptr;
        if (mBlock != nullptr) {
            Allocator().Free(mBlock);
        }
        mBlock = nullptr;
        mCapacity = 0;
    }

private:
    // mData is mBlock seen as TPointer; every place that sets one sets the other.
    TPointer mData = nullptr;
    uint32_t mSize = 0;
    void* mBlock = nullptr;
    uint32_t mCapacity = 0;
};

// A shared buffer: the strings share one and copy it before writing.
class LIBuffer : public virtual IBuffer, public virtual LRefCountedObject {
public:
    // A new zero-filled buffer of newSize bytes holding this buffer's bytes from offset on.
    virtual RCPtr<LIBuffer> CreateResizedCopy(uint32_t newSize, uint32_t offset) const = 0;
    RCPtr<LRefCountedObject> CreateCopy() const override = 0;
};

template <uint32_t Granularity, uint32_t Slack, uint32_t Alignment, class TPointer, auto GetAllocator>
class LBufferT : public BufferT<Granularity, Slack, Alignment, TPointer, GetAllocator>, public LIBuffer {
    using Base = BufferT<Granularity, Slack, Alignment, TPointer, GetAllocator>;

public:
    // The constructor is protected, so instances come only from here, already held by a counted
    // pointer.
    static RCPtr<LIBuffer> Create(uint32_t size, uint32_t capacity, bool zeroFill) {
        return RCPtr<LIBuffer>(new LBufferT(size, capacity, zeroFill));
    }

    // With size 10 and offset 4, newSize 3 copies bytes 4 to 6, and newSize 8 copies 6 bytes and
    // leaves 2 zeros. An offset at or past the size gives all zeros.
    RCPtr<LIBuffer> CreateResizedCopy(uint32_t newSize, uint32_t offset) const override {
        RCPtr<LIBuffer> copy = Create(newSize, 0, true);
        const uint32_t size = this->GetSize();
        if (offset < size && newSize != 0) {
            const uint32_t n = std::min(newSize, size - offset);
            std::memcpy(copy->GetData(), this->GetDataAt(offset), n);
        }
        return copy;
    }

    // Copies only the used bytes; spare capacity is not carried over.
    RCPtr<LRefCountedObject> CreateCopy() const override {
        const uint32_t size = this->GetSize();
        RCPtr<LIBuffer> copy = Create(size, 0, true);
        if (size != 0) {
            std::memcpy(copy->GetData(), this->GetData(), size);
        }
        return RCPtr<LRefCountedObject>(copy);
    }

protected:
    LBufferT(uint32_t size, uint32_t capacity, bool zeroFill) : Base(size, capacity, zeroFill) {}
};

using LStringBuffer = LBufferT<1, 128, 8, char*, GetSystemAllocator>;
using LByteBuffer = LBufferT<1, 0, 8, char*, GetSystemAllocator>;
using LFileBuffer = LBufferT<512, 512, 8, char*, GetSystemAllocator>;

}  // namespace QV
