/*
 * Exercises LDeviceCommunicationInterface in three states: created but not initialized,
 * initialized with no device-control library beside the program, and initialized over the
 * simulator library at kSimulatorPath. RecordingReceiver collects each delivered batch under a
 * mutex and wakes waiters through a condition variable, so a test thread can block until a given
 * number of batches has come in from the interface's worker or the library's threads. The fixture
 * swaps the interface's pause for one that only records the requested milliseconds, so timed
 * searches finish at once and their pauses can be counted. The simulator is steered through
 * SimulatorControl (results, echo, gates, storms), and its call counts and last arguments show
 * what reached the library.
 */
#include "Engine/PresetEditorCommon/DeviceCommunicationInterface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "DeviceControl/GeneratedCode/Engine/Inc/DeviceParameters.h"
#include "DeviceControl/GeneratedCode/Engine/ModuleTestSupport.h"
#include "Engine/PresetEditorCommon/DeviceControlSimulatorSupport.h"
#include "Engine/PresetEditorCommon/EngineTestSupport.h"
#include "RIZozivirod/Utilities/Storage/Result.h"

namespace {

using DeviceControlTestSupport::Int32;
using DeviceControlTestSupport::Items;
using DeviceControlTestSupport::kSimulatorPath;
using DeviceControlTestSupport::List;
using DeviceControlTestSupport::SimulatorControl;
using DeviceControlTestSupport::Text;
using QV::Array;
using QV::E_FAIL;
using QV::ParamDescriptor;
using QV::ParamValues;
using QV::RCPtr;
using QV::Variant;

// Long enough for any machine; a test that waits this long has failed.
constexpr auto kPatience = std::chrono::seconds(60);

// Built once from the simulator's device id and returned by reference, so every test compares
// against the same Variant.
const Variant& DeviceId() {
    static const Variant id = Text(DeviceControlSimulator::kDeviceId);
    return id;
}

// Wraps the raw bytes of number as an Int64 Variant; used to build the expected value of an echo.
Variant Int64(int64_t number) {
    Variant value;
    value.Set(Variant::Int64, &number, sizeof(number));
    return value;
}

// Stored as a single byte, 1 for true and 0 for false.
Variant Bool(bool flag) {
    const uint8_t byte = flag ? 1 : 0;
    Variant value;
    value.Set(Variant::Bool, &byte, sizeof(byte));
    return value;
}

// One entry of a batch, in the three parts ParamValues::GetItem hands out.
struct ReceivedValue {
    int32_t id;
    Variant qualifier;
    Variant value;
};

// Unpacks every item in list order. An item whose GetItem result is nonzero fails the expectation
// but is still appended.
std::vector<ReceivedValue> ValuesOf(const ParamValues& list) {
    std::vector<ReceivedValue> values;
    for (uint32_t i = 0; i < list.GetListCount(); ++i) {
        ReceivedValue item{};
        EXPECT_EQ(list.GetItem(i, item.value, item.id, item.qualifier), 0);
        values.push_back(item);
    }
    return values;
}

// Keeps every batch it is handed; an optional hook runs first, on the delivering thread.
class RecordingReceiver : public DeviceCommunicationReceiver {
public:
    // The hook runs before mLock is taken, so a hook that blocks or starts threads never holds the
    // receiver's lock; the batch is then copied and every waiter is woken.
    void ReceiveDeviceValues(const RCPtr<DeviceParamValues>& values) override {
        if (hook) {
            hook(*values);
        }
        std::lock_guard<std::mutex> guard(mLock);
        mBatches.push_back(*values);
        mChanged.notify_all();
    }

    // Returns false if fewer than count batches have arrived after kPatience; the predicate is
    // checked again on every wake.
    bool WaitForBatches(size_t count) {
        std::unique_lock<std::mutex> lock(mLock);
        return mChanged.wait_for(lock, kPatience, [&] { return mBatches.size() >= count; });
    }

    // Returns a copy taken under the lock, so callers can walk it while deliveries go on.
    std::vector<ParamValues> Batches() {
        std::lock_guard<std::mutex> guard(mLock);
        return mBatches;
    }

    // Flattens every batch's items in arrival order into one list.
    std::vector<ReceivedValue> Values() {
        std::vector<ReceivedValue> values;
        for (const ParamValues& batch : Batches()) {
            for (ReceivedValue& value : ValuesOf(batch)) {
                values.push_back(value);
            }
        }
        return values;
    }

