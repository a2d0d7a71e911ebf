/*
 * Forwards the parameter model's calls to the device-control library through one binding that
 * Initialize creates and publishes atomically; every method reads it without a lock, and most
 * answer -1 while it is absent. Calls that address the device copy the id stored by Connect under
 * the state lock, then call the library with no lock held. Values the library pushes arrive in
 * OnDeviceValues, which only copies and queues them and sets the wake event. The threader built in
 * the constructor then runs the worker, whose DeliverQueued drains the queue to the receiver while
 * delivery is enabled. Echo writes skip the queue and reach the receiver on the writer's thread.
 */
#include "Engine/PresetEditorCommon/DeviceCommunicationInterface.h"

#include <atomic>
#include <chrono>
#include <iterator>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "Engine/PresetEditorCommon/DeviceControlClientInterface.h"
#include "Engine/PresetEditorCommon/EngineLockLevels.h"
#include "RIZozivirod/System/Event.h"
#include "RIZozivirod/System/Thread.h"
#include "RIZozivirod/System/Threader.h"
#include "RIZozivirod/Utilities/Storage/Mutex.h"
#include "RIZozivirod/Utilities/Storage/RCPtrQueue.h"
#include "RIZozivirod/Utilities/Storage/Result.h"

using QV::Array;
using QV::CAutoLock;
using QV::DeviceControlClientInterface;
using QV::E_FAIL;
using QV::ParamDescriptor;
using QV::RCPtr;
using QV::Variant;

