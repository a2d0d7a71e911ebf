/*
 * Owns the parameter model (root module, cache and device communication interface), turns the
 * root's changes into notifications posted on the main notification centre, and runs a polling
 * loop that watches the device list and retries a pending connection. Initialize must build the
 * handler, interface, cache and root before the rest has anything to act on; every method checks
 * for a missing root or interface. Edit requests arrive as change-request notifications and reach
 * the root only while the derived connection state is DeviceConnected. The polling loop runs as
 * DoWork on a retriggerable threader. StartPolling, RequestStop and StopPolling coordinate with it
 * through stopRequested, the wake event and the run-ended event, and the engine's lock guards the
 * selected device, the device list and the state.
 */
#include "Engine/PresetEditorCommon/RootModuleEngine.h"

#include <mutex>
#include <new>

#include "DeviceControl/GeneratedCode/Engine/Inc/DeviceParameters.h"
#include "RIZozivirod/Notification/MainNotificationCenter.h"
#include "RIZozivirod/ObjectBase/Holder.h"
#include "RIZozivirod/ObjectBase/RefCountedPair.h"
#include "RIZozivirod/ObjectBase/Wrapper.h"
#include "RIZozivirod/Utilities/Storage/Exception.h"
#include "RIZozivirod/Utilities/Storage/Result.h"

namespace {

using ParamChangePair = QV::LPair<QV::ParamDescriptor, QV::Variant, QV::ParamDescriptorToString>;
using ParamValuesWrapper = QV::LWrapper<QV::ParamValues, QV::LRefCountedObject>;

// The first three are posted by this file; the change request is the one it handles, through the
// handler registered in Initialize.
constexpr const QV::WChar* kStateChange = u"NID_PARAM_MODULE_STATE_CHANGE";
constexpr const QV::WChar* kConnectionStateChange = u"NID_DEVICE_CONNECTION_STATE_CHANGE";
constexpr const QV::WChar* kRemoteDeviceListChange = u"NID_REMOTE_DEVICE_LIST_CHANGE";
constexpr const QV::WChar* kChangeRequest = u"NID_PARAM_MODULE_CHANGE_REQ";

// A polling pass: the waiting search's time-out, or the pause after a listing or while polling is
// off.
constexpr uint32_t kPollingPause = 1500;
// Waiting searches between two listings.
constexpr uint32_t kSearchesPerListing = 8;
// StopPolling tests the run this often, 1 ms apart.
constexpr uint32_t kStopPollingTests = 10000;

// Posted, never sent: handlers run later, on the user-interface thread.
void Post(const QV::WChar* name, const QV::RCPtr<QV::LRefCountedObject>& payload) {
    // Without a main centre the payload is dropped and nothing is posted.
    QV::RCPtr<QV::LNotificationCenter> centre = QV::GetMainNotificationCenter();
    if (centre) {
        centre->PostNotification(name, payload);
    }
}

// The process-wide engine, guarded by a mutex of its own rather than the engine's lock.
struct EngineReference {
    std::mutex lock;
    QV::RCPtr<LRootModuleEngine> engine;
};

// Made on first use and never destroyed; the application clears it before it ends.
EngineReference& GetEngineReference() {
    // A function-local static is initialised once, even when first called from several threads at
    // the same time.
    static auto* reference = new EngineReference();
    return *reference;
}

// The same empty array is passed as the filter to every search and listing below.
const QV::Array<QV::_GUID>& NoDeviceFilter() {
    static const auto* filter = new QV::Array<QV::_GUID>();
    return *filter;
}

}  // namespace

// The copy is taken under the lock, so the caller keeps its own reference even if the engine is
// replaced right after.
QV::RCPtr<LRootModuleEngine> GetRootModuleEngine() {
    EngineReference& reference = GetEngineReference();
    std::lock_guard hold(reference.lock);
    return reference.engine;
}

void SetRootModuleEngine(const QV::RCPtr<LRootModuleEngine>& engine) {
    EngineReference& reference = GetEngineReference();
    QV::RCPtr<LRootModuleEngine> previous;
    {
        std::lock_guard hold(reference.lock);
        previous = reference.engine;
        reference.engine = engine;
    }
    // An engine released here may wait for its polling thread: not under the lock.
    previous = nullptr;
}

