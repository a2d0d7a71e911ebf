/*
 * Keeps one lazily made manager for the process and its named centres. Each new centre is set to
 * deliver its own queue through itself, which counts as an internal reference. The drain and
 * idle-time passes read each centre by index under the manager's lock, then work with it outside
 * that lock.
 */
#include "RIZozivirod/Notification/NotificationCenter.h"

#include "RIZozivirod/Utilities/Storage/Mutex.h"

namespace QV {

namespace {

// Guards the process-wide pointer only: threads may look the manager up while the
// user-interface thread makes it.
Mutex& InstanceLock() {
    // Made with new and never deleted, so no destructor runs on it at exit.
    static Mutex* const lock = new Mutex;
    return *lock;
}

RCPtr<LNotificationCenterManager>& Instance() {
    static RCPtr<LNotificationCenterManager>* const instance = new RCPtr<LNotificationCenterManager>;
    return *instance;
}

}  // namespace

// ---- centre ----

LNotificationCenter::LNotificationCenter(const WString& name) : mName(name) {}

LNotificationCenter::~LNotificationCenter() = default;

int32_t LNotificationCenter::ReleaseInternalReferences() {
    UnregisterAllClients();
    Close();
    // The flag makes sure the self-reference is dropped at most once, even if this runs again.
    if (mTargetsItself) {
        mTargetsItself = false;
        AddInternalReferences(-1);
    }
    // S_OK only when no internal references are left and one outside reference remains.
    return GetInternalRefCount() == 0 && GetRefCount() == 1 ? S_OK : E_FAIL;
}

// ---- manager ----

LNotificationCenterManager::LNotificationCenterManager()
    : mLock("notification centres", LockLevel::kNotificationCentres) {}

LNotificationCenterManager::~LNotificationCenterManager() = default;

uint32_t LNotificationCenterManager::GetCentreCount() const {
    CAutoLock lock(mLock);
    return mCentres.GetCount();
}

RCPtr<LNotificationCenterManager> LNotificationCenterManager::GetInstance() {
    CAutoLock lock(InstanceLock());
    RCPtr<LNotificationCenterManager>& instance = Instance();
    if (!instance) {
        instance = RCPtr<LNotificationCenterManager>(new LNotificationCenterManager);
    }
    return instance;
}

void LNotificationCenterManager::ReleaseInstance() {
    RCPtr<LNotificationCenterManager> released;
    {
        CAutoLock lock(InstanceLock());
        // Taken out under the lock and dropped when released goes out of scope after it. A
        // GetInstance meanwhile makes a new manager.
        released = Instance();
        Instance() = nullptr;
    }
    // The centres go with the manager, outside the lock.
}

RCPtr<LNotificationCenter> LNotificationCenterManager::FindNotificationCenter(const WString& name) const {
    CAutoLock lock(mLock);
    const uint32_t count = mCentres.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        const RCPtr<LNotificationCenter>& centre = mCentres.GetAt(i);
        if (centre->GetName().GetString() == name.GetString() || centre->GetName() == name) {
            return centre;
        }
    }
    return nullptr;
}

RCPtr<LNotificationCenter> LNotificationCenterManager::GetNotificationCenter(const WString& name) {
    if (name.IsEmpty()) {
        return nullptr;
    }
    // Looked up and made under one hold of the lock, so threads asking for a new name together
    // get one centre.
    CAutoLock lock(mLock);
    RCPtr<LNotificationCenter> centre = FindNotificationCenter(name);
    if (centre) {
        return centre;
    }
    centre = RCPtr<LNotificationCenter>(new LNotificationCenter(name));
    // The queue delivers through the centre itself.
    centre->SetTargetDistributor(RCPtr<LNotificationDistributor>(centre));
    // The centre's reference to itself as target is counted as internal, and
    // ReleaseInternalReferences gives it back.
    centre->AddInternalReferences(1);
    centre->mTargetsItself = true;
    mCentres.Add(centre);
    return centre;
}

bool LNotificationCenterManager::ProcessNotifications(bool idle) {
    bool pending = false;
    // Counts down from the count read at the start. Centres made by a delivery are appended past
    // it, so they wait for the next call.
    for (uint32_t i = GetCentreCount(); i-- > 0;) {
        // Drained without the lock: deliveries may make centres.
        RCPtr<LNotificationCenter> centre;
        {
            CAutoLock lock(mLock);
            if (i >= mCentres.GetCount()) {
                continue;
            }
            centre = mCentres.GetAt(i);
        }
        // Called with no lock held, so a centre's deliveries may call back into the manager.
        if (centre->ProcessQueue(idle)) {
            pending = true;
        }
    }
    return pending;
}

int32_t LNotificationCenterManager::GetSoonestIdlePassMs() const {
    int32_t soonest = -1;
    // The loop stops once the result is 0.
    for (uint32_t i = GetCentreCount(); i-- > 0 && soonest != 0;) {
        RCPtr<LNotificationCenter> centre;
        {
            CAutoLock lock(mLock);
            if (i >= mCentres.GetCount()) {
                continue;
            }
            centre = mCentres.GetAt(i);
        }
        soonest = SoonerIdlePass(soonest, centre->GetSoonestIdlePassMs());
    }
    return soonest;
}

}  // namespace QV