namespace {

// Returned by the calls that need the library when Initialize has not stored a binding.
constexpr int32_t kNoBinding = -1;
constexpr int32_t kNotConnected = -3;
// Milliseconds handed to each pause between two searches of WaitForDeviceListChange; each pause
// also adds this to the waited time.
constexpr uint32_t kSearchPause = 250;
constexpr uint32_t kQueueSlots = 256;

// Maker and program, at the device index and the next one.
constexpr const char* kNames[] = {"Tarvel", "Skylet Preset Editor"};

// The default pause never reports being cut short, so a search waits out its whole timeout.
bool SleepFor(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return false;
}

// Compares item by item in order, so the same ids in a different order count as a change.
bool SameDevices(const Array<Variant>& a, const Array<Variant>& b) {
    if (a.GetCount() != b.GetCount()) {
        return false;
    }
    for (uint32_t i = 0; i < a.GetCount(); ++i) {
        if (a.GetAt(i) != b.GetAt(i)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Drains the interface's queue on the threader's thread; the work parameter is the interface.
class LDeviceCommunicationThreadWorker : public QV::LThreadWorker {
public:
    // Runs on the threader's thread each time the wake event lets it through; a parameter that is
    // not the interface leaves the queue untouched.
    int DoWork(RCPtr<QV::LRefCountedObject>& params) override {
        // No new reference to the interface here: the threader's is the one that keeps it.
        auto* owner = dynamic_cast<LDeviceCommunicationInterface*>(params.Get());
        if (owner != nullptr) {
            owner->DeliverQueued();
        }
        return 0;
    }
};

struct LDeviceCommunicationInterface::Private {
    // Guards deviceId and the change of receiver; it is held only for those copies, never across a
    // call out.
    QV::Mutex stateLock{"communication state", EngineLockLevel::kCommunicationState};
    RCPtr<QV::LEventGatedThreader> threader;
    RCPtr<QV::LEvent> wakeEvent;
    QV::Mutex queueLock{"communication queue", EngineLockLevel::kCommunicationQueue};
    // Holds up to kQueueSlots batches copied by OnDeviceValues; its lock lies lowest, so it can be
    // taken last whatever else the thread holds.
    QV::RCPtrQueue<DeviceParamValues, kQueueSlots> queue{&queueLock, kQueueSlots};
    // Held by DeliverQueued for a whole drain; EnableDelivery(false) takes and releases it to wait
    // for that drain to end.
    QV::Mutex workerLock{"communication worker", EngineLockLevel::kCommunicationWorker};
    RCPtr<LDeviceCommunicationThreadWorker> worker;
    // Owned; set once by Initialize and read by every thread without a lock.
    std::atomic<DeviceControlClientInterface*> binding{nullptr};
    // The id last given to Connect, read through CopyDeviceId; Disconnect leaves it in place.
    Variant deviceId;
    // Starts off, so batches that arrive before EnableDelivery(true) are dequeued and dropped.
    std::atomic<bool> deliveryEnabled{false};
    // Stored under the state lock by SetReceiver, but loaded without it by DeliverQueued and the
    // early checks.
    std::atomic<DeviceCommunicationReceiver*> receiver{nullptr};

    // Serialises Initialize: two loads of the library would end with one binding's release of
    // the library under the other.
    std::mutex initializeLock;
    // Empty: the program's folder.
    QV::WString libraryPath;
    // Called by WaitForDeviceListChange between searches; SetPause replaces it.
    std::function<bool(uint32_t)> pause = SleepFor;
};

RCPtr<LDeviceCommunicationInterface> LDeviceCommunicationInterface::Create() {
    return RCPtr<LDeviceCommunicationInterface>(new LDeviceCommunicationInterface());
}

RCPtr<LDeviceCommunicationInterface> LDeviceCommunicationInterface::Create(const QV::WString& libraryPath) {
    return RCPtr<LDeviceCommunicationInterface>(new LDeviceCommunicationInterface(libraryPath));
}

// An empty path makes Initialize use the binding's default constructor.
LDeviceCommunicationInterface::LDeviceCommunicationInterface()
    : LDeviceCommunicationInterface(QV::WString()) {}

LDeviceCommunicationInterface::LDeviceCommunicationInterface(const QV::WString& libraryPath)
    : mPrivate(std::make_unique<Private>()) {
    Private& p = *mPrivate;
    p.libraryPath = libraryPath;
    p.worker = RCPtr<LDeviceCommunicationThreadWorker>(new LDeviceCommunicationThreadWorker());
    // The event the threader waits on; OnDeviceValues sets it after each queued batch.
    p.wakeEvent = QV::LEvent::Create(true);
    // A reference of the constructor's own keeps the count above zero while the threader takes
    // its reference, so no release below can destroy the object under construction.
    AddRef();
    {
        // The threader keeps its own reference to this object as the worker's parameter; this
        // temporary one ends with the block.
        RCPtr<QV::LRefCountedObject> self(this);
        p.threader =
            QV::LEventGatedThreader::Create(p.wakeEvent, p.worker, self, QV::Thread::THREAD_PRIORITY_NORMAL);
    }
    Release();
    // Counts the threader's reference as internal; ReleaseInternalReferences takes it back out
    // once the threader is dropped.
    AddInternalReferences(1);
}

// Switching delivery off first waits for a drain under way, so the receiver is not called while
// the binding is torn down.
LDeviceCommunicationInterface::~LDeviceCommunicationInterface() {
    Private& p = *mPrivate;
    EnableDelivery(false);
    // The library makes no callback once the device is disconnected and it is released.
    std::unique_ptr<DeviceControlClientInterface> binding(p.binding.exchange(nullptr));
    if (binding) {
        binding->DisconnectDevice(CopyDeviceId());
        binding.reset();
    }
    p.receiver.store(nullptr);
}

// Moves the threader out of Private before dropping it, so a second call finds it null and does
// not take the internal reference back twice.
int32_t LDeviceCommunicationInterface::ReleaseInternalReferences() {
    RCPtr<QV::LEventGatedThreader> threader = mPrivate->threader;
    mPrivate->threader = nullptr;
    if (threader) {
        // Stops and joins the thread; the reference it held as its parameter goes with it.
        threader = nullptr;
        AddInternalReferences(-1);
    }
    return LRefCountedObject::ReleaseInternalReferences();
}

// The binding is stored only once fully constructed, so a thread that loads it sees either null or
// a complete binding; a second call creates nothing.
int32_t LDeviceCommunicationInterface::Initialize() {
    Private& p = *mPrivate;
    std::lock_guard<std::mutex> guard(p.initializeLock);
    if (p.binding.load() != nullptr) {
        return 1;
    }
    DeviceControlClientInterface* binding = nullptr;
    try {
        binding = p.libraryPath.IsEmpty() ? new DeviceControlClientInterface()
                                          : new DeviceControlClientInterface(p.libraryPath);
    } catch (const std::bad_alloc&) {
        return E_FAIL;
    }
    p.binding.store(binding);
    return 0;
}

bool LDeviceCommunicationInterface::IsOnline() {
    return true;
}

bool LDeviceCommunicationInterface::EchoToReceiver(int64_t value) {
    Private& p = *mPrivate;
    if (p.receiver.load() == nullptr) {
        return false;
    }
    // The flag is read before any lock and returned even when the receiver is removed before
    // delivery.
    const bool online = IsOnline();
    Variant pair[2];
    pair[0].Set(Variant::Int64, &value, sizeof(value));
    const uint8_t onlineByte = online ? 1 : 0;
    pair[1].Set(Variant::Bool, &onlineByte, sizeof(onlineByte));
    Variant echo;
    echo.SetList(pair, 2);
    RCPtr<DeviceParamValues> values = DeviceParamValues::Create();
    values->SetFromValue(ParamDescriptor(kEchoParamID), echo);

    // Delivered after the state lock is let go of: the receiver takes its own locks, which other
    // threads hold while they take the state lock. A receiver that counts references (the root
    // module) is held for the delivery, so a concurrent removal cannot free it under the call.
    DeviceCommunicationReceiver* receiver = nullptr;
    RCPtr<QV::LRefCountedObject> held;
    {
        CAutoLock lock(p.stateLock);
        receiver = p.receiver.load();
        // Null for a receiver that does not count references, which is then called without a held
        // reference.
        held = dynamic_cast<QV::LRefCountedObject*>(receiver);
    }
    // A receiver removed after the first check is null here, so nothing is delivered.
    if (receiver != nullptr) {
        receiver->ReceiveDeviceValues(values);
    }
    return online;
}

// Taking and dropping the lock is the whole effect: it returns once any other thread's current
// hold of the state lock ends.
void LDeviceCommunicationInterface::Synchronize() {
    CAutoLock lock(mPrivate->stateLock);
}

void LDeviceCommunicationInterface::Start() {}

int32_t LDeviceCommunicationInterface::FindDevices(Array<Variant>& devices) {
    devices.SetCount(1);
    return 0;
}

int32_t LDeviceCommunicationInterface::WaitForDeviceListChange(const Array<QV::_GUID>& guids,
                                                               Array<Variant>& devices, uint32_t timeout) {
    DeviceControlClientInterface* binding = mPrivate->binding.load();
    if (binding == nullptr) {
        return kNoBinding;
    }
    // Each search is compared with the list as it was passed in, not with the search before.
    const Array<Variant> before = devices;
    // Only the pauses count, so the number of searches does not depend on how long each takes.
    uint64_t waited = 0;
    for (;;) {
        Variant found;
        if (binding->FindRemoteDevices(guids.GetData(), guids.GetCount(), found, 0) < 0) {
            // Every earlier search found the list unchanged, so it is as the caller passed it.
            return E_FAIL;
        }
        RefillDevices(found, devices);
        if (!SameDevices(devices, before)) {
            return 0;
        }
        // With timeout 600 the searches run at waited 0, 250, 500 and 750, and the last returns 1
        // if the list is still unchanged; with timeout 0 there is one search and no pause.
        if (waited >= timeout) {
            return 1;
        }
        // A pause cut short ends the wait at once, without one more search.
        if (mPrivate->pause(kSearchPause)) {
            return 1;
        }
        waited += kSearchPause;
    }
}

int32_t LDeviceCommunicationInterface::ListRemoteDevices(const Array<QV::_GUID>& guids,
                                                         Array<Variant>& devices) {
    DeviceControlClientInterface* binding = mPrivate->binding.load();
    if (binding == nullptr) {
        return kNoBinding;
    }
    Variant found;
    const int32_t result = binding->FindRemoteDevices(guids.GetData(), guids.GetCount(), found, 1);
    if (result >= 0) {
        RefillDevices(found, devices);
    }
    return result;
}

// The id is stored before the library call, so values and requests that follow use it, and it
// stays stored even when ConnectDevice fails; this object is the callback's context.
int32_t LDeviceCommunicationInterface::Connect(const Variant& deviceId) {
    DeviceControlClientInterface* binding = mPrivate->binding.load();
    if (binding == nullptr) {
        return kNoBinding;
    }
    {
        CAutoLock lock(mPrivate->stateLock);
        mPrivate->deviceId = deviceId;
    }
    return binding->ConnectDevice(deviceId, &LDeviceCommunicationInterface::OnDeviceValues, this);
}

// Like the forwarding calls below, passes the id last given to Connect, copied under the state
// lock so that the library is called with no lock held.
int32_t LDeviceCommunicationInterface::RequestParamRanges(const QV::ParamRanges& ranges) {
    DeviceControlClientInterface* binding = mPrivate->binding.load();
    return binding != nullptr ? binding->RequestParamRanges(CopyDeviceId(), ranges) : kNoBinding;
}

int32_t LDeviceCommunicationInterface::RequestParamValues(const QV::ParamDescriptors& descriptors) {
    DeviceControlClientInterface* binding = mPrivate->binding.load();
    return binding != nullptr ? binding->RequestParamValues(CopyDeviceId(), descriptors) : kNoBinding;
}

int32_t LDeviceCommunicationInterface::RequestParamValue(const ParamDescriptor& descriptor) {
    DeviceControlClientInterface* binding = mPrivate->binding.load();
    return binding != nullptr ? binding->RequestParamValue(CopyDeviceId(), descriptor) : kNoBinding;
}

int32_t LDeviceCommunicationInterface::GetParamRanges(int32_t a, int32_t b) {
    DeviceControlClientInterface* binding = mPrivate->binding.load();
    return binding != nullptr ? binding->GetParamRanges(CopyDeviceId(), a, b) : kNoBinding;
}

int32_t LDeviceCommunicationInterface::GetParamValues(int32_t a, int32_t b) {
    DeviceControlClientInterface* binding = mPrivate->binding.load();
    return binding != nullptr ? binding->GetParamValues(CopyDeviceId(), a, b) : kNoBinding;
}

// With a binding, every id goes to the library, the interface's own ids included.
int32_t LDeviceCommunicationInterface::GetParamValue(const ParamDescriptor& descriptor, Variant& value) {
    DeviceControlClientInterface* binding = mPrivate->binding.load();
    if (binding != nullptr) {
        return binding->GetParamValue(CopyDeviceId(), descriptor, value);
    }
    switch (descriptor.paramID) {
        case kOnlineParamID: {
            const uint8_t online = IsOnline() ? 1 : 0;
            value.Set(Variant::Bool, &online, sizeof(online));
            return 0;
        }
        case kDeviceParamID:
            return GetDeviceParamValue(value);
        case kMakerNameParamID:
        case kProgramNameParamID: {
            int32_t index = 0;
            GetDeviceIndex(index);
            // The maker's name sits at the device index and the program's at the next, so with
            // index 0, id -10 reads entry 1.
            const int32_t entry = index + (descriptor.paramID == kProgramNameParamID ? 1 : 0);
            // An index that would step outside the two names fails instead of reading past them.
            if (entry < 0 || entry >= static_cast<int32_t>(std::size(kNames))) {
                return E_FAIL;
            }
            value.SetString(kNames[entry]);
            return 0;
        }
        default:
            return E_FAIL;
    }
}

// The receiver check comes first, so without a receiver even writes meant for the library fail;
// the echo needs no binding.
int32_t LDeviceCommunicationInterface::SetParamValue(const ParamDescriptor& descriptor,
                                                     const Variant& value) {
    if (mPrivate->receiver.load() == nullptr) {
        return E_FAIL;
    }
    const int32_t id = descriptor.paramID;
    if (id == kEchoParamID) {
        return EchoToReceiver(value.ToInt64()) ? 0 : 1;
    }
    // For example, -241 is refused here before the library sees it.
    if (id >= kFirstRefusedParamID && id <= kLastRefusedParamID) {
        return E_FAIL;
    }
    DeviceControlClientInterface* binding = mPrivate->binding.load();
    if (binding != nullptr) {
        return binding->SetParamValue(CopyDeviceId(), descriptor, value);
    }
    return id == kDeviceParamID ? SetDeviceParamValue(value) : E_FAIL;
}

int32_t LDeviceCommunicationInterface::SetParamValues(const QV::ParamValues& values) {
    DeviceControlClientInterface* binding = mPrivate->binding.load();
    return binding != nullptr ? binding->SetParamValues(CopyDeviceId(), values) : kNoBinding;
}

bool LDeviceCommunicationInterface::IsConnected() {
    return true;
}

int32_t LDeviceCommunicationInterface::GetConnectedDeviceId(Variant& deviceId) {
    if (mPrivate->binding.load() == nullptr) {
        return kNoBinding;
    }
    {
        CAutoLock lock(mPrivate->stateLock);
        deviceId = mPrivate->deviceId;
    }
    return IsConnected() ? 0 : kNotConnected;
}

// The stored id is not cleared, so GetConnectedDeviceId still reports it afterwards.
int32_t LDeviceCommunicationInterface::Disconnect() {
    DeviceControlClientInterface* binding = mPrivate->binding.load();
    return binding != nullptr ? binding->DisconnectDevice(CopyDeviceId()) : kNoBinding;
}

int32_t LDeviceCommunicationInterface::GetDeviceInfo(const Variant& deviceId, QV::DeviceInfo& info) {
    DeviceControlClientInterface* binding = mPrivate->binding.load();
    return binding != nullptr ? binding->GetDeviceInfo(deviceId, info) : kNoBinding;
}

int32_t LDeviceCommunicationInterface::GetDeviceParamValue(Variant& value) {
    DeviceControlClientInterface* binding = mPrivate->binding.load();
    return binding != nullptr ? binding->GetParamValue(CopyDeviceId(), ParamDescriptor(kDeviceParamID), value)
                              : kNoBinding;
}

int32_t LDeviceCommunicationInterface::SetDeviceParamValue(const Variant& value) {
    DeviceControlClientInterface* binding = mPrivate->binding.load();
    return binding != nullptr ? binding->SetParamValue(CopyDeviceId(), ParamDescriptor(kDeviceParamID), value)
                              : kNoBinding;
}

int32_t LDeviceCommunicationInterface::GetDeviceIndex(int32_t& index) {
    index = 0;
    return 0;
}

// The flag is cleared before the lock is taken, so a drain under way drops its remaining batches;
// taking the lock then waits for that drain to end.
void LDeviceCommunicationInterface::EnableDelivery(bool enable) {
    mPrivate->deliveryEnabled.store(enable);
    if (!enable) {
        CAutoLock lock(mPrivate->workerLock);
    }
}

bool LDeviceCommunicationInterface::IsDeliveryEnabled() const {
    return mPrivate->deliveryEnabled.load();
}

void LDeviceCommunicationInterface::SetReceiver(DeviceCommunicationReceiver* receiver) {
    // Under the state lock, so an echo either takes its reference to the old receiver before it
    // is removed or sees the new one.
    CAutoLock lock(mPrivate->stateLock);
    mPrivate->receiver.store(receiver);
}

void LDeviceCommunicationInterface::SetPause(std::function<bool(uint32_t milliseconds)> pause) {
    mPrivate->pause = pause ? std::move(pause) : SleepFor;
}

// A null context or null values are ignored.
void LDeviceCommunicationInterface::OnDeviceValues(void* context, int32_t /*reserved*/,
                                                   const Variant* values) {
    if (context == nullptr || values == nullptr) {
        return;
    }
    Private& p = *static_cast<LDeviceCommunicationInterface*>(context)->mPrivate;
    // Nothing may leave a callback of the library: a batch that cannot be copied is lost.
    try {
        RCPtr<DeviceParamValues> copy = DeviceParamValues::Create();
        // Copies the library's value list into the wrapper's Variant part; only this copy is
        // queued.
        static_cast<Variant&>(*copy) = *values;
        // A batch the queue refuses is dropped without waking the worker.
        if (p.queue.Enqueue(copy) < 0) {
            return;
        }
    } catch (const std::bad_alloc&) {
        return;
    }
    // Set after the batch is queued, so the worker it wakes finds the batch.
    p.wakeEvent->Set();
}

// Loops until the queue is empty, so one wake drains batches queued by several callbacks.
void LDeviceCommunicationInterface::DeliverQueued() {
    Private& p = *mPrivate;
    CAutoLock lock(p.workerLock);
    while (p.queue.GetQueuedCount() > 0) {
        RCPtr<DeviceParamValues> values = p.queue.Dequeue();
        DeviceCommunicationReceiver* receiver = p.receiver.load();
        // Batches are dequeued even while delivery is off or no receiver is set, so they are
        // discarded, not kept for later; the flag and the receiver are read again for each batch.
        if (!p.deliveryEnabled.load() || receiver == nullptr) {
            continue;
        }
        // A batch the receiver cannot take (say, an id the model refuses) must not end the
        // worker's thread, and with it the process.
        try {
            receiver->ReceiveDeviceValues(values);
        } catch (...) {
        }
    }
}

// Returns a copy, so the lock is released before the caller passes the id to the library.
Variant LDeviceCommunicationInterface::CopyDeviceId() {
    CAutoLock lock(mPrivate->stateLock);
    return mPrivate->deviceId;
}

// A result that is not a list, or whose length is 4 or less, empties the caller's list; otherwise
// the list is resized to the item count and refilled in order, replacing what was there.
void LDeviceCommunicationInterface::RefillDevices(const Variant& found, Array<Variant>& devices) {
    if (found.kind != Variant::List || found.length <= 4) {
        devices.SetCount(0);
        return;
    }
    const uint32_t count = found.GetListCount();
    devices.SetCount(count);
    for (uint32_t i = 0; i < count; ++i) {
        found.GetListItem(i, devices.GetAt(i));
    }
}
