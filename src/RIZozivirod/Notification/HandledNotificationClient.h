#pragma once

#include <cstdint>

#include "RIZozivirod/Notification/NotificationDistributor.h"
#include "RIZozivirod/Notification/NotificationHandler.h"
#include "RIZozivirod/ObjectBase/RefCountedObject.h"

namespace QV {

// A notification client (Base) whose notifications go first to a table of Owner's operations and
// then, when none of them took it (no operation bound, or the operation returned 0), to Base. Owner
// derives from it in Base's place and makes the table when it binds its first operation:
//
//   class LFadersPanel : public LHandledNotificationClient<LFadersPanel, LPanel> { ... };
//   mHandler = Handler::Create(this);
//   mHandler->AddHandler(&LFadersPanel::OnSliderChanged, slider, u"NID_...", 0);
//
// Unregistering from a distributor also removes the bindings for it. The notifications are read on
// whatever thread delivers them, as Base reads them; the table is Owner's to guard.
template <class Owner, class Base>
class LHandledNotificationClient : public Base {
public:
    using Base::Base;

    void ReceiveNotification(const RCPtr<LNotificationDistributor>& sender,
                             const RCPtr<LNotification>& notification) override {
        if (AcceptsBoundNotifications() && mHandler &&
            mHandler->HandleNotification(sender, notification) != 0) {
            return;
        }
        Base::ReceiveNotification(sender, notification);
    }

    int32_t UnregisterForNotification(const RCPtr<LNotificationDistributor>& distributor,
                                      const WChar* name) override {
        if (mHandler) {
            mHandler->RemoveHandler(distributor, name);
        }
        return Base::UnregisterForNotification(distributor, name);
    }

protected:
    using Handler = LNotificationHandler<Owner>;

    ~LHandledNotificationClient() override = default;

    // Whether the table sees notifications now. A control's only once it is created (the base of a
    // control ignores them until then too); any other client's always.
    virtual bool AcceptsBoundNotifications() const {
        if constexpr (requires(const Base& base) { base.IsCreated(); }) {
            return Base::IsCreated();
        } else {
            return true;
        }
    }

    // Null until Owner makes it.
    RCPtr<Handler> mHandler;
};

}  // namespace QV