QV::RCPtr<LRootModuleEngine> LRootModuleEngine::Create() {
    // Production engines pause and wait on the system clock.
    return QV::RCPtr<LRootModuleEngine>(new LRootModuleEngine(GetSystemEngineClock()));
}

// A null clock falls back to the system clock, so clock is never null after construction.
LRootModuleEngine::LRootModuleEngine(std::shared_ptr<IEngineClock> engineClock)
    : pollingThread(std::make_unique<QV::RetriggerableThreader>(QV::WString())),
      pollingRunEnded(QV::LEvent::Create(true)),
      pollingWake(QV::LEvent::Create(true)),
      clock(engineClock ? std::move(engineClock) : GetSystemEngineClock()) {}

// Delivery is switched off first, so no received value reaches a root that is being dismantled.
// The threader is released before root and communication, which a polling run reads.
LRootModuleEngine::~LRootModuleEngine() {
    if (root) {
        root->DisableDelivery();
    }
    pollingThread.reset();
    root = nullptr;
    cache = nullptr;
    communication = nullptr;
    selectedDevice.Clear();
    deviceList.RemoveAll();
    mHandler = nullptr;
}

QV::RCPtr<LDeviceCommunicationInterface> LRootModuleEngine::CreateCommunicationInterface() {
    return LDeviceCommunicationInterface::Create();
}

int32_t LRootModuleEngine::Initialize(int32_t firstParamID) {
    try {
        // An allocation failure here returns before anything else exists.
        mHandler = Handler::Create(this);
    } catch (const std::bad_alloc&) {
        return QV::E_FAIL;
    }
    QV_CHECK_RESULT(mHandler->AddHandler(&LRootModuleEngine::OnParamChangeRequest,
                                         QV::GetMainNotificationCenter(), kChangeRequest, 0));

    // A null interface is allowed: the engine then runs offline on its cache.
    communication = CreateCommunicationInterface();
    if (communication) {
        // The waiting search pauses on the engine's clock, and a stop cuts its pause short too.
        communication->SetPause([clock = clock, wake = pollingWake](uint32_t milliseconds) {
            return clock->Pause(*wake, milliseconds);
        });
    }
    cache = LParamCache::Create(kDeviceParameterCount);
    QV::Array<QV::Variant> devices;
    // With no interface, or one whose Initialize fails, no search is made and the root is created
    // offline.
    noLibrary = !communication || communication->Initialize() < 0;
    if (!noLibrary) {
        communication->FindDevices(devices);
    }
    root = LRootModule::Create(noLibrary);
    // The root keeps a raw pointer to this engine as the callback context.
    root->Initialize(&LRootModuleEngine::RootChangeCallback, this, cache, communication, firstParamID);
    initialized = true;

    // Publishes the whole preset range once, so listeners start from the cache's defaults; a range
    // of more than two ids goes out as one list notification.
    RefreshParamValues(QV::ParamDescriptors(QV::ParamRange{firstParamID, kDeviceParameterCount}));
    if (!noLibrary && devices.GetCount() > 0) {
        // keepWhenPresent is false, so a failed first connection clears the selection instead of
        // leaving a retry pending.
        ConnectDevice(devices.GetAt(0), false);
    } else {
        // Without a connection attempt the state must still be known, or every edit would be
        // refused although the model works on its cache.
        EvaluateConnectionState();
    }
    return QV::S_OK;
}

int32_t LRootModuleEngine::GetFirstParamID() {
    return root ? root->GetFirstParamID() : 0;
}

int32_t LRootModuleEngine::SetParamValue(const QV::ParamDescriptor& descriptor, const QV::Variant& value) {
    // Edits are refused unless connected. A failing write re-evaluates the state, so a lost
    // connection becomes visible.
    if (state.load() != DeviceConnected || !root) {
        return QV::E_FAIL;
    }
    const int32_t result = root->SetParamValue(descriptor, value);
    if (result < 0) {
        EvaluateConnectionState();
    }
    return result;
}

