/*
 * Checks that LGlobalHotKeyManager looks up a key in its binding table and sends the bound
 * notification name to its receiver, with no sender and no parameter. Unbound keys, a cleared
 * table and a manager created with a null receiver all give S_FALSE and send nothing.
 */
#include "RIZozivirod/Application/Desktop/GlobalHotKeyManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "RIZozivirod/Notification/NotificationQueue.h"
#include "RIZozivirod/Utilities/Storage/Result.h"

namespace QV {
namespace {

// Records the name, sender and parameter of each notification, so the test can check that the last
// two are null.
class RecordingReceiver : public LNotificationReceiver {
public:
    void ReceiveNotification(const RCPtr<LNotificationDistributor>& sender,
                             const RCPtr<LNotification>& notification) override {
        names.push_back(GetNotificationName(notification->GetID()));
        senders.push_back(sender.Get());
        params.push_back(notification->GetParam().Get());
    }
    int32_t UnregisterForNotification(const RCPtr<LNotificationDistributor>&, const WChar*) override {
        return E_FAIL;
    }

    std::vector<WString> names;
    std::vector<LNotificationDistributor*> senders;
    std::vector<LRefCountedObject*> params;
};

TEST(GlobalHotKeyManagerTest, ABoundKeyBecomesItsCommandWithoutSourceOrPayload) {
    const RCPtr<RecordingReceiver> receiver(new RecordingReceiver());
    const RCPtr<LGlobalHotKeyManager> manager = LGlobalHotKeyManager::Create(receiver);
    manager->GetTable().AddBinding(KeyCode::Parse(u"Ctrl+VKEY_C"), u"NID_EDIT_COPY_REQ");
    manager->GetTable().AddBinding(KeyCode::Parse(u"Ctrl+VKEY_N"), u"NID_MENU_FILE_NEW_PRESET");

    // A key-down of C with the left Ctrl, as the window makes it.
    EXPECT_EQ(manager->HandleKey(KeyCode('C', true, 0, KeyCode::kCtrl | KeyCode::kLeftCtrl)), S_OK);
    // The same key without Ctrl, or a key with no binding, gives S_FALSE, and only the first press
    // reaches the receiver.
    EXPECT_EQ(manager->HandleKey(KeyCode('C', true, 0, 0)), S_FALSE);
    EXPECT_EQ(manager->HandleKey(KeyCode('X', true, 0, KeyCode::kCtrl)), S_FALSE);
    ASSERT_EQ(receiver->names.size(), 1u);
    EXPECT_EQ(receiver->names[0], WString(u"NID_EDIT_COPY_REQ"));
    EXPECT_EQ(receiver->senders[0], nullptr);
    EXPECT_EQ(receiver->params[0], nullptr);

    // After ClearTable the copy binding is gone and the key is no longer handled.
    manager->ClearTable();
    EXPECT_EQ(manager->HandleKey(KeyCode('C', true, 0, KeyCode::kCtrl)), S_FALSE);
    // A new manager with a null receiver and an empty table answers S_FALSE instead of failing.
    EXPECT_EQ(LGlobalHotKeyManager::Create(nullptr)->HandleKey(KeyCode('C', true, 0, KeyCode::kCtrl)),
              S_FALSE);
}

}  // namespace
}  // namespace QV