    // Set before deliveries start; read on the delivering thread without the lock.
    std::function<void(const ParamValues&)> hook;

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    std::vector<ParamValues> mBatches;
};

// A latch a delivery can wait at.
class Latch {
public:
    // Once open it stays open, so a Wait that starts after Open returns at once.
    void Open() {
        std::lock_guard<std::mutex> guard(mLock);
        mOpen = true;
        mChanged.notify_all();
    }
    // Gives up without any signal after kPatience.
    void Wait() {
        std::unique_lock<std::mutex> lock(mLock);
        mChanged.wait_for(lock, kPatience, [&] { return mOpen; });
    }

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    bool mOpen = false;
};

// After SetFirstParamID(nullptr, 0, 0) on a fresh test root, asks the module holding each id for
// its default, in id order from 0 to kDeviceParameterCount - 1; these are the values the simulator
// is expected to report.
std::vector<Variant> ModelDefaults() {
    RCPtr<ModuleTestSupport::TestRoot> root = ModuleTestSupport::TestRoot::Create();
    root->SetFirstParamID(nullptr, 0, 0);
    std::vector<Variant> defaults;
    for (int32_t id = 0; id < kDeviceParameterCount; ++id) {
        defaults.push_back(root->GetModule(id)->GetParamValueDefault(id));
    }
    return defaults;
}

// Keeps the given order, which Same depends on.
Array<Variant> DeviceList(std::initializer_list<Variant> ids) {
    Array<Variant> list;
    for (const Variant& id : ids) {
        list.Add(id);
    }
    return list;
}

// Equal only when the counts match and each position holds an equal Variant.
bool Same(const Array<Variant>& a, const Array<Variant>& b) {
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

// Without Initialize only the interface's own ids -2, -9 and -10 are answered; -8 gives -1, and
// any other id gives E_FAIL. A failing read leaves the value empty.
TEST(DeviceCommunicationInterfaceTest, BeforeInitializeItAnswersItsOwnIdsAndNothingElse) {
    RCPtr<LDeviceCommunicationInterface> device = LDeviceCommunicationInterface::Create(kSimulatorPath);
    struct Row {
        int32_t id;
        int32_t result;
        Variant value;
    };
    const Row rows[] = {
        {-2, 0, Bool(true)}, {-9, 0, Text("Tarvel")}, {-10, 0, Text("Skylet Preset Editor")},
        {-8, -1, Variant()}, {-4, E_FAIL, Variant()}, {5, E_FAIL, Variant()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        Variant value;
        EXPECT_EQ(device->GetParamValue(ParamDescriptor(row.id), value), row.result);
        EXPECT_TRUE(value == row.value);
    }

    // Every call that needs the library returns -1, and the device list handed in comes back
    // unchanged.
    Array<Variant> devices = DeviceList({DeviceId()});
    Variant id;
    QV::DeviceInfo info{};
    EXPECT_EQ(device->Connect(DeviceId()), -1);
    EXPECT_EQ(device->Disconnect(), -1);
    EXPECT_EQ(device->RequestParamValues(QV::ParamDescriptors()), -1);
    EXPECT_EQ(device->RequestParamRanges(QV::ParamRanges()), -1);
    EXPECT_EQ(device->GetParamRanges(0, 0), -1);
    EXPECT_EQ(device->GetConnectedDeviceId(id), -1);
    EXPECT_EQ(device->GetDeviceInfo(DeviceId(), info), -1);
    EXPECT_EQ(device->SetDeviceParamValue(Int32(1)), -1);
    EXPECT_EQ(device->WaitForDeviceListChange(Array<QV::_GUID>(), devices, 0), -1);
    EXPECT_EQ(device->ListRemoteDevices(Array<QV::_GUID>(), devices), -1);
    EXPECT_TRUE(Same(devices, DeviceList({DeviceId()})));

    // Writes: -8 falls to the device value (-1 without a binding), everything else is refused.
    RecordingReceiver receiver;
    device->SetReceiver(&receiver);
    EXPECT_EQ(device->SetParamValue(ParamDescriptor(-8), Int32(1)), -1);
    EXPECT_EQ(device->SetParamValue(ParamDescriptor(3), Int32(1)), E_FAIL);
}

// Initialize succeeds even though every later library call fails.
TEST(DeviceCommunicationInterfaceTest, WithoutTheLibraryInitializeSucceedsAndEveryLibraryCallFails) {
    // The program's folder holds no device-control library.
    RCPtr<LDeviceCommunicationInterface> device = LDeviceCommunicationInterface::Create();
    EXPECT_EQ(device->Initialize(), 0);
    // A second Initialize returns 1 rather than 0.
    EXPECT_EQ(device->Initialize(), 1);
    RecordingReceiver receiver;
    device->SetReceiver(&receiver);

    EXPECT_EQ(device->Connect(DeviceId()), -1);
    EXPECT_EQ(device->Disconnect(), -1);
    EXPECT_EQ(device->RequestParamValues(QV::ParamDescriptors()), -1);
    EXPECT_EQ(device->RequestParamValue(ParamDescriptor(1)), -1);
    EXPECT_EQ(device->SetParamValue(ParamDescriptor(3), Int32(1)), -1);
    EXPECT_EQ(device->SetParamValues(ParamValues()), -1);
    // After Initialize without a library even the ids answered before Initialize (-2, -9, -10)
    // return -1.
    for (const int32_t id : {-2, -8, -9, -10, 5}) {
        Variant value;
        EXPECT_EQ(device->GetParamValue(ParamDescriptor(id), value), -1) << id;
    }
    Variant id;
    EXPECT_EQ(device->GetConnectedDeviceId(id), 0) << "the interface always reports connected";

    // A failed search leaves the caller's list as it was.
    Array<Variant> devices = DeviceList({DeviceId(), Int32(2)});
    // The timed search reports E_FAIL, while the plain listing reports -1.
    EXPECT_EQ(device->WaitForDeviceListChange(Array<QV::_GUID>(), devices, 1500), E_FAIL);
    EXPECT_EQ(device->ListRemoteDevices(Array<QV::_GUID>(), devices), -1);
    EXPECT_TRUE(Same(devices, DeviceList({DeviceId(), Int32(2)})));
}

// An empty list gains one empty Variant; a longer list is cut to its first entry.
TEST(DeviceCommunicationInterfaceTest, FindDevicesLeavesExactlyOneIdWithoutAskingTheLibrary) {
    RCPtr<LDeviceCommunicationInterface> device = LDeviceCommunicationInterface::Create();
    Array<Variant> devices;
    EXPECT_EQ(device->FindDevices(devices), 0);
    EXPECT_TRUE(Same(devices, DeviceList({Variant()})));
    devices = DeviceList({Int32(7), Int32(8), Int32(9)});
    EXPECT_EQ(device->FindDevices(devices), 0);
    EXPECT_TRUE(Same(devices, DeviceList({Int32(7)})));
}

// An interface over the simulator, with a receiver; the interface goes first at the end.
class DeviceCommunicationLibraryTest : public testing::Test {
protected:
    // An ASSERT here ends the test before its body runs. The pause returns false, and with it the
    // timed searches below carry on to their time-out.
    void SetUp() override {
        ASSERT_EQ(device->Initialize(), 0);
        device->SetPause([this](uint32_t milliseconds) {
            sleeps.push_back(milliseconds);
            return false;
        });
    }

    // Receiver and delivery are set up before Connect, so values arriving after the connection can
    // reach the receiver.
    void Connect() {
        device->SetReceiver(&receiver);
        device->EnableDelivery(true);
        ASSERT_EQ(device->Connect(DeviceId()), 0);
    }

    RecordingReceiver receiver;
    SimulatorControl simulator;
    // Each pause the interface asked for, in milliseconds and in order.
    std::vector<uint32_t> sleeps;
    RCPtr<LDeviceCommunicationInterface> device = LDeviceCommunicationInterface::Create(kSimulatorPath);
};

// Searches and pauses of 250 ms alternate until the list differs or the time-out is spent: 0 ms
// gives one search and result 1 (no change), 1 ms gives two searches, 1500 ms gives seven searches
// with six pauses (6 × 250 = 1500), and a change at the second search ends with 0 after two.
TEST_F(DeviceCommunicationLibraryTest,
       WaitForDeviceListChangeSearchesAfterEveryPauseUntilAChangeOrTheTimeOut) {
    struct Row {
        uint32_t timeout;
        uint32_t changeFromSearch;  // 0: the list never changes
        int32_t result;
        int32_t searches;
    };
    const Row rows[] = {
        {0, 0, 1, 1},
        {1, 0, 1, 2},
        {1500, 0, 1, 7},
        {1500, 2, 0, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.timeout << " ms, change at " << row.changeFromSearch);
        simulator.Reset();
        sleeps.clear();
        const Variant other = List({Text("Skylet 2")});
        if (row.changeFromSearch != 0) {
            simulator.SetRemoteDevices(&other, row.changeFromSearch);
        }
        Array<Variant> devices = DeviceList({DeviceId()});
        EXPECT_EQ(device->WaitForDeviceListChange(Array<QV::_GUID>(), devices, row.timeout), row.result);
        EXPECT_EQ(simulator.GetCallCount("DCCI_FindRemoteDevices"), row.searches);
        // Always one pause fewer than searches, each of 250 ms.
        EXPECT_EQ(sleeps, std::vector<uint32_t>(row.searches - 1, 250));
        EXPECT_TRUE(Same(devices, DeviceList({row.result == 0 ? Text("Skylet 2") : DeviceId()})));
        // The timed search passes UInt32(0) and Int32(0); ListRemoteDevices passes Int32(1)
        // instead.
        EXPECT_TRUE(simulator.GetLastArguments("DCCI_FindRemoteDevices") ==
                    List({DeviceControlTestSupport::UInt32(0), Int32(0)}))
            << "a search that may wait, without filter";
    }
}

// Three answers that are not a proper device list: an Int32, a List-typed Variant built from four
// raw bytes, and an empty Variant. Both calls still return 0 and leave the caller's list empty.
TEST_F(DeviceCommunicationLibraryTest, ADeviceListThatIsNoListEmptiesTheCallersList) {
    Variant fourBytes;
    const uint8_t bytes[4] = {4, 0, 0, 0};
    fourBytes.Set(Variant::List, bytes, sizeof(bytes));
    for (const Variant& answer : {Int32(5), fourBytes, Variant()}) {
        simulator.SetRemoteDevices(&answer, 0);
        Array<Variant> devices = DeviceList({DeviceId()});
        EXPECT_EQ(device->WaitForDeviceListChange(Array<QV::_GUID>(), devices, 0), 0);
        EXPECT_EQ(devices.GetCount(), 0u);
        devices = DeviceList({DeviceId()});
        EXPECT_EQ(device->ListRemoteDevices(Array<QV::_GUID>(), devices), 0);
        EXPECT_EQ(devices.GetCount(), 0u);
    }
}

// The listing's result is passed on as is. At 3 the caller's list is still refilled (here from an
// empty answer); at -5 it is left untouched, and the timed search fails at once with E_FAIL and no
// pause despite its 1500 ms.
TEST_F(DeviceCommunicationLibraryTest, ListRemoteDevicesListsOnceAndRefillsOnlyOnSuccess) {
    const Variant two = List({Text("Skylet 1"), Text("Skylet 2")});
    simulator.SetRemoteDevices(&two, 0);
    Array<Variant> devices;
    EXPECT_EQ(device->ListRemoteDevices(Array<QV::_GUID>(), devices), 0);
    EXPECT_TRUE(Same(devices, DeviceList({Text("Skylet 1"), Text("Skylet 2")})));
    EXPECT_TRUE(simulator.GetLastArguments("DCCI_FindRemoteDevices") ==
                List({DeviceControlTestSupport::UInt32(0), Int32(1)}));

    simulator.SetResult("DCCI_FindRemoteDevices", 3);
    devices = DeviceList({Int32(1)});
    EXPECT_EQ(device->ListRemoteDevices(Array<QV::_GUID>(), devices), 3) << "the library's own result";
    EXPECT_EQ(devices.GetCount(), 0u) << "refilled from the empty answer";
    simulator.SetResult("DCCI_FindRemoteDevices", -5);
    devices = DeviceList({Int32(1)});
    EXPECT_EQ(device->ListRemoteDevices(Array<QV::_GUID>(), devices), -5);
    EXPECT_EQ(device->WaitForDeviceListChange(Array<QV::_GUID>(), devices, 1500), E_FAIL);
    EXPECT_TRUE(Same(devices, DeviceList({Int32(1)})));
    EXPECT_TRUE(sleeps.empty());
}

// The echo is handed over with the state lock free: another thread that needs it (any library
// call copies the device id under it) gets it while the receiver still runs.
TEST_F(DeviceCommunicationLibraryTest, EchoReachesTheReceiverWithTheStateLockFree) {
    device->SetReceiver(&receiver);
    bool otherThreadGotTheLock = false;
    // Runs inside EchoToReceiver on this thread. It starts a thread calling Synchronize and polls
    // up to five seconds for it to finish; the flag stays false if the echo still held the state
    // lock while calling the receiver. The thread is joined before the hook returns.
    receiver.hook = [&](const ParamValues&) {
        std::atomic<bool> synchronized{false};
        std::thread other([&] {
            device->Synchronize();
            synchronized = true;
        });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!synchronized.load() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        otherThreadGotTheLock = synchronized.load();
        other.join();
    };
    // With a receiver set the echo reports true and delivers one batch.
    EXPECT_TRUE(device->EchoToReceiver(7));
    EXPECT_TRUE(otherThreadGotTheLock);
    EXPECT_EQ(receiver.Batches().size(), 1u);
}

// Without a receiver every write is refused with E_FAIL and the echo reports false, and the
// library is never called.
TEST_F(DeviceCommunicationLibraryTest, WritesNeedAReceiverAndEchoesAndRefusedIdsNeverReachTheLibrary) {
    ASSERT_EQ(device->Connect(DeviceId()), 0);
    for (const int32_t id : {-4, -8, -241, 3}) {
        EXPECT_EQ(device->SetParamValue(ParamDescriptor(id), Int32(7)), E_FAIL) << id;
    }
    EXPECT_FALSE(device->EchoToReceiver(7));
    EXPECT_EQ(simulator.GetCallCount("DCCI_SetParamValue"), 0);

    device->SetReceiver(&receiver);
    // Id -4 is answered by the interface itself: the echo is List(Int64 7, Bool true) with an
    // empty qualifier, delivered synchronously.
    EXPECT_EQ(device->SetParamValue(ParamDescriptor(-4), Int32(7)), 0);
    const std::vector<ReceivedValue> echoed = receiver.Values();
    ASSERT_EQ(echoed.size(), 1u) << "handed over on this thread, before the write returns";
    EXPECT_EQ(echoed[0].id, -4);
    EXPECT_TRUE(echoed[0].qualifier == Variant());
    EXPECT_TRUE(echoed[0].value == List({Int64(7), Bool(true)}));
    // Ids -242 to -240 are refused as well, still without a library call.
    for (const int32_t id : {-242, -241, -240}) {
        EXPECT_EQ(device->SetParamValue(ParamDescriptor(id), Int32(7)), E_FAIL) << id;
    }
    EXPECT_EQ(simulator.GetCallCount("DCCI_SetParamValue"), 0);

    // These four ids reach the library, whose result is passed through: 40 - id gives 283 for -243
    // and 37 for 3, so the call count ends at 4.
    for (const int32_t id : {-243, -239, -8, 3}) {
        simulator.SetResult("DCCI_SetParamValue", 40 - id);
        EXPECT_EQ(device->SetParamValue(ParamDescriptor(id), Int32(7)), 40 - id) << id;
    }
    EXPECT_EQ(simulator.GetCallCount("DCCI_SetParamValue"), 4);
}

// Threaded behaviour: deliveries on the worker, the library's threads and teardown.
class DeviceCommunicationThreadTest : public DeviceCommunicationLibraryTest {};

// With a batch size of 8 the full range arrives as five batches, values in id order matching the
// model's defaults; a single request then adds a sixth batch of one value.
TEST_F(DeviceCommunicationThreadTest, ARequestedRangeArrivesInBatchesFromTheModelsDefaults) {
    Connect();
    simulator.SetBatchSize(8);
    QV::ParamRanges ranges;
    const QV::ParamRange all{0, kDeviceParameterCount};
    ranges.SetFromArray(&all, 1);
    EXPECT_EQ(device->RequestParamRanges(ranges), 0);
    ASSERT_TRUE(receiver.WaitForBatches(5));

    const std::vector<Variant> defaults = ModelDefaults();
    const std::vector<ReceivedValue> values = receiver.Values();
    ASSERT_EQ(values.size(), defaults.size());
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i].id, static_cast<int32_t>(i));
        EXPECT_TRUE(values[i].value == defaults[i]) << i;
    }
    EXPECT_EQ(receiver.Batches().size(), 5u);
    EXPECT_TRUE(DeviceControlTestSupport::Item(simulator.GetLastArguments("DCCI_RequestParamRanges"), 0) ==
                DeviceId());

