/*
 * Turns a bound key into a notification named by its command and hands it straight to the
 * receiver, with no sender.
 */
#include "RIZozivirod/Application/Desktop/GlobalHotKeyManager.h"

namespace QV {

RCPtr<LGlobalHotKeyManager> LGlobalHotKeyManager::Create(const RCPtr<LNotificationReceiver>& receiver) {
    return RCPtr<LGlobalHotKeyManager>(new LGlobalHotKeyManager(receiver));
}

int32_t LGlobalHotKeyManager::HandleKey(const KeyCode& key) {
    const WString command = mTable.FindCommand(key);
    if (command.IsEmpty() || !mReceiver) {
        return S_FALSE;
    }
    const RCPtr<LNotification> notification = LNotification::Create(command.GetString());
    // A notification that cannot be made is answered as if the key were unbound.
    if (!notification) {
        return S_FALSE;
    }
    mReceiver->ReceiveNotification(nullptr, notification);
    return S_OK;
}

}  // namespace QV
