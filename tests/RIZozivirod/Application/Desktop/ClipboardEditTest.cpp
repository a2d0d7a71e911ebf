/*
 * Checks how LClipboard sends edit commands to the focused control. It asks its focus source for
 * the control and uses the focused control or the nearest edit target above it. The edit runs only
 * if CanPerformEdit accepts the kind, and PerformEdit's answer is passed back. The fixture builds
 * an edit target Editor with a child Field, plus a parentless Loose control. A second test sends
 * shortcuts through LGlobalHotKeyManager and the main notification centre, and edits happen only
 * when the centre's queue is processed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RIZozivirod/Application/Desktop/Clipboard.h"
#include "RIZozivirod/Application/Desktop/GlobalHotKeyManager.h"
#include "RIZozivirod/Notification/MainNotificationCenter.h"
#include "RIZozivirod/Utilities/Storage/Result.h"
#include "UITestSupport/ControlTestFixture.h"

namespace QV {
namespace {

// Edits what it is asked to, except pasting; answers 7.
class ClipboardEditableControl : public LControl {
public:
    using LControl::LControl;
    bool IsEditTarget() override { return true; }
    bool CanPerformEdit(int32_t kind) override { return kind != LClipboard::kEditPaste; }
    int32_t PerformEdit(int32_t kind) override {
        performed.push_back(kind);
        return 7;
    }
    // Records each edit kind in order, so the tests can check which edits arrived.
    std::vector<int32_t> performed;
};

class ClipboardEditTest : public ControlTestFixture {
protected:
    void SetUp() override {
        ControlTestFixture::SetUp();
        // Editor has no parent and Field is its child, so Field's edits find Editor above it.
        // Loose has no parent and no edit target.
        mEditor = RCPtr<ClipboardEditableControl>(new ClipboardEditableControl(nullptr, u"Editor"));
        mField = RCPtr<LControl>(new LControl(RCPtr<LControl>(mEditor), u"Field"));
        mLoose = RCPtr<LControl>(new LControl(nullptr, u"Loose"));
        mClipboard = LClipboard::Create(std::make_shared<Platform::InMemoryClipboard>());
        // The lambda is asked for the focus on each call, so changing mFocus between cases moves
        // the target without registering anything again.
        mClipboard->SetFocusControlSource([this] { return mFocus; });
    }
    // The clipboard goes first because its focus source captures this fixture; the controls
    // follow, and the base TearDown runs last.
    void TearDown() override {
        mClipboard = nullptr;
        mFocus = nullptr;
        mField = nullptr;
        mEditor = nullptr;
        mLoose = nullptr;
        ControlTestFixture::TearDown();
    }

    RCPtr<ClipboardEditableControl> mEditor;
    RCPtr<LControl> mField;
    RCPtr<LControl> mLoose;
    RCPtr<LControl> mFocus;
    RCPtr<LClipboard> mClipboard;
};

TEST_F(ClipboardEditTest, EditsGoToTheFocusControlsEditTargetAndAnswerOneWhenNoneCan) {
    struct Case {
        const char* what;
        RCPtr<LControl> focus;
        int32_t kind;
        int32_t result;
    };
    // S_FALSE is the answer when no control takes the edit, and 7 is the editor's own answer
    // passed through. CanEditFocusedControl must be true exactly in the cases that give 7.
    const Case cases[] = {
        {"no focus control", nullptr, LClipboard::kEditCopy, S_FALSE},
        {"no edit target above the focus", mLoose, LClipboard::kEditCut, S_FALSE},
        {"an edit target that cannot paste", mField, LClipboard::kEditPaste, S_FALSE},
        {"copy in the field's editor", mField, LClipboard::kEditCopy, 7},
        {"delete on the editor itself", RCPtr<LControl>(mEditor), LClipboard::kEditDelete, 7},
    };
    std::vector<int32_t> expected;
    for (const Case& c : cases) {
        mFocus = c.focus;
        EXPECT_EQ(mClipboard->PerformEdit(c.kind), c.result) << c.what;
        EXPECT_EQ(mClipboard->CanEditFocusedControl(c.kind), c.result == 7) << c.what;
        if (c.result == 7) {
            expected.push_back(c.kind);
        }
    }
    // Only the copy on Field and the delete on Editor reach the editor, in that order.
    EXPECT_EQ(mEditor->performed, expected);
}

TEST_F(ClipboardEditTest, AnApplicationShortcutReachesTheFocusedEditorAtTheNextDrain) {
    // Unlike the first test, Initialize is called here, which lets the clipboard receive the edit
    // notifications posted by the hot keys.
    mClipboard->Initialize();
    const RCPtr<LNotificationCenter> centre = GetMainNotificationCenter();
    // The manager sends to the centre's posting receiver, so notifications wait in the queue until
    // ProcessQueue.
    const RCPtr<LGlobalHotKeyManager> hotKeys = LGlobalHotKeyManager::Create(centre->GetPostingReceiver());
    hotKeys->GetTable().AddBinding(KeyCode::Parse(u"Ctrl+VKEY_C"), u"NID_EDIT_COPY_REQ");
    hotKeys->GetTable().AddBinding(KeyCode::Parse(u"Ctrl+VKEY_X"), u"NID_EDIT_CUT_REQ");
    mFocus = mField;

    // Right Ctrl together with the Ctrl flag still matches a binding parsed from plain Ctrl.
    EXPECT_EQ(hotKeys->HandleKey(KeyCode('C', true, 0, KeyCode::kCtrl | KeyCode::kRightCtrl)), S_OK);
    EXPECT_EQ(hotKeys->HandleKey(KeyCode('X', true, 0, KeyCode::kCtrl)), S_OK);
    // Nothing is performed before the queue is processed.
    EXPECT_TRUE(mEditor->performed.empty());
    centre->ProcessQueue(false);
    EXPECT_EQ(mEditor->performed, (std::vector<int32_t>{LClipboard::kEditCopy, LClipboard::kEditCut}));

    // A released clipboard leaves the centre.
    mClipboard = nullptr;
    // With the clipboard released, the queued copy finds no receiver and the count stays at 2.
    hotKeys->HandleKey(KeyCode('C', true, 0, KeyCode::kCtrl));
    centre->ProcessQueue(false);
    EXPECT_EQ(mEditor->performed.size(), 2u);
}

}  // namespace
}  // namespace QV
