/*
 * Checks LClipboard over an in-memory desktop clipboard that counts reads, tracks a change count
 * and can refuse reads or writes. SetText keeps the value for pasting here and writes either its
 * UTF-8 text or only a marker to the desktop. GetText returns the kept value unless the desktop
 * reports another program's copy, which is read once and then kept. Tests also cover failed writes
 * and reads, clearing with null, and a write attempted from inside a write.
 */
#include "RIZozivirod/Application/Desktop/Clipboard.h"

#include <gtest/gtest.h>

#include "RIZozivirod/Utilities/Storage/Result.h"

namespace QV {
namespace {

// Wraps text in LClipboardText as the plain ref-counted object that SetText accepts.
RCPtr<LRefCountedObject> ClipboardText(const WString& text) {
    return RCPtr<LRefCountedObject>(LClipboardText::Create(text));
}

// A value with no text, used to reach the marker-only path.
class ValueObject : public LRefCountedObject {};

class ClipboardTest : public ::testing::Test {
protected:
    std::shared_ptr<Platform::InMemoryClipboard> mDesktop = std::make_shared<Platform::InMemoryClipboard>();
    RCPtr<LClipboard> mClipboard = LClipboard::Create(mDesktop);
};

TEST_F(ClipboardTest, TextCopiedHereIsPastedFromTheKeptValueAndReachesTheDesktopAsUtf8) {
    const RCPtr<LRefCountedObject> value = ClipboardText(u"Grand piano \u00E9\u20AC");
    EXPECT_EQ(mClipboard->SetText(value), S_OK);
    // The desktop gets the UTF-8 encoding of the same characters, and no marker because the value
    // is text.
    EXPECT_EQ(mDesktop->text, "Grand piano \xC3\xA9\xE2\x82\xAC");
    EXPECT_FALSE(mDesktop->hasMarker);

    // The same object comes back and the desktop is never read, so pasting our own copy costs no
    // read.
    EXPECT_EQ(mClipboard->GetText().Get(), value.Get());
    EXPECT_EQ(mDesktop->reads, 0);
}

TEST_F(ClipboardTest, AnotherProgramsCopyIsReadOnceAndALaterCopyHereStillReachesTheDesktop) {
    mClipboard->SetText(ClipboardText(u"mine"));
    mDesktop->CopyFromOtherProgram("theirs \xE2\x82\xAC");

    const RCPtr<LRefCountedObject> pasted = mClipboard->GetText();
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->ToString(), WString(u"theirs \u20AC"));
    // A second GetText returns the same object and the read count stays 1, so the other program's
    // change is used once.
    EXPECT_EQ(mClipboard->GetText().Get(), pasted.Get());
    EXPECT_EQ(mDesktop->reads, 1);

    // Having read another program's copy does not block a later write from here.
    EXPECT_EQ(mClipboard->SetText(ClipboardText(u"again")), S_OK);
    EXPECT_EQ(mDesktop->text, "again");
}

TEST_F(ClipboardTest, AValueThatIsNotTextLeavesOnlyTheMarkerAndIsPastedFromTheKeptValue) {
    const RCPtr<LRefCountedObject> value(new ValueObject());
    EXPECT_EQ(mClipboard->SetText(value), S_OK);
    EXPECT_TRUE(mDesktop->hasMarker);
    EXPECT_FALSE(mDesktop->hasText);
    EXPECT_EQ(mClipboard->GetText().Get(), value.Get());
}

TEST_F(ClipboardTest, FailuresKeepTheValueAndTheNextReadTriesAgain) {
    // The desktop refuses the write: reported, and the value is kept for pasting here.
    mDesktop->writable = false;
    const RCPtr<LRefCountedObject> value = ClipboardText(u"kept");
    // The refused write returns E_FAIL, but the value is still kept for GetText.
    EXPECT_EQ(mClipboard->SetText(value), E_FAIL);
    EXPECT_EQ(mClipboard->GetText().Get(), value.Get());

    // A read that fails keeps what was there, and a later read gets the new text.
    mDesktop->CopyFromOtherProgram("new");
    mDesktop->readable = false;
    // A failed read returns the earlier value, and the pending change is read on the next call
    // that can read.
    EXPECT_EQ(mClipboard->GetText().Get(), value.Get());
    mDesktop->readable = true;
    EXPECT_EQ(mClipboard->GetText()->ToString(), WString(u"new"));

    // Null empties the kept value alone; an emptied desktop clipboard reads as nothing.
    EXPECT_EQ(mClipboard->SetText(nullptr), S_OK);
    EXPECT_EQ(mDesktop->text, "new");
    EXPECT_FALSE(mClipboard->GetText());
    mDesktop->hasText = false;
    // Raising the change count with no text acts like another program emptying the clipboard, so
    // GetText gives null.
    ++mDesktop->changeCount;
    EXPECT_FALSE(mClipboard->GetText());
}

// A desktop that tells its owner, during the write, that the old content is gone.
class ReentrantDesktop : public Platform::InMemoryClipboard {
public:
    // Calls back into the owner before storing, so the owner's SetText runs while its own write is
    // in progress.
    bool SetText(const std::string& value) override {
        reentrantResult = owner->SetText(nullptr);
        return InMemoryClipboard::SetText(value);
    }
    LClipboard* owner = nullptr;
    int32_t reentrantResult = -1;
};

TEST(ClipboardWriteTest, AWriteDuringAWriteIsRefusedAndLeavesTheValue) {
    auto desktop = std::make_shared<ReentrantDesktop>();
    const RCPtr<LClipboard> clipboard = LClipboard::Create(desktop);
    desktop->owner = clipboard.Get();
    const RCPtr<LRefCountedObject> value = ClipboardText(u"copied");
    EXPECT_EQ(clipboard->SetText(value), S_OK);
    // The inner call gets S_FALSE and does not clear the value; the outer write still succeeds.
    EXPECT_EQ(desktop->reentrantResult, S_FALSE);
    EXPECT_EQ(clipboard->GetText().Get(), value.Get());
}

}  // namespace
}  // namespace QV
