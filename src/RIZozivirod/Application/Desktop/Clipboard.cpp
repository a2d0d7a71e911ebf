/*
 * Keeps a cached clipboard value over a desktop clipboard backend and connects it to the main
 * notification centre. Create picks the backend, and Initialize registers the four edit commands,
 * each of which calls PerformEdit. GetText and SetText share mSeenChange and mValue, so a read
 * goes to the desktop only when the backend's change count has moved since the last read or write,
 * and never while the desktop holds this program's marker. A function-local slot holds the pointer
 * that GetCurrent hands out.
 */
#include "RIZozivirod/Application/Desktop/Clipboard.h"

#include <string>

#include "RIZozivirod/Notification/MainNotificationCenter.h"
#include "RIZozivirod/Utilities/Storage/Exception.h"
#include "RIZozivirod/Utilities/Storage/Result.h"

namespace QV {

namespace {

// The clipboard controls reach; its owner puts it in place and takes it away again.
LClipboard*& CurrentClipboardSlot() {
    // A plain pointer with no reference of its own, so it does not keep the clipboard alive.
    static LClipboard* current = nullptr;
    return current;
}

}  // namespace

RCPtr<LClipboard> LClipboard::GetCurrent() {
    return RCPtr<LClipboard>(CurrentClipboardSlot());
}

void LClipboard::SetCurrent(LClipboard* clipboard) {
    CurrentClipboardSlot() = clipboard;
}

RCPtr<LClipboard> LClipboard::Create(std::shared_ptr<Platform::IClipboardBackend> backend) {
    // A null backend falls back to the desktop's clipboard.
    if (!backend) {
        backend = Platform::CreateDesktopClipboard();
    }
    return RCPtr<LClipboard>(new LClipboard(std::move(backend)));
}

LClipboard::LClipboard(std::shared_ptr<Platform::IClipboardBackend> backend) : mBackend(std::move(backend)) {}

LClipboard::~LClipboard() = default;

void LClipboard::Initialize() {
    mHandler = LNotificationHandler<LClipboard>::Create(this);
    const RCPtr<LNotificationDistributor> centre(GetMainNotificationCenter());
    // edit(kind) makes a handler bound to one edit kind; PerformEdit's result is dropped and every
    // handler returns S_FALSE.
    const auto edit = [](int32_t kind) {
        return [kind](LClipboard& clipboard, const RCPtr<LNotificationDistributor>&,
                      const RCPtr<LNotification>&) {
            clipboard.PerformEdit(kind);
            return S_FALSE;
        };
    };
    QV_CHECK_RESULT(mHandler->AddHandler(edit(kEditCut), centre, u"NID_EDIT_CUT_REQ", 0));
    QV_CHECK_RESULT(mHandler->AddHandler(edit(kEditCopy), centre, u"NID_EDIT_COPY_REQ", 0));
    QV_CHECK_RESULT(mHandler->AddHandler(edit(kEditPaste), centre, u"NID_EDIT_PASTE_REQ", 0));
    QV_CHECK_RESULT(mHandler->AddHandler(edit(kEditDelete), centre, u"NID_EDIT_DELETE_REQ", 0));
}

void LClipboard::ReceiveNotification(const RCPtr<LNotificationDistributor>& sender,
                                     const RCPtr<LNotification>& notification) {
    // Notifications that arrive before Initialize are ignored.
    if (mHandler) {
        mHandler->HandleNotification(sender, notification);
    }
}

RCPtr<LRefCountedObject> LClipboard::GetText() {
    const uint32_t change = mBackend->GetChangeCount();
    // If the count is unchanged, or the desktop holds our marker (a non-text value kept here),
    // mValue is answered as is. Example: after SetText, mSeenChange is 7; a read at count 7
    // returns mValue, and after another program copies (count 8) the text is read and 8 is stored.
    if (change != mSeenChange && !mBackend->HasMarker()) {
        if (mBackend->HasText()) {
            std::string text;
            // A clipboard that cannot be read keeps the kept value; the next call tries again.
            if (mBackend->GetText(text)) {
                WString wide;
                wide.Assign(text.data(), static_cast<int32_t>(text.size()));
                mValue = RCPtr<LRefCountedObject>(LClipboardText::Create(wide));
                mSeenChange = change;
            }
        } else {
            // mSeenChange is not advanced here, so every later call asks HasText again until text
            // appears.
            mValue = nullptr;
        }
    }
    return mValue;
}

int32_t LClipboard::SetText(const RCPtr<LRefCountedObject>& value) {
    // A nested call made during the backend write changes nothing.
    if (mWriting) {
        return S_FALSE;
    }
    mWriting = true;
    mValue = value;
    // Null clears only the kept value; the desktop and mSeenChange stay as they were.
    if (!value) {
        mWriting = false;
        return S_OK;
    }
    bool written;
    if (const auto* text = dynamic_cast<const LClipboardText*>(value.Get())) {
        written = mBackend->SetText(text->ToUTF8().GetString());
    } else {
        written = mBackend->SetMarker();
    }
    // Taken after the write, whether it failed or not, so this program's own write is not later
    // read back as another program's change.
    mSeenChange = mBackend->GetChangeCount();
    mWriting = false;
    return written ? S_OK : E_FAIL;
}

}  // namespace QV