namespace {

// Makes room for count values from startIndex on and gives each its id; false when the array cannot
// hold them.
bool PrepareValues(const QV::ParamRange& range, QV::Array<QV::ParamValue>& out, int32_t startIndex) {
    // A negative start index replaces the contents: the array is emptied and filled from 0. For
    // example, start -1 and count 5 give 5 elements, while start 3 and count 5 need 8, and
    // elements beyond that are kept.
    if (startIndex < 0) {
        out.RemoveAll();
        startIndex = 0;
    }
    // A negative count is treated as zero, so only the clearing can happen.
    const uint32_t count = range.count > 0 ? static_cast<uint32_t>(range.count) : 0;
    // The sum is formed in 64 bits, so a large start index cannot wrap past the limit check.
    const uint64_t needed = static_cast<uint64_t>(startIndex) + count;
    if (needed > QV::Array<QV::ParamValue>::kMaxCount) {
        return false;
    }
    if (out.GetCount() < needed && out.SetCount(static_cast<uint32_t>(needed)) < 0) {
        return false;
    }
    for (uint32_t offset = 0; offset < count; ++offset) {
        QV::ParamValue& element = out.GetAt(static_cast<uint32_t>(startIndex) + offset);
        element.descriptor.paramID = OffsetParamID(range.firstParamID, offset);
        element.descriptor.qualifier.Clear();
        element.value.Clear();
    }
    return true;
}

uint32_t FirstIndex(int32_t startIndex) {
    return startIndex < 0 ? 0 : static_cast<uint32_t>(startIndex);
}

}  // namespace

int32_t LRootModuleEngine::GetParamValues(const QV::ParamRange& range, QV::Array<QV::ParamValue>& out,
                                          int32_t startIndex) {
    if (!PrepareValues(range, out, startIndex)) {
        return QV::E_INVALIDARG;
    }
    if (!root) {
        return QV::S_OK;
    }
    const uint32_t first = FirstIndex(startIndex);
    for (int32_t offset = 0; offset < range.count; ++offset) {
        QV::ParamValue& element = out.GetAt(first + static_cast<uint32_t>(offset));
        // A failed read leaves only that element empty; the call still succeeds.
        if (root->GetParamValue(element.descriptor, element.value) < 0) {
            element.value.Clear();
        }
    }
    return QV::S_OK;
}

int32_t LRootModuleEngine::GetParamValueDefaults(const QV::ParamRange& range, QV::Array<QV::ParamValue>& out,
                                                 int32_t startIndex) {
    if (!PrepareValues(range, out, startIndex)) {
        return QV::E_INVALIDARG;
    }
    if (!root) {
        return QV::S_OK;
    }
    const uint32_t first = FirstIndex(startIndex);
    for (int32_t offset = 0; offset < range.count; ++offset) {
        QV::ParamValue& element = out.GetAt(first + static_cast<uint32_t>(offset));
        QV::RCPtr<LParameterizedModule> module = root->GetModule(element.descriptor.paramID);
        // Ids that no module serves keep the empty value set by PrepareValues.
        if (module) {
            element.value = module->GetParamValueDefault(element.descriptor.paramID);
        }
    }
    return QV::S_OK;
}

int32_t LRootModuleEngine::RefreshParamValues(const QV::ParamDescriptors& descriptors) {
    const uint32_t count = descriptors.GetListCount();
    // An empty list or a missing root posts nothing.
    if (count == 0 || !root) {
        return QV::S_OK;
    }
    QV::Array<QV::ParamValue> values;
    values.SetCount(count);
    // Read and posted under the root's lock, so no change reported meanwhile is overtaken by the
    // older values read here.
    QV::CAutoLock hold(root->GetLock());
    for (uint32_t item = 0; item < count; ++item) {
        QV::ParamValue& element = values.GetAt(item);
        descriptors.GetDescriptorAt(item, element.descriptor.paramID, element.descriptor.qualifier);
        root->GetParamValue(element.descriptor, element.value);
    }
    OnModuleChange(values);
    return QV::S_OK;
}

// Static trampoline for the root's callback; a null context or change list is ignored, and it
// returns S_OK in every case.
int32_t LRootModuleEngine::RootChangeCallback(void* context, QV::IArray<QV::ParamValue>* changes) {
    if (context != nullptr && changes != nullptr) {
        static_cast<LRootModuleEngine*>(context)->OnModuleChange(*changes);
    }
    return QV::S_OK;
}