    EXPECT_EQ(device->RequestParamValue(ParamDescriptor(30)), 0);
    ASSERT_TRUE(receiver.WaitForBatches(6));
    const std::vector<ReceivedValue> single = ValuesOf(receiver.Batches().back());
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].id, 30);
    EXPECT_TRUE(single[0].value == defaults[30]);
}

// Connects, reads, writes and disconnects through the simulator, whose last arguments show the
// connected device id being passed.
TEST_F(DeviceCommunicationThreadTest, ReadsWritesAndEchoesGoToTheConnectedDevice) {
    Connect();
    Variant connected;
    EXPECT_EQ(device->GetConnectedDeviceId(connected), 0);
    EXPECT_TRUE(connected == DeviceId());
    QV::DeviceInfo info{};
    ASSERT_EQ(device->GetDeviceInfo(DeviceId(), info), 0);
    EXPECT_TRUE(info.IsConnected());

    Variant value;
    ASSERT_EQ(device->GetParamValue(ParamDescriptor(4), value), 0);
    EXPECT_TRUE(value == ModelDefaults()[4]);
    const Variant written = ModuleTestSupport::Blob({0x0C, 0x00, 0x02});
    EXPECT_EQ(device->SetParamValue(ParamDescriptor(4), written), 0);
    ASSERT_EQ(device->GetParamValue(ParamDescriptor(4), value), 0);
    EXPECT_TRUE(value == written);

    // With echo on, the second write comes back as a batch; exactly one value arrives, so the
    // first write, made with echo off, delivered nothing.
    simulator.SetEcho(1);
    const Variant again = ModuleTestSupport::Blob({0x0C, 0x00, 0x03});
    EXPECT_EQ(device->SetParamValue(ParamDescriptor(4), again), 0);
    ASSERT_TRUE(receiver.WaitForBatches(1));
    const std::vector<ReceivedValue> echoed = receiver.Values();
    ASSERT_EQ(echoed.size(), 1u);
    EXPECT_EQ(echoed[0].id, 4);
    EXPECT_TRUE(echoed[0].value == again);

    // The pass-through calls name the connected device; -8 goes as a descriptor of its own.
    EXPECT_EQ(device->GetParamValues(11, 12), 0);
    EXPECT_TRUE(simulator.GetLastArguments("DCCI_GetParamValues") ==
                List({DeviceId(), Int32(11), Int32(12)}));
    // The result is not checked; only the arguments that reached the library are.
    device->GetDeviceParamValue(value);
    EXPECT_TRUE(simulator.GetLastArguments("DCCI_GetParamValue") == List({DeviceId(), Int32(-8), Variant()}));
    device->SetDeviceParamValue(Int32(9));
    EXPECT_TRUE(simulator.GetLastArguments("DCCI_SetParamValue") ==
                List({DeviceId(), Int32(-8), Variant(), Int32(9)}));

    EXPECT_EQ(device->Disconnect(), 0);
    EXPECT_TRUE(DeviceControlTestSupport::Item(simulator.GetLastArguments("DCCI_DisconnectDevice"), 0) ==
                DeviceId());
    ASSERT_EQ(device->GetDeviceInfo(DeviceId(), info), 0);
    EXPECT_FALSE(info.IsConnected());
}

