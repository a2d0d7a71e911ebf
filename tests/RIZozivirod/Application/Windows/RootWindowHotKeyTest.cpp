/*
 * Checks that a key sent to the focused root control reaches the window's shortcuts. The root's
 * string table binds Ctrl+N to a notification name. Pressing that key posts the notification, and
 * a recorder registered on the window sees it only once the window's queue is processed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RIZozivirod/Application/Windows/RootWindow.h"
#include "RIZozivirod/ControlBase/KeyParam.h"
#include "RIZozivirod/Renderer/Gdi/GDIRenderer.h"
#include "UITestSupport/ControlTestFixture.h"
#include "UITestSupport/FakeWindowOSServices.h"

namespace QV {
namespace {

// A top-level control whose string table binds a window shortcut, with one focusable child.
class ShortcutRoot : public LControl {
public:
    ShortcutRoot() : LControl(nullptr, u"Root") {}
    RCPtr<LStringTable> GetStringTable() override {
        return LStringTable::Create({{u"GHK.NID_MENU_FILE_NEW_PRESET", u"Ctrl+VKEY_N"}});
    }
};

class HotKeyNames : public LNotificationClient {
public:
    void ReceiveNotification(const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>& n) override {
        // Stores the name looked up from each notification's ID, so the test compares names in the
        // order they were delivered.
        names.push_back(GetNotificationName(n->GetID()));
    }
    std::vector<WString> names;
};

class RootWindowHotKeyTest : public ControlTestFixture {};

TEST_F(RootWindowHotKeyTest, AKeyNoControlTookReachesTheWindowsShortcuts) {
    FakeWindowOSServices os;
    const RCPtr<LRootWindow> window = LRootWindow::Create(RCPtr<LRenderer>(new LGDIRenderer()), &os);
    RCPtr<LControl> root(new ShortcutRoot());
    window->SetRootControl(root);
    root->SetFocus(true);
    const RCPtr<HotKeyNames> recorder(new HotKeyNames());
    recorder->RegisterForNotification(RCPtr<LNotificationDistributor>(window.Get()),
                                      u"NID_MENU_FILE_NEW_PRESET", 0);
    root->OnKey(LKeyParam::Create(KeyCode('N', true, 0, KeyCode::kCtrl), true));
    // Ctrl+M has no binding in the string table, so the expected list holds only the one Ctrl+N
    // name.
    root->OnKey(LKeyParam::Create(KeyCode('M', true, 0, KeyCode::kCtrl), true));
    window->ProcessQueue(false);
    EXPECT_EQ(recorder->names, (std::vector<WString>{u"NID_MENU_FILE_NEW_PRESET"}));
    // Teardown undoes the setup in reverse: unregister the recorder, detach the tree from the
    // window, then close the root.
    recorder->UnregisterAll();
    window->SetRootControl(nullptr);
    root->Close();
}

}  // namespace
}  // namespace QV