void LRootModuleEngine::OnModuleChange(QV::IArray<QV::ParamValue>& changes) {
    const uint32_t count = changes.GetCount();
    // More than two changes go out as one list notification; one or two go out as separate
    // descriptor–value pairs. So 3 changes make 1 notification, and 2 changes make 2.
    if (count > 2) {
        QV::RCPtr<ParamValuesWrapper> list = ParamValuesWrapper::Create();
        QV::ParamDescriptors::SetFromValues(*list, changes.GetData(), count);
        Post(kStateChange, list);
        return;
    }
    for (uint32_t item = 0; item < count; ++item) {
        const QV::ParamValue& change = changes.GetAt(item);
        PostValueChange(change.descriptor, change.value);
    }
}

void LRootModuleEngine::PostValueChange(const QV::ParamDescriptor& descriptor, const QV::Variant& value) {
    Post(kStateChange, ParamChangePair::Create(descriptor, value));
}

void LRootModuleEngine::PostState(DeviceConnectionState newState) {
    QV::RCPtr<QV::LHolder<DeviceConnectionState>> holder = QV::LHolder<DeviceConnectionState>::Create();
    holder->SetValue(newState);
    Post(kConnectionStateChange, holder);
}

void LRootModuleEngine::PostDeviceListCount(uint32_t count) {
    QV::RCPtr<QV::LHolder<unsigned int>> holder = QV::LHolder<unsigned int>::Create();
    holder->SetValue(count);
    Post(kRemoteDeviceListChange, holder);
}

// The payload must be a descriptor–value pair. The request is applied only while connected, a
// failure re-evaluates the state, and S_FALSE is returned whatever happened.
int32_t LRootModuleEngine::OnParamChangeRequest(const QV::RCPtr<QV::LNotificationDistributor>& /*sender*/,
                                                const QV::RCPtr<QV::LNotification>& notification) {
    QV::RCPtr<ParamChangePair> pair;
    if (notification) {
        pair = notification->GetParam();
    }
    if (pair && state.load() == DeviceConnected && root) {
        if (root->SetParamValue(pair->first, pair->second) < 0) {
            EvaluateConnectionState();
        }
    }
    return QV::S_FALSE;
}

int32_t LRootModuleEngine::ReleaseInternalReferences() {
    // Polling is stopped first, so the run's internal reference is given back before the counts
    // are tested. S_OK only when no internal reference and exactly one outside reference remain.
    StopPolling();
    UnregisterAll();
    return GetInternalRefCount() == 0 && GetRefCount() == 1 ? QV::S_OK : QV::E_FAIL;
}

// ---------------------------------------------------------------------------------------------
// Connection

bool LRootModuleEngine::IsDeviceConnected(const QV::Variant& deviceId) {
    // An empty id, a missing interface or a failed info query all count as not connected.
    if (deviceId.kind == QV::Variant::Empty || !communication) {
        return false;
    }
    QV::DeviceInfo info{};
    return communication->GetDeviceInfo(deviceId, info) >= 0 && info.IsConnected();
}

bool LRootModuleEngine::IsSelectedDeviceConnected() {
    // The lock guards selectedDevice against ConnectDevice and DisconnectDevice.
    QV::CAutoLock hold(lock);
    return IsDeviceConnected(selectedDevice);
}

void LRootModuleEngine::EvaluateConnectionState() {
    QV::CAutoLock hold(lock);
    // The interface being connected gives DeviceConnected; otherwise a pending connection gives
    // DeviceConnectPending; otherwise DeviceNone. A notification is posted only when the state
    // changes, and under the lock, so concurrent evaluations post in order.
    DeviceConnectionState newState = DeviceNone;
    if (communication && communication->IsConnected()) {
        newState = DeviceConnected;
    } else if (connectPending) {
        newState = DeviceConnectPending;
    }
    if (newState != state.load()) {
        state = newState;
        PostState(newState);
    }
}

int32_t LRootModuleEngine::ConnectDevice(const QV::Variant& deviceId, bool keepWhenPresent) {
    // While this flag is set, DisconnectDevice neither evaluates the state nor stops polling; both
    // are done once, at the end of this method.
    connecting = true;
    DisconnectDevice();
    int32_t result = QV::E_FAIL;
    bool startPolling = false;
    {
        QV::CAutoLock hold(lock);
        result = root ? root->Connect(deviceId) : QV::E_FAIL;
        if (result >= 0) {
            selectedDevice = deviceId;
            // Polling starts only when the device also reports itself connected.
            startPolling = IsDeviceConnected(deviceId);
        } else if (keepWhenPresent && IsDeviceConnected(deviceId)) {
            // The polling loop retries the connection.
            connectPending = true;
            selectedDevice = deviceId;
            startPolling = true;
        } else {
            // A failure without keepWhenPresent forgets the device, so no retry happens.
            selectedDevice.Clear();
        }
    }
    // Outside the lock: a run that is stopping needs it to end its pass.
    if (startPolling) {
        StartPolling();
    }
    connecting = false;
    EvaluateConnectionState();
    // After a failure that left nothing selected the state is DeviceNone, so a running loop is
    // asked to stop unless polling is enabled.
    RequestStopPolling();
    return result;
}