// Each of six simulator threads sends 250 batches, each value numbered from 0 under its thread's
// id; next[id]++ checks the order per thread, and the final counts check that all 1500 arrived.
TEST_F(DeviceCommunicationThreadTest, AStormFromSeveralLibraryThreadsArrivesCompleteAndInOrderPerThread) {
    Connect();
    constexpr uint32_t kThreads = 6;
    constexpr uint32_t kBatches = 250;
    ASSERT_EQ(simulator.StartStorm(kThreads, kBatches), 0);
    simulator.WaitStorm();
    ASSERT_TRUE(receiver.WaitForBatches(kThreads * kBatches));

    std::map<int32_t, int32_t> next;
    for (const ReceivedValue& value : receiver.Values()) {
        EXPECT_EQ(value.value.ToInt32(), next[value.id]++) << "thread " << value.id;
    }
    ASSERT_EQ(next.size(), kThreads);
    for (const auto& [thread, count] : next) {
        EXPECT_EQ(count, static_cast<int32_t>(kBatches)) << "thread " << thread;
    }
}

// The delivery under way goes on until the switch-off has begun, so the switch-off has a
// delivery to wait for.
TEST_F(DeviceCommunicationThreadTest, SwitchingDeliveryOffWaitsForTheDeliveryUnderWay) {
    // The first delivery opens the latch and then waits until delivery is reported off, proving
    // the switch-off began while the delivery ran. The switcher reads deliveryDone only after
    // EnableDelivery(false) returns, so true shows the switch-off waited for that delivery.
    Connect();
    Latch inDelivery;
    std::atomic<bool> switchOffBegunInDelivery{false};
    std::atomic<bool> deliveryDone{false};
    receiver.hook = [&](const ParamValues&) {
        if (!deliveryDone.load()) {
            inDelivery.Open();
            switchOffBegunInDelivery.store(
                EngineTestSupport::WaitUntil([&] { return !device->IsDeliveryEnabled(); }));
            deliveryDone.store(true);
        }
    };
    EXPECT_EQ(device->RequestParamValue(ParamDescriptor(1)), 0);
    inDelivery.Wait();
    std::atomic<bool> doneWhenSwitchedOff{false};
    std::thread switcher([&] {
        device->EnableDelivery(false);
        doneWhenSwitchedOff.store(deliveryDone.load());
    });
    switcher.join();
    EXPECT_TRUE(switchOffBegunInDelivery.load());
    EXPECT_TRUE(doneWhenSwitchedOff.load());
}

