/*
 * Implements StringT, a copy-on-write string over a reference-counted buffer, for two unit types
 * (char16_t and char) that each name the other as their twin. An unlocked string's buffer is
 * exactly its length plus the terminator, so its length comes from the buffer's size. Lock makes
 * the buffer private and unshareable so callers can write into it, and Unlock shrinks it back to
 * the text. All empty unlocked strings share one buffer that is never destroyed. Twins convert
 * through the UTF-8 and UTF-16 helpers, and most edits rebuild the string from Left and Mid
 * pieces.
 */
#include "RIZozivirod/Utilities/Storage/StringT.h"

#include <cstdarg>
#include <cstring>
#include <memory>
#include <vector>

#include "RIZozivirod/Utilities/Storage/StringArrayT.h"
#include "RIZozivirod/Utilities/Storage/TextFunctions.h"

namespace QV {

namespace {

// Narrow text takes std::strlen, with a null pointer counted as zero units; wide text goes to
// Text::Length.
template <class C>
size_t UnitLength(const C* text) {
    if constexpr (std::same_as<C, char>) {
        return text == nullptr ? 0 : std::strlen(text);
    } else {
        return Text::Length(text);
    }
}

// Counts the leading units of text that are not in set; narrow text uses std::strcspn.
template <class C>
size_t UnitSpanExcluding(const C* text, const C* set) {
    if constexpr (std::same_as<C, char>) {
        return std::strcspn(text, set);
    } else {
        return Text::SpanExcluding(text, set);
    }
}

// A linear scan of the set that stops at its terminator, so a zero unit is never found in any set.
template <class C>
bool UnitInSet(C unit, const C* set) {
    for (; *set != 0; ++set) {
        if (*set == unit) {
            return true;
        }
    }
    return false;
}

// Unit-by-unit equality of two zero-terminated texts.
template <class C>
bool TextEquals(const C* a, const C* b) {
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Space, tab, carriage return and line feed, ended by zero: the set used by the Trim methods that
// take no argument.
template <class C>
constexpr C kWhiteSpace[] = {C(' '), C('\t'), C('\r'), C('\n'), C(0)};

// The decimal point before the last `digits` digits of a number's text, zeros added in front
// while it is shorter (5 with 2 digits gives ".05"); digits <= 0 leaves the text as it is.
WString WithDecimalPoint(WString text, int32_t digits) {
    if (digits <= 0) {
        return text;
    }
    // Pads with leading zeros until the text is at least `digits` long. For example, "5" with 2
    // digits becomes "05", splits at 0, and gives "" + "." + "05". "1234" with 3 digits splits at
    // 1 and gives "1.234".
    while (text.GetLength() < digits) {
        text = WString(u'0') + text;
    }
    const int32_t split = text.GetLength() - digits;
    return text.Left(split) + WString(u'.') + text.Mid(split);
}

}  // namespace

template <class C, class O>
LIBuffer* StringT<C, O>::EmptyBuffer() {
    // Never destroyed, and held twice so that its count stays above 1: locking an empty
    // string always makes a private buffer.
    static LIBuffer* const buffer = [] {
        // The two AddRef calls outlive the local pointer, which drops only its own reference when
        // the lambda returns.
        RCPtr<LIBuffer> created = LStringBuffer::Create(sizeof(C), 0, true);
        created->AddRef();
        created->AddRef();
        return created.Get();
    }();
    return buffer;
}

template <class C, class O>
const StringT<C, O>& StringT<C, O>::GetEmpty() {
    // Allocated once and never deleted, so the reference stays valid during static destruction.
    static const StringT* const empty = new StringT();
    return *empty;
}

template <class C, class O>
RCPtr<LIBuffer> StringT<C, O>::NewBuffer(uint32_t units) {
    // The size is given in bytes and must already count the terminator unit.
    return LStringBuffer::Create(units * sizeof(C), 0, true);
}

template <class C, class O>
void StringT<C, O>::SetEmptyBuffer() {
    mBuffer = RCPtr<LIBuffer>(EmptyBuffer());
}

template <class C, class O>
StringT<C, O>::StringT() : mBuffer(EmptyBuffer()) {}

template <class C, class O>
StringT<C, O>::StringT(const StringT& other) {
    // A locked buffer is unshareable, so a locked source is copied unit by unit into a fresh
    // buffer. Otherwise both strings share one buffer.
    if (!other.IsLocked()) {
        mBuffer = other.mBuffer;
    } else {
        SetEmptyBuffer();
        Assign(other.GetString(), kWholeText);
    }
}

template <class C, class O>
StringT<C, O>::StringT(const C* text) : mBuffer(EmptyBuffer()) {
    Assign(text, kWholeText);
}

// Two units hold c and its terminator. A zero c gets a one-unit buffer of its own, not the shared
// empty one, and its length is 0.
template <class C, class O>
StringT<C, O>::StringT(C c) : mBuffer(NewBuffer(c != 0 ? 2 : 1)) {
    Data()[0] = c;
}

template <class C, class O>
StringT<C, O>::StringT(const O* text) : mBuffer(EmptyBuffer()) {
    // A count of -1 converts the whole zero-terminated text.
    ConvertFromTwin(mBuffer, text, -1);
}

template <class C, class O>
StringT<C, O>::StringT(const StringT<O, C>& other) : mBuffer(EmptyBuffer()) {
    ConvertFromTwin(mBuffer, other.GetString(), -1);
}

template <class C, class O>
StringT<C, O>::~StringT() = default;

template <class C, class O>
StringT<C, O>& StringT<C, O>::operator=(const StringT& other) {
    if (this == &other) {
        return *this;
    }
    // Sharing happens only when neither side is locked. Assigning into a locked string copies the
    // units into its own buffer, so pointers returned by Lock stay valid.
    if (!IsLocked() && !other.IsLocked()) {
        mBuffer = other.mBuffer;
    } else {
        Assign(other.GetString(), kWholeText);
    }
    return *this;
}

template <class C, class O>
void StringT<C, O>::Assign(const C* text, int32_t maxCount) {
    // A null or empty text, or a zero count, empties the string. Only a positive maxCount caps the
    // number of units taken.
    if (text == nullptr || text[0] == 0 || maxCount == 0) {
        Empty();
        return;
    }
    size_t n = UnitLength(text);
    if (maxCount > 0 && n > static_cast<size_t>(maxCount)) {
        n = static_cast<size_t>(maxCount);
    }
    // The locked path keeps the buffer and grows it only when n units plus the terminator do not
    // fit.
    if (IsLocked()) {
        // A locked buffer grows when the text does not fit; the text may live in it.
        if (n + 1 > UnitCapacity()) {
            // The offset is taken before SetSize because resizing may move the data. If the text
            // lies in this buffer, it is found again at the same offset afterwards.
            const ptrdiff_t offset = text - Data();
            const bool inside = offset >= 0 && static_cast<size_t>(offset) < UnitCapacity();
            mBuffer->SetSize(static_cast<uint32_t>((n + 1) * sizeof(C)));
            if (inside) {
                text = Data() + offset;
            }
        }
        // memmove, because the source may overlap the destination inside the same buffer.
        std::memmove(Data(), text, n * sizeof(C));
        Data()[n] = 0;
        return;
    }
    // The unlocked path copies into a new buffer before releasing the old one, so text that points
    // into the old buffer is still readable during the copy.
    RCPtr<LIBuffer> buffer = NewBuffer(static_cast<uint32_t>(n + 1));
    std::memcpy(buffer->GetData(), text, n * sizeof(C));
    mBuffer = buffer;
}

template <class C, class O>
void StringT<C, O>::Assign(const char* text, int32_t byteCount) requires kWide {
    if (text == nullptr || text[0] == 0 || byteCount == 0) {
        Empty();
        return;
    }
    // The bytes are first cut to byteCount through a narrow string, then converted as a whole.
    StringT<char, char16_t> narrow;
    narrow.Assign(text, byteCount);
    if (!IsLocked()) {
        AssignUTF8(mBuffer, narrow.GetString(), -1);
        return;
    }
    // A locked target receives the converted text by copy, so its buffer is kept.
    StringT converted(narrow);
    Assign(converted.GetString(), kWholeText);
}

template <class C, class O>
int32_t StringT<C, O>::GetLength() const {
    // An unlocked buffer holds exactly length + 1 units. A locked one is scanned for its first
    // zero, and a text with no zero counts as the whole capacity.
    const uint32_t units = UnitCapacity();
    if (!IsLocked()) {
        return static_cast<int32_t>(units - 1);
    }
    const C* data = Data();
    uint32_t n = 0;
    while (n < units && data[n] != 0) {
        ++n;
    }
    return static_cast<int32_t>(n);
}

template <class C, class O>
void StringT<C, O>::Empty() {
    // A locked string keeps its buffer and only writes the terminator at the start.
    if (IsLocked()) {
        Data()[0] = 0;
    } else {
        SetEmptyBuffer();
    }
}

template <class C, class O>
C* StringT<C, O>::Lock(int32_t n) {
    // Locking twice returns null. The first Lock must be matched by Unlock.
    if (IsLocked()) {
        return nullptr;
    }
    // A count of 0 or less keeps the current length plus the terminator. A count smaller than that
    // cuts the text: "hello" locked with 3 keeps "he".
    const uint32_t units = n <= 0 ? static_cast<uint32_t>(GetLength() + 1) : static_cast<uint32_t>(n);
    // A buffer held by other strings is first replaced by a resized copy, so the other strings
    // never see writes. If no copy can be made, runtime_error is thrown.
    if (mBuffer->GetRefCount() > 1) {
        RCPtr<LIBuffer> copy = mBuffer->CreateResizedCopy(units * sizeof(C), 0);
        if (!copy) {
            QV_THROW(std::runtime_error);
        }
        mBuffer = copy;
    }
    mBuffer->SetUnshareable(true);
    mBuffer->SetSize(units * sizeof(C));
    // The last unit is always zero, so the buffer stays terminated whatever the caller writes
    // before it.
    Data()[units - 1] = 0;
    return Data();
}

template <class C, class O>
int32_t StringT<C, O>::Unlock() {
    // Returns 1 when the string was not locked and 0 otherwise.
    if (!IsLocked()) {
        return 1;
    }
    const int32_t length = GetLength();
    // The buffer is shrunk to the found length plus the terminator, which restores the size rule
    // GetLength relies on. An empty text goes back to the shared empty buffer.
    if (length > 0) {
        mBuffer->SetUnshareable(false);
        mBuffer->SetSize(static_cast<uint32_t>(length + 1) * sizeof(C));
    } else {
        SetEmptyBuffer();
    }
    return 0;
}

template <class C, class O>
void StringT<C, O>::Append(const C* text, int32_t count) {
    // text may point into this string's own buffer: it is read only after the resize, by
    // offset.
    if (count <= 0) {
        return;
    }
    const int32_t index = GetLength();
    const C* oldData = Data();
    const ptrdiff_t offset = text - oldData;
    const bool inside = offset >= 0 && static_cast<size_t>(offset) < UnitCapacity();
    // Current length, plus the added units, plus the terminator: "abc" with 2 more units gives 6.
    const uint32_t total = static_cast<uint32_t>(index) + static_cast<uint32_t>(count) + 1;
    const bool wasLocked = IsLocked();
    C* p;
    // An unlocked string is locked at the full size, which makes its buffer private, and is
    // unlocked after the write, which shrinks it to the real length. A string that was already
    // locked is resized directly and stays locked.
    if (!wasLocked) {
        p = Lock(static_cast<int32_t>(total));
    } else {
        mBuffer->SetSize(total * sizeof(C));
        p = Data();
        p[total - 1] = 0;
    }
    const C* source = inside ? p + offset : text;
    std::memmove(p + index, source, static_cast<size_t>(count) * sizeof(C));
    p[index + count] = 0;
    if (!wasLocked) {
        Unlock();
    }
}

template <class C, class O>
StringT<C, O>& StringT<C, O>::operator+=(const StringT& other) {
    if (other.IsEmpty()) {
        return *this;
    }
    // Covers both the same object and another string sharing this buffer. The copy raises the
    // buffer's reference count, so Lock in Append writes into a private copy while the source
    // stays unchanged.
    if (&other == this || other.mBuffer == mBuffer) {
        // Appending a text to itself: keep the source alive and unchanged while writing.
        const StringT copy(other);
        Append(copy.GetString(), copy.GetLength());
    } else {
        Append(other.GetString(), other.GetLength());
    }
    return *this;
}

template <class C, class O>
StringT<C, O>& StringT<C, O>::operator+=(C c) {
    // Goes through Insert at the end with a count of 1. A zero c makes the piece empty, so nothing
    // is appended.
    const C text[2] = {c, 0};
    Insert(GetLength(), text, 1);
    return *this;
}

template <class C, class O>
StringT<C, O>& StringT<C, O>::operator+=(O c) {
    // The twin unit is converted by the twin constructor before it is inserted.
    const O text[2] = {c, 0};
    Insert(GetLength(), text);
    return *this;
}

template <class C, class O>
StringT<C, O> StringT<C, O>::operator+(const StringT& other) const {
    StringT result(*this);
    result += other;
    return result;
}

template <class C, class O>
int32_t StringT<C, O>::Insert(int32_t position, const StringT& other) {
    const int32_t length = GetLength();
    // The unsigned comparison rejects negative positions along with those past the end: -1 becomes
    // 0xFFFFFFFF.
    if (static_cast<uint32_t>(position) > static_cast<uint32_t>(length)) {
        return E_INVALIDARG;
    }
    // At the end the text is appended, at 0 it is prepended, and anywhere else the string is
    // rebuilt from Left, other and Mid.
    if (position == length) {
        *this += other;
    } else if (position == 0) {
        *this = other + *this;
    } else {
        *this = Left(position) + other + Mid(position);
    }
    return 0;
}

template <class C, class O>
int32_t StringT<C, O>::Insert(int32_t position, const C* text, int32_t count) {
    if (static_cast<uint32_t>(position) > static_cast<uint32_t>(GetLength())) {
        return E_INVALIDARG;
    }
    StringT piece;
    const size_t textLength = UnitLength(text);
    // A count that, taken unsigned, is below kWholeText and shorter than the text cuts the piece.
    // Any other count takes the whole text.
    if (static_cast<uint32_t>(count) < static_cast<uint32_t>(kWholeText) &&
        static_cast<size_t>(count) < textLength) {
        piece.Assign(text, count);
    } else {
        piece.Assign(text, kWholeText);
    }
    return Insert(position, piece);
}

template <class C, class O>
int32_t StringT<C, O>::Insert(int32_t position, const O* text) {
    if (static_cast<uint32_t>(position) > static_cast<uint32_t>(GetLength())) {
        return E_INVALIDARG;
    }
    return Insert(position, StringT(text));
}

template <class C, class O>
bool StringT<C, O>::Delete(int32_t position, int32_t count) {
    // "abcdef" with Delete(1, 2) becomes Left(1) "a" + Mid(3) "def", giving "adef". The position
    // must lie inside the text, so an empty string always returns false. A count of 0 leaves the
    // text as it is and returns true.
    const int64_t length = GetLength();
    // A negative count would read the text twice; it is refused like any range outside.
    if (static_cast<uint32_t>(position) >= static_cast<uint32_t>(length) || count < 0 ||
        static_cast<int64_t>(position) + count > length) {
        return false;
    }
    *this = Left(position) + Mid(position + count);
    return true;
}

template <class C, class O>
StringT<C, O> StringT<C, O>::Mid(int32_t start, int32_t count) const {
    // 64-bit arithmetic keeps start + count and length - s from overflowing.
    const int64_t length = GetLength();
    int64_t s = start;
    int64_t n = count;
    // A negative start counts from the end: in "hello", -2 gives s = 3. A start before the text
    // shortens the window by the same amount: -7 gives s = -2, so n drops by 2 and s becomes 0.
    if (s < 0) {
        s += length;
        if (s < 0) {
            n += s;
            s = 0;
        }
    }
    if (s >= length || n == 0) {
        return StringT();
    }
    // A negative count, or one past the end, takes the rest of the text.
    if (n < 0 || s + n > length) {
        n = length - s;
    }
    StringT result;
    result.Assign(GetString() + s, static_cast<int32_t>(n));
    return result;
}

template <class C, class O>
StringT<C, O> StringT<C, O>::Mid(int32_t start) const {
    // The count wraps instead of overflowing for a start far below zero; Mid then takes the
    // whole window that lies in the text.
    return Mid(start,
               static_cast<int32_t>(static_cast<uint32_t>(GetLength()) - static_cast<uint32_t>(start)));
}

template <class C, class O>
StringT<C, O> StringT<C, O>::Left(int32_t count) const {
    return Mid(0, count);
}

template <class C, class O>
StringT<C, O> StringT<C, O>::Right(int32_t count) const {
    // The start is the negated count, so Mid counts it from the end. Right(2) of "hello" gives s =
    // 3, n = 2, "lo". Right(7) starts 2 units before the text, so n becomes 5 and the whole text
    // is returned.
    return Mid(static_cast<int32_t>(0u - static_cast<uint32_t>(count)), count);
}

template <class C, class O>
StringT<C, O> StringT<C, O>::TrimLeft(const StringT& set) const {
    const C* text = GetString();
    int32_t i = 0;
    const int32_t length = GetLength();
    // Counts leading units that are in the set.
    while (i < length && UnitInSet(text[i], set.GetString())) {
        ++i;
    }
    if (i >= length) {
        return *this;
    }
    return Mid(i);
}

template <class C, class O>
StringT<C, O> StringT<C, O>::TrimLeft() const {
    return TrimLeft(StringT(kWhiteSpace<C>));
}

template <class C, class O>
StringT<C, O> StringT<C, O>::TrimRight(const StringT& set) const {
    const C* text = GetString();
    int32_t length = GetLength();
    // Drops units from the end while they are in the set, then keeps the remaining prefix.
    while (length > 0 && UnitInSet(text[length - 1], set.GetString())) {
        --length;
    }
    return Left(length);
}

template <class C, class O>
StringT<C, O> StringT<C, O>::TrimRight() const {
    return TrimRight(StringT(kWhiteSpace<C>));
}

template <class C, class O>
StringT<C, O> StringT<C, O>::Trim() const {
    // Trims the left side, then the right side, of the result.
    return TrimLeft().TrimRight();
}

template <class C, class O>
int32_t StringT<C, O>::Find(const StringT& what, int32_t start) const {
    const int32_t length = GetLength();
    const int32_t whatLength = what.GetLength();
    // A negative start searches from 0. An empty pattern is found at the start position if it is
    // at most the length.
    if (start < 0) {
        start = 0;
    }
    if (whatLength == 0) {
        return start <= length ? start : -1;
    }
    const C* text = GetString();
    const C* pattern = what.GetString();
    // Compares units with memcmp at each position where the whole pattern fits: "abcabc" with "bc"
    // from 2 returns 4.
    for (int32_t i = start; i + whatLength <= length; ++i) {
        if (std::memcmp(text + i, pattern, static_cast<size_t>(whatLength) * sizeof(C)) == 0) {
            return i;
        }
    }
    return -1;
}

template <class C, class O>
int32_t StringT<C, O>::ReverseFind(char c) const {
    C unit;
    if constexpr (kWide) {
        // A wide string looks only for ASCII characters. A byte of 0x80 or more, like a zero,
        // returns -1 without scanning.
        unit = static_cast<unsigned char>(c) < 0x80 ? static_cast<C>(c) : 0;
    } else {
        unit = c;
    }
    if (unit == 0) {
        return -1;
    }
    const C* text = GetString();
    for (int32_t i = GetLength() - 1; i >= 0; --i) {
        if (text[i] == unit) {
            return i;
        }
    }
    return -1;
}

template <class C, class O>
bool StringT<C, O>::operator==(const StringT& other) const {
    // A shared buffer means equal texts; two empty strings on the shared empty buffer match here.
    if (mBuffer == other.mBuffer) {
        return true;
    }
    return *this == other.GetString();
}

template <class C, class O>
bool StringT<C, O>::operator==(const C* text) const {
    // A null text equals an empty string.
    if (text == nullptr || text[0] == 0) {
        return IsEmpty();
    }
    if (IsEmpty()) {
        return false;
    }
    return TextEquals(GetString(), text);
}

template <class C, class O>
bool StringT<C, O>::operator==(const O* text) const {
    // The twin text is converted first. An empty converted text shares the empty buffer and
    // matches an empty string at once.
    const StringT converted(text);
    if (converted.mBuffer == mBuffer) {
        return true;
    }
    return *this == converted.GetString();
}

template <class C, class O>
bool StringT<C, O>::operator<(const StringT& other) const {
    const C* a = GetString();
    const C* b = other.GetString();
    // The same pointer means the same buffer and never counts as less.
    return a != b && Text::Less(a, b);
}

template <class C, class O>
int32_t StringT<C, O>::ConvertFromTwin(RCPtr<LIBuffer>& out, const O* text, int32_t count) {
    if constexpr (kWide) {
        return AssignUTF8(out, text, count);
    } else {
        return AssignUTF16(out, text, count);
    }
}

template <class C, class O>
int32_t StringT<C, O>::AssignUTF8(RCPtr<LIBuffer>& out, const char* text, int32_t count) requires kWide {
    if (text == nullptr || text[0] == 0) {
        out = RCPtr<LIBuffer>(EmptyBuffer());
        return S_OK;
    }
    // A negative count converts through the terminator (strlen + 1 bytes). The buffer has one more
    // unit than there are bytes, which is enough because UTF-8 never yields more UTF-16 units than
    // bytes.
    const size_t bytes = count < 0 ? std::strlen(text) + 1 : static_cast<size_t>(count);
    RCPtr<LIBuffer> buffer = NewBuffer(static_cast<uint32_t>(bytes + 1));
    char16_t* units = static_cast<char16_t*>(buffer->GetData());
    const Text::ConversionResult result = Text::Utf8ToUtf16(text, bytes, units, bytes + 1);
    units[bytes] = 0;
    // The length is measured after the conversion, and the buffer is shrunk to it. E_FAIL reports
    // an incomplete conversion while keeping whatever was converted.
    const size_t length = Text::Length(units);
    if (length == 0) {
        // Nothing converted (a lone continuation byte, a cut lead byte): the empty result is
        // the shared empty text, like every other empty string.
        out = RCPtr<LIBuffer>(EmptyBuffer());
    } else {
        buffer->SetSize(static_cast<uint32_t>((length + 1) * sizeof(char16_t)));
        out = buffer;
    }
    return result.complete ? S_OK : E_FAIL;
}

template <class C, class O>
int32_t StringT<C, O>::AssignUTF16(RCPtr<LIBuffer>& out, const char16_t* text,
                                   int32_t count) requires(!kWide) {
    if (text == nullptr || text[0] == 0) {
        out = RCPtr<LIBuffer>(EmptyBuffer());
        return S_OK;
    }
    const size_t units = count < 0 ? Text::Length(text) + 1 : static_cast<size_t>(count);
    // Four bytes per UTF-16 unit, plus the terminator, is room for any converted text.
    RCPtr<LIBuffer> buffer = NewBuffer(static_cast<uint32_t>(4 * units + 1));
    char* bytes = static_cast<char*>(buffer->GetData());
    const Text::ConversionResult result = Text::Utf16ToUtf8(text, units, bytes, 4 * units + 1);
    bytes[4 * units] = 0;
    const size_t length = std::strlen(bytes);
    if (length == 0) {
        out = RCPtr<LIBuffer>(EmptyBuffer());
    } else {
        buffer->SetSize(static_cast<uint32_t>(length + 1));
        out = buffer;
    }
    return result.complete ? S_OK : E_FAIL;
}

template <class C, class O>
StringT<O, C> StringT<C, O>::ToUTF8() const requires kWide {
    return StringT<O, C>(*this);
}

template <class C, class O>
StringT<C, O> StringT<C, O>::Format(const C* format, ...) requires kWide {
    // The formatted text is cut at 16383 units, as the buffer holds 16384 with the zero.
    constexpr size_t kUnits = 16384;
    std::unique_ptr<char16_t[]> buffer(new char16_t[kUnits]);
    va_list args;
    va_start(args, format);
    Text::VFormat(buffer.get(), kUnits, format, args);
    va_end(args);
    // The text is copied into the returned string, then the buffer is freed by unique_ptr.
    return StringT(buffer.get());
}

template <class C, class O>
StringT<C, O> StringT<C, O>::FromInt(int32_t value, int32_t digits) requires kWide {
    // FromInt(1234, 2) formats "1234", then the decimal point gives "12.34".
    return WithDecimalPoint(Format(u"%d", value), digits);
}

template <class C, class O>
StringT<C, O> StringT<C, O>::FromUInt(uint32_t value, int32_t digits) requires kWide {
    return WithDecimalPoint(Format(u"%u", value), digits);
}

template <class C, class O>
StringT<C, O> StringT<C, O>::FromDouble(double value, int32_t digits) requires kWide {
    if (digits < 0) {
        return Format(u"%lf", value);
    }
    // The format is built first: with 3 digits, "%%.%dlf" becomes "%.3lf".
    const StringT format = Format(u"%%.%dlf", digits);
    return Format(format.GetString(), value);
}

template <class C, class O>
StringT<C, O>& StringT<C, O>::Replace(const C* set, C with) {
    // A zero replacement unit, or a null or empty set, leaves the string as it is.
    if (with == 0 || set == nullptr || set[0] == 0) {
        return *this;
    }
    const int32_t length = GetLength();
    // Works on a terminated vector copy, so the span search and the final Assign never read this
    // string's own buffer. For example, "a,b;c" with set ",;" and '_' becomes "a_b_c".
    std::vector<C> copy(GetString(), GetString() + length);
    copy.push_back(0);
    size_t at = 0;
    while (at < static_cast<size_t>(length)) {
        at += UnitSpanExcluding(copy.data() + at, set);
        if (at >= static_cast<size_t>(length)) {
            break;
        }
        copy[at++] = with;
    }
    Assign(copy.data(), kWholeText);
    return *this;
}

template <class C, class O>
int32_t StringT<C, O>::Split(StringArrayT<C, O>& out, const StringT& delimiters) const {
    const C* set = delimiters.GetString();
    // A text with no delimiter gives one element, the whole text (an empty text gives one empty
    // element).
    if (UnitSpanExcluding(GetString(), set) >= static_cast<size_t>(GetLength())) {
        out.SetCount(1);
        out.GetData()[0] = *this;
        return static_cast<int32_t>(out.GetCount());
    }
    out.RemoveAll();
    StringT rest(*this);
    while (!rest.IsEmpty()) {
        const int32_t restLength = rest.GetLength();
        const int32_t k = static_cast<int32_t>(UnitSpanExcluding(rest.GetString(), set));
        // Each delimiter ends one element, so "a,,b" gives "a", "", "b" and ",a" gives "", "a". A
        // final delimiter adds no empty element: "a,b," gives "a", "b".
        if (k > 0) {
            out.Add(rest.Mid(0, k));
        } else {
            out.Add(GetEmpty());
        }
        if (k < restLength) {
            rest = rest.Mid(k + 1);
        } else {
            rest.Empty();
        }
    }
    return static_cast<int32_t>(out.GetCount());
}

template <class C, class O>
StringArrayT<C, O> StringT<C, O>::Split(const StringT& delimiters) const {
    StringArrayT<C, O> out;
    Split(out, delimiters);
    return out;
}

template <class C, class O>
StringT<C, O> StringT<C, O>::ToUpper() const {
    if (IsEmpty()) {
        return StringT();
    }
    // The result's buffer is new and held only by the result, so its units are rewritten in place
    // without touching any other string.
    StringT result;
    result.Assign(GetString(), GetLength());
    C* units = result.Data();
    for (int32_t i = 0; i < GetLength(); ++i) {
        units[i] = Text::ToUpper(units[i]);
    }
    return result;
}

template <class C, class O>
StringT<C, O> StringT<C, O>::ToLower() const {
    if (IsEmpty()) {
        return StringT();
    }
    StringT result;
    result.Assign(GetString(), GetLength());
    C* units = result.Data();
    for (int32_t i = 0; i < GetLength(); ++i) {
        if constexpr (kWide) {
            units[i] = Text::ToLower(units[i]);
        } else {
            // Narrow text lowers only the ASCII letters A to Z; other bytes are kept.
            units[i] = (units[i] >= 'A' && units[i] <= 'Z') ? static_cast<C>(units[i] - 'A' + 'a') : units[i];
        }
    }
    return result;
}

template <class C, class O>
int32_t StringT<C, O>::ToInt() const requires kWide {
    return Text::ToInt(GetString());
}

template <class C, class O>
double StringT<C, O>::ToDouble() const requires kWide {
    return Text::ToDouble(GetString());
}

// Instantiates the two twins: wide with narrow as its twin, and narrow with wide.
template class StringT<char16_t, char>;
template class StringT<char, char16_t>;

namespace {
// The empty texts exist before main runs, so no later string operation allocates them.
[[maybe_unused]] const WString& gEmptyWide = WString::GetEmpty();
[[maybe_unused]] const NString& gEmptyNarrow = NString::GetEmpty();
}  // namespace

WString StringToString(const WString& text) {
    // The returned copy shares the buffer unless the text is locked.
    return text;
}

}  // namespace QV