int32_t LRootModuleEngine::DisconnectDevice() {
    // -1 is returned when there is no interface.
    int32_t result = -1;
    {
        QV::CAutoLock hold(lock);
        connectPending = false;
        selectedDevice.Clear();
        if (communication) {
            result = communication->Disconnect();
        }
    }
    if (!connecting.load()) {
        EvaluateConnectionState();
        RequestStopPolling();
    }
    return result;
}

int32_t LRootModuleEngine::FindDevices(QV::Array<QV::Variant>& out) {
    return communication ? communication->FindDevices(out) : -1;
}

// ---------------------------------------------------------------------------------------------
// Polling

int32_t LRootModuleEngine::Enable(bool on) {
    // Setting the current value again does nothing and returns S_OK.
    if (on == pollingEnabled.load()) {
        return QV::S_OK;
    }
    pollingEnabled = on;
    if (!on) {
        RequestStopPolling();
        return QV::S_OK;
    }
    // Only the first enable runs a zero-wait search. Its result is kept, so a failing first search
    // keeps every later enable off and returns the same failure.
    if (!firstSearchDone) {
        QV::Array<QV::Variant> found;
        firstSearchResult =
            communication ? communication->WaitForDeviceListChange(NoDeviceFilter(), found, 0) : QV::E_FAIL;
        firstSearchDone = true;
    }
    if (firstSearchResult < 0) {
        pollingEnabled = false;
    } else {
        StartPolling();
    }
    return firstSearchResult;
}

int32_t LRootModuleEngine::GetDeviceList(QV::Array<QV::Variant>& out) {
    // With polling on, the list kept by the loop is returned without a new search.
    if (pollingEnabled.load()) {
        QV::CAutoLock hold(lock);
        out = deviceList;
        return QV::S_OK;
    }
    // Searched outside the lock into a list of its own: a polling run that is ending may still read
    // the engine's list.
    QV::Array<QV::Variant> found;
    const int32_t result =
        communication ? communication->WaitForDeviceListChange(NoDeviceFilter(), found, 0) : QV::E_FAIL;
    QV::CAutoLock hold(lock);
    // The engine's list takes the search's output even when the search fails; only on success is
    // it copied to out.
    deviceList = found;
    if (result < 0) {
        return result;
    }
    out = deviceList;
    return QV::S_OK;
}

bool LRootModuleEngine::IsPollingRunActive() {
    // A run counts as active while the threader reports itself busy.
    return pollingThread && pollingThread->IsBusy();
}

bool LRootModuleEngine::IsPollingThread() const {
    // The id is recorded at the start of each run.
    return pollingThreadId.load() == std::this_thread::get_id();
}

int32_t LRootModuleEngine::StartPolling() {
    if (!pollingThread) {
        return QV::E_FAIL;
    }
    // An active run that is not stopping is left alone (S_FALSE). A stopping run is waited for
    // first, and E_FAIL is returned if it does not end.
    if (IsPollingRunActive()) {
        if (!stopRequested.load()) {
            return QV::S_FALSE;
        }
        StopPolling();
        if (IsPollingRunActive()) {
            return QV::E_FAIL;
        }
    }
    stopRequested = false;
    // A stop that came after the last run's last pause would cut this run's first one short.
    pollingWake->Reset();
    // The run's reference to the engine counts as an internal one from here until the run ends, so
    // the last outside release still stops the loop.
    QV::RCPtr<QV::LThreadWorker> worker(this);
    AddInternalReferences(1);
    const int32_t result =
        pollingThread->Trigger(worker, nullptr, pollingRunEnded, QV::Thread::THREAD_PRIORITY_NORMAL);
    if (result < 0) {
        AddInternalReferences(-1);
        // When the trigger fails, the reference is given back and the engine is marked stopped, so
        // no caller waits for a run that never began.
        stopRequested = true;
        return result;
    }
    return QV::S_OK;
}