// Delivery is never enabled: the simulator makes all 400 callbacks (4 × 100), none reach the
// receiver, and the interface is released before the check.
TEST_F(DeviceCommunicationThreadTest, ValuesArrivingWhileDeliveryIsOffNeverReachTheReceiver) {
    device->SetReceiver(&receiver);
    ASSERT_EQ(device->Connect(DeviceId()), 0);
    ASSERT_EQ(simulator.StartStorm(4, 100), 0);
    simulator.WaitStorm();
    EXPECT_EQ(simulator.WaitIdle(60000), 0);
    device = nullptr;
    EXPECT_TRUE(receiver.Batches().empty());
    EXPECT_EQ(simulator.GetCallbackCount(), 400);
}

// Releasing the interface mid-storm disconnects once and releases the library once, leaves no
// callback in flight and freezes the callback count; what did arrive is still in order per thread,
// though it may be incomplete.
TEST_F(DeviceCommunicationThreadTest, TeardownDuringAStormIsCleanAndNoCallbackFollowsIt) {
    Connect();
    ASSERT_EQ(simulator.StartStorm(6, 20000), 0);
    ASSERT_TRUE(receiver.WaitForBatches(100));
    device = nullptr;  // the worker stops first; later batches stay queued and go with the interface
    const int32_t callbacks = simulator.GetCallbackCount();
    EXPECT_EQ(simulator.GetCallbacksInFlight(), 0);
    EXPECT_EQ(simulator.GetCallCount("DCCI_DisconnectDevice"), 1);
    EXPECT_EQ(simulator.GetCallCount("DCCI_ReleaseAll"), 1);
    simulator.WaitStorm();
    EXPECT_EQ(simulator.GetCallbackCount(), callbacks);

    std::map<int32_t, int32_t> next;
    for (const ReceivedValue& value : receiver.Values()) {
        EXPECT_EQ(value.value.ToInt32(), next[value.id]++) << "thread " << value.id;
    }
}

// Gate 0 holds the simulator's callbacks back. Requests and a storm are queued, the interface is
// released, and only then is the gate opened; no callback is ever made and the receiver stays
// empty.
TEST_F(DeviceCommunicationThreadTest, CallbacksTheLibraryStillHoldsAreNeverMadeAfterTeardown) {
    Connect();
    simulator.SetGate(0);
    QV::ParamRanges ranges;
    const QV::ParamRange all{0, kDeviceParameterCount};
    ranges.SetFromArray(&all, 1);
    ASSERT_EQ(device->RequestParamRanges(ranges), 0);
    ASSERT_EQ(simulator.StartStorm(3, 10), 0);
    device = nullptr;
    simulator.SetGate(1);
    simulator.WaitStorm();
    EXPECT_EQ(simulator.WaitIdle(60000), 0);
    EXPECT_EQ(simulator.GetCallbackCount(), 0);
    EXPECT_TRUE(receiver.Batches().empty());
}

}  // namespace