bool LRootModuleEngine::StopPolling() {
    if (!IsPollingRunActive()) {
        return true;
    }
    RequestStop();
    if (IsPollingThread()) {
        // The loop ends after its current pass; it cannot be waited for from within.
        return false;
    }
    // Up to 10000 waits of 1 ms on the engine's clock, roughly ten seconds, each ended early by
    // the run-ended event.
    for (uint32_t test = 0; test < kStopPollingTests; ++test) {
        if (!IsPollingRunActive()) {
            return true;
        }
        clock->WaitForEvent(*pollingRunEnded, 1);
    }
    return !IsPollingRunActive();
}

void LRootModuleEngine::RequestStopPolling() {
    // The run is kept while polling is enabled, during a connect, or when it is already stopping.
    if (!IsPollingRunActive() || stopRequested.load() || pollingEnabled.load() || connecting.load()) {
        return;
    }
    QV::CAutoLock hold(lock);
    const DeviceConnectionState current = state.load();
    // DeviceConnectPending keeps the loop so it can retry; DeviceNone, or connected while the
    // selected device is absent, stops it.
    if (current == DeviceNone || (current == DeviceConnected && !IsSelectedDeviceConnected())) {
        RequestStop();
    }
}

void LRootModuleEngine::RequestStop() {
    stopRequested = true;
    // The loop may be in a pause: it ends the pass at once.
    pollingWake->Set();
}

int LRootModuleEngine::DoWork(QV::RCPtr<QV::LRefCountedObject>& /*params*/) {
    // Lets StopPolling tell when it is called from inside the loop.
    pollingThreadId = std::this_thread::get_id();
    // Gives back the internal reference StartPolling counted for this run.
    struct RunReference {
        LRootModuleEngine* engine;
        ~RunReference() { engine->AddInternalReferences(-1); }
    } runReference{this};

    QV::RCPtr<QV::LNotificationCenter> centre = QV::GetMainNotificationCenter();
    // The run ends at once without a centre or an interface; the run reference is still given
    // back.
    if (!centre || !communication) {
        return 0;
    }
    QV::Array<QV::Variant> devices;
    uint32_t passes = 0;
    bool listAgain = false;
    while (!stopRequested.load()) {
        // Each pass first retries a pending connection when the selected device is present.
        // Success clears the pending flag and posts DeviceConnected.
        if (IsSelectedDeviceConnected()) {
            EvaluateConnectionState();
            QV::CAutoLock hold(lock);
            if (state.load() == DeviceConnectPending && selectedDevice.kind != QV::Variant::Empty && root &&
                root->Connect(selectedDevice) >= 0) {
                connectPending = false;
                state = DeviceConnected;
                PostState(DeviceConnected);
            }
        }
        if (!pollingEnabled.load()) {
            // With polling off, the loop only serves retries, one per pause of 1500 ms.
            clock->Pause(*pollingWake, kPollingPause);
        } else if (!listAgain && passes < kSearchesPerListing) {
            ++passes;
            {
                QV::CAutoLock hold(lock);
                // The search starts from a copy of the current list, so the lock is not held
                // during the wait.
                devices = deviceList;
            }
            const int32_t result =
                communication->WaitForDeviceListChange(NoDeviceFilter(), devices, kPollingPause);
            // The result is published only for result 0 and when no stop came during the wait.
            if (!stopRequested.load() && result == 0) {
                QV::CAutoLock hold(lock);
                deviceList = devices;
                PostDeviceListCount(deviceList.GetCount());
            }
        } else {
            passes = 0;
            devices.RemoveAll();
            const int32_t result = communication->ListRemoteDevices(NoDeviceFilter(), devices);
            if (!stopRequested.load()) {
                if (result >= 0) {
                    listAgain = result == 1;
                    QV::CAutoLock hold(lock);
                    // A listing posts the count only when the list actually changed.
                    if (!(devices == deviceList)) {
                        deviceList = devices;
                        PostDeviceListCount(deviceList.GetCount());
                    }
                }
                // The pause after a listing is cut short by RequestStop through the wake event.
                clock->Pause(*pollingWake, kPollingPause);
            }
        }
    }
    return 0;
}
