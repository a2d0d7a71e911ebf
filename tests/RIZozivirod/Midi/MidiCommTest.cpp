/*
 * Tests a MIDI communication pool against a virtual MIDI system with a simulated keyboard. Capture
 * ports assemble incoming bytes into whole messages and deliver them as "NID_MIDI_DATA_CAPTURED"
 * notifications, in order, on one pool thread. Render ports send short and system-exclusive
 * messages and time out when a device never completes. Ports are matched by name, shared while
 * held and closed once released. Listeners register and unregister under the comm's dispatch lock.
 * Flush sends a 0xFE marker and waits for it, so everything earlier has been delivered.
 */
#include "RIZozivirod/Midi/MidiComm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Midi/MidiVirtual.h"
#include "Platform/Midi/SimulatedKeyboard.h"
#include "RIZozivirod/System/RecordingWaiter.h"

namespace {

using namespace QV;
using MidiCommBytes = std::vector<uint8_t>;
using MidiTestSupport::SimulatedKeyboard;

// Builds a system-exclusive message of the given length: F0 first, F7 last, and 0x22 in between.
// For length 4 that is F0 22 22 F7.
MidiCommBytes MidiCommSysEx(size_t length) {
    MidiCommBytes bytes(length, 0x22);
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    return bytes;
}

// Copies the bytes one by one into the library's Array for Send.
Array<uint8_t> ToArray(const MidiCommBytes& bytes) {
    Array<uint8_t> array;
    for (const uint8_t byte : bytes) {
        array.Add(byte);
    }
    return array;
}

// Equality compares bytes, device name and timestamp. TakeUntil relies on it to find the marker,
// and EXPECT_EQ to compare deliveries.
struct Captured {
    MidiCommBytes bytes;
    std::u16string deviceName;
    uint32_t timestamp;

    bool operator==(const Captured& other) const {
        return bytes == other.bytes && deviceName == other.deviceName && timestamp == other.timestamp;
    }
};

// Lets gtest print a size and a timestamp instead of every byte when a comparison fails.
void PrintTo(const Captured& captured, std::ostream* out) {
    *out << captured.bytes.size() << " bytes at " << captured.timestamp;
}

// A listener of "NID_MIDI_DATA_CAPTURED" that keeps what it is given.
class Listener : public LNotificationClient {
public:
    static RCPtr<Listener> Create() { return RCPtr<Listener>(new Listener); }

    // Runs on the delivery thread. It copies the notification's bytes under the lock and wakes any
    // Wait or TakeUntil.
    void ReceiveNotification(const RCPtr<LNotificationDistributor>& sender,
                             const RCPtr<LNotification>& notification) override {
        RCPtr<LMidiCaptureNotificationData> data(notification->GetParam());
        ASSERT_TRUE(data);
        std::lock_guard<std::mutex> guard(mLock);
        senders.push_back(sender.Get());
        const uint8_t* bytes = data->bytes.GetData();
        captured.push_back({MidiCommBytes(bytes, bytes + data->bytes.GetCount()),
                            std::u16string(data->deviceName.GetString()), data->timestamp});
        mChanged.notify_all();
    }

    // What arrived, once count notifications have (or after a generous limit).
    std::vector<Captured> Wait(size_t count) {
        std::unique_lock<std::mutex> guard(mLock);
        // After ten seconds it returns whatever has arrived, even if that is fewer than count, so
        // a shortfall shows up as a failed comparison rather than a hang.
        mChanged.wait_for(guard, std::chrono::seconds(10), [&] { return captured.size() >= count; });
        return captured;
    }

    // What arrived before marker, once marker has; everything up to the marker is taken.
    std::vector<Captured> TakeUntil(const Captured& marker) {
        std::unique_lock<std::mutex> guard(mLock);
        // found is evaluated again on every wake-up because captured keeps growing.
        auto found = [&] { return std::find(captured.begin(), captured.end(), marker); };
        mChanged.wait_for(guard, std::chrono::seconds(10), [&] { return found() != captured.end(); });
        const auto end = found();
        std::vector<Captured> before(captured.begin(), end);
        // The marker itself is erased along with what came before it. For [a, b, marker, c] this
        // returns [a, b] and keeps [c]. On a timeout, everything is returned and cleared.
        captured.erase(captured.begin(), end == captured.end() ? end : end + 1);
        return before;
    }

    // Takes everything received so far and leaves the list empty.
    std::vector<Captured> Take() {
        std::lock_guard<std::mutex> guard(mLock);
        return std::exchange(captured, {});
    }

    std::vector<const LNotificationDistributor*> senders;

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    std::vector<Captured> captured;
};

// Members are built in declaration order: the virtual system, its installation, then the keyboard
// on it. The comm is created in SetUp after the send margin is set to 200 ms.
class MidiCommPoolTest : public testing::Test {
protected:
    void SetUp() override {
        LMidiComm::SetSendMargin(200);
        mComm = LMidiComm::Create();
        // Registration happens while holding the comm's dispatch lock, as every other registration
        // in these tests does.
        CAutoLock guard(mComm->GetDispatchLock());
        ASSERT_NE(mListener->RegisterForNotification(RCPtr<LNotificationDistributor>(mComm),
                                                     u"NID_MIDI_DATA_CAPTURED", 0),
                  nullptr);
    }

    void TearDown() override {
        {
            CAutoLock guard(mComm->GetDispatchLock());
            mListener->UnregisterAll();
        }
        // Restores the margin of 500 ms for later tests.
        LMidiComm::SetSendMargin(500);
    }

    // Everything delivered before a marker message that the device sends now.
    std::vector<Captured> Flush() {
        // The marker is a single 0xFE with timestamp 99. Deliveries keep arrival order, so it
        // comes after everything sent before it.
        mKeyboard.Send({0xFE}, 99);
        return mListener->TakeUntil(Captured{{0xFE}, u"Skylet", 99});
    }

    // System-exclusive messages are expected with timestamp 0, while short messages keep the
    // timestamp they were sent with.
    Captured Sx(const MidiCommBytes& bytes) { return {bytes, u"Skylet", 0}; }
    Captured Short(const MidiCommBytes& bytes, uint32_t timestamp) { return {bytes, u"Skylet", timestamp}; }

    std::shared_ptr<Platform::VirtualMidiSystem> mSystem = Platform::VirtualMidiSystem::Create();
    Platform::ScopedMidiSystem mInstalled{mSystem};
    SimulatedKeyboard mKeyboard{*mSystem};
    RCPtr<LMidiComm> mComm;
    RCPtr<Listener> mListener = Listener::Create();
};

struct AssemblyCase {
    const char* name;
    std::vector<MidiCommBytes> stream;   // bytes the device sends, parsed by the driver
    std::vector<MidiCommBytes> buffers;  // buffers the driver returns as they are
    std::vector<MidiCommBytes> expected;
};

TEST_F(MidiCommPoolTest, AssemblesMessagesAcrossBuffers) {
    RCPtr<LMidiCapturePort> port;
    ASSERT_EQ(mComm->OpenCapturePort(u"Skylet", port), S_OK);
    // Splits the 300-byte message into a 256-byte first buffer, which has F0 and no F7, and a
    // 44-byte rest ending in F7.
    const MidiCommBytes three = MidiCommSysEx(300);
    const MidiCommBytes first(three.begin(), three.begin() + 256);
    const MidiCommBytes rest(three.begin() + 256, three.end());
    // 70000 bytes is more than the 65536 of 64 KiB.
    MidiCommBytes endless = MidiCommSysEx(70000);
    // stream bytes go through the driver's parsing; buffers are handed over raw. A buffer that
    // does not start with F0, while nothing is being assembled, yields no message. Empty buffers
    // do not break an assembly in progress. An unfinished message is dropped when a new F0 begins.
    const std::vector<AssemblyCase> cases = {
        {"182 bytes in one buffer", {MidiCommSysEx(182)}, {}, {MidiCommSysEx(182)}},
        {"300 bytes as 256 + 44", {three}, {}, {three}},
        {"256 bytes ending in F7", {MidiCommSysEx(256)}, {}, {MidiCommSysEx(256)}},
        {"a complete buffer starting with 90", {}, {{0x90, 0x3C, 0x64, 0xF7}}, {}},
        {"a continuation with nothing assembled", {}, {{0x01, 0x02, 0xF7}}, {}},
        {"buffers given back empty are no message", {}, {first, {}, {}, {}, {}, rest}, {three}},
        {"an unfinished message gives way to the next F0",
         {},
         {first, MidiCommSysEx(182)},
         {MidiCommSysEx(182)}},
        {"a message past 64 KiB is dropped", {endless, MidiCommSysEx(182)}, {}, {MidiCommSysEx(182)}},
    };
    for (const AssemblyCase& test : cases) {
        SCOPED_TRACE(test.name);
        for (const MidiCommBytes& bytes : test.stream) {
            mKeyboard.Send(bytes);
        }
        for (const MidiCommBytes& bytes : test.buffers) {
            mKeyboard.GetInput()->SendBuffer(bytes);
        }
        std::vector<Captured> expected;
        for (const MidiCommBytes& bytes : test.expected) {
            expected.push_back(Sx(bytes));
        }
        // Flushing after each case also keeps one case's leftovers out of the next.
        EXPECT_EQ(Flush(), expected);
    }
}

// Each status byte sets the message length: 90 and F2 take three bytes, C0 and F1 two, F8 one.
TEST_F(MidiCommPoolTest, ShortMessagesKeepTheirStandardLengthAndTimeStamp) {
    RCPtr<LMidiCapturePort> port;
    ASSERT_EQ(mComm->OpenCapturePort(u"Skylet", port), S_OK);
    mKeyboard.Send({0x90, 0x3C, 0x64}, 1000);
    mKeyboard.Send({0xC0, 0x05}, 1001);
    mKeyboard.Send({0xF8}, 1002);
    mKeyboard.Send({0xF1, 0x12}, 1003);
    mKeyboard.Send({0xF2, 0x01, 0x02}, 1004);
    EXPECT_EQ(Flush(), (std::vector<Captured>{Short({0x90, 0x3C, 0x64}, 1000), Short({0xC0, 0x05}, 1001),
                                              Short({0xF8}, 1002), Short({0xF1, 0x12}, 1003),
                                              Short({0xF2, 0x01, 0x02}, 1004)}));
    // The sender of every notification is the comm itself.
    EXPECT_EQ(mListener->senders.back(), static_cast<LNotificationDistributor*>(mComm.Get()));
}

// A listener that holds the pool thread in its first delivery until let go, and notes the
// thread of every delivery.
class HoldingListener : public LNotificationClient {
public:
    // The first delivery blocks for up to ten seconds until LetGo. mReleased stays true
    // afterwards, so later deliveries pass straight through. Every delivery records its thread.
    static RCPtr<HoldingListener> Create() { return RCPtr<HoldingListener>(new HoldingListener); }

    void ReceiveNotification(const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>&) override {
        std::unique_lock<std::mutex> guard(mLock);
        threads.push_back(std::this_thread::get_id());
        mChanged.notify_all();
        mChanged.wait_for(guard, std::chrono::seconds(10), [&] { return mReleased; });
    }

    // True once the first delivery has begun.
    bool WaitUntilHeld() {
        std::unique_lock<std::mutex> guard(mLock);
        // Returns false if no delivery began within ten seconds.
        return mChanged.wait_for(guard, std::chrono::seconds(10), [&] { return !threads.empty(); });
    }

    void LetGo() {
        std::lock_guard<std::mutex> guard(mLock);
        mReleased = true;
        mChanged.notify_all();
    }

    std::vector<std::thread::id> Threads() {
        std::lock_guard<std::mutex> guard(mLock);
        return threads;
    }

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    bool mReleased = false;
    std::vector<std::thread::id> threads;
};

// Messages assembled while a delivery is under way wait for it and then reach the listeners
// in the order they came, on the one pool thread.
TEST_F(MidiCommPoolTest, MessagesArrivingDuringADeliveryFollowItInOrder) {
    RCPtr<LMidiCapturePort> port;
    ASSERT_EQ(mComm->OpenCapturePort(u"Skylet", port), S_OK);
    RCPtr<HoldingListener> holder = HoldingListener::Create();
    {
        CAutoLock guard(mComm->GetDispatchLock());
        ASSERT_NE(holder->RegisterForNotification(RCPtr<LNotificationDistributor>(mComm),
                                                  u"NID_MIDI_DATA_CAPTURED", 0),
                  nullptr);
    }
    std::vector<Captured> expected;
    mKeyboard.Send({0x90, 0x01, 0x64}, 1);
    expected.push_back(Short({0x90, 0x01, 0x64}, 1));
    // Waiting here ensures every later message arrives while the pool thread is blocked.
    ASSERT_TRUE(holder->WaitUntilHeld());
    for (uint8_t note = 2; note <= 12; ++note) {
        mKeyboard.Send({0x90, note, 0x64}, note);
        expected.push_back(Short({0x90, note, 0x64}, note));
    }
    mKeyboard.Send(MidiCommSysEx(300));
    expected.push_back(Sx(MidiCommSysEx(300)));
    mKeyboard.Send({0xC0, 0x05}, 13);
    expected.push_back(Short({0xC0, 0x05}, 13));
    // Every one of them is assembled and queued behind the delivery that is held.
    mSystem->WaitUntilIdle();
    EXPECT_EQ(holder->Threads().size(), 1u);
    holder->LetGo();
    EXPECT_EQ(Flush(), expected);

    const std::vector<std::thread::id> threads = holder->Threads();
    // Fourteen messages were expected, plus one more delivery for the 0xFE marker that Flush
    // sends.
    EXPECT_EQ(threads.size(), expected.size() + 1);
    // Deliveries run on a pool thread, never on the test thread.
    EXPECT_NE(threads.front(), std::this_thread::get_id());
    EXPECT_TRUE(std::all_of(threads.begin(), threads.end(),
                            [&](const std::thread::id& thread) { return thread == threads.front(); }));
    CAutoLock guard(mComm->GetDispatchLock());
    holder->UnregisterAll();
}

// "Skylet" matches "USB SKYLET Receiver" as a substring in any case. The first matching input is
// opened and the exact "Skylet" input stays closed. GetName keeps the requested name, while
// GetDeviceName reports the device's.
TEST(MidiCommPoolNameTest, MatchesAnywhereInAnyCaseAndTheFirstDeviceWins) {
    auto system = Platform::VirtualMidiSystem::Create();
    Platform::ScopedMidiSystem installed(system);
    system->AddInput(u"Midi Through");
    auto first = system->AddInput(u"USB SKYLET Receiver");
    auto second = system->AddInput(u"Skylet");
    system->AddOutput(u"Midi Through");
    auto output = system->AddOutput(u"2- skylet");
    RCPtr<LMidiComm> comm = LMidiComm::Create();

    RCPtr<LMidiCapturePort> input;
    ASSERT_EQ(comm->OpenCapturePort(u"Skylet", input), S_OK);
    EXPECT_EQ(input->GetDeviceName(), WString(u"USB SKYLET Receiver"));
    EXPECT_EQ(input->GetName(), WString(u"Skylet"));
    EXPECT_TRUE(first->IsOpen());
    EXPECT_FALSE(second->IsOpen());
    RCPtr<LMidiRenderPort> render;
    ASSERT_EQ(comm->OpenRenderPort(u"SKYLET", render), S_OK);
    EXPECT_EQ(render->GetDeviceName(), WString(u"2- skylet"));

    // An unmatched or empty name fails and leaves the port null. Create refuses an empty name or a
    // null comm.
    RCPtr<LMidiCapturePort> none;
    EXPECT_EQ(comm->OpenCapturePort(u"Keystation", none), E_FAIL);
    EXPECT_FALSE(none);
    EXPECT_EQ(comm->OpenCapturePort(u"", none), E_FAIL);
    RCPtr<LMidiRenderPort> noRender;
    EXPECT_EQ(comm->OpenRenderPort(u"Keystation", noRender), E_FAIL);
    EXPECT_FALSE(noRender);
    EXPECT_FALSE(LMidiCapturePort::Create(u"", comm));
    EXPECT_FALSE(LMidiRenderPort::Create(u"Skylet", nullptr));
}

// A port stays open exactly while somebody holds it; a second request by a matching name while
// the first is held gives the same port.
TEST_F(MidiCommPoolTest, HeldPortsAreSharedAndReleasedPortsClose) {
    RCPtr<LMidiCapturePort> first;
    RCPtr<LMidiCapturePort> second;
    ASSERT_EQ(mComm->OpenCapturePort(u"Skylet", first), S_OK);
    // A request differing only in case returns the same port, and the device's open count of 1
    // shows it was opened once.
    ASSERT_EQ(mComm->OpenCapturePort(u"skylet", second), S_OK);
    EXPECT_EQ(first.Get(), second.Get());
    RCPtr<LMidiRenderPort> render;
    RCPtr<LMidiRenderPort> render2;
    ASSERT_EQ(mComm->OpenRenderPort(u"Skylet", render), S_OK);
    ASSERT_EQ(mComm->OpenRenderPort(u"Skylet", render2), S_OK);
    EXPECT_EQ(render.Get(), render2.Get());
    EXPECT_EQ(mKeyboard.GetInput()->GetOpenCount(), 1u);
    EXPECT_EQ(mKeyboard.GetOutput()->GetOpenCount(), 1u);

    // The input stays open while the second reference is still held.
    first = nullptr;
    EXPECT_TRUE(mKeyboard.GetInput()->IsOpen());
    second = nullptr;
    render = nullptr;
    render2 = nullptr;
    EXPECT_FALSE(mKeyboard.GetInput()->IsOpen());
    EXPECT_FALSE(mKeyboard.GetOutput()->IsOpen());

    // The open count is cumulative, so reopening makes it 2, and capture works again.
    ASSERT_EQ(mComm->OpenCapturePort(u"Skylet", first), S_OK);
    EXPECT_EQ(mKeyboard.GetInput()->GetOpenCount(), 2u);
    mKeyboard.Send(MidiCommSysEx(10));
    EXPECT_EQ(Flush(), std::vector<Captured>{Sx(MidiCommSysEx(10))});
}

// A held port whose device went away is opened again on the next request.
TEST_F(MidiCommPoolTest, HeldPortWhoseDeviceWentAwayIsOpenedAgain) {
    RCPtr<LMidiCapturePort> held;
    ASSERT_EQ(mComm->OpenCapturePort(u"Skylet", held), S_OK);
    // While the device is unplugged, a request fails even though a port is still held.
    mKeyboard.GetInput()->Unplug();
    RCPtr<LMidiCapturePort> again;
    EXPECT_EQ(mComm->OpenCapturePort(u"Skylet", again), E_FAIL);

    auto replugged = mSystem->AddInput(u"Skylet");
    ASSERT_EQ(mComm->OpenCapturePort(u"Skylet", again), S_OK);
    // After the replug, the held port object is returned and it opens the new device.
    EXPECT_EQ(again.Get(), held.Get());
    EXPECT_TRUE(replugged->IsOpen());
    replugged->Send(MidiCommSysEx(12));
    EXPECT_EQ(mListener->Wait(1), std::vector<Captured>{Sx(MidiCommSysEx(12))});
}

// A start failure closes the opened device and leaves no port. Failing opens make both capture and
// render requests fail.
TEST_F(MidiCommPoolTest, PortThatCannotStartIsClosedAndDropped) {
    mKeyboard.GetInput()->SetFailStart(true);
    RCPtr<LMidiCapturePort> port;
    EXPECT_EQ(mComm->OpenCapturePort(u"Skylet", port), E_FAIL);
    EXPECT_FALSE(port);
    EXPECT_FALSE(mKeyboard.GetInput()->IsOpen());
    mKeyboard.GetInput()->SetFailStart(false);
    mKeyboard.GetInput()->SetFailOpen(true);
    EXPECT_EQ(mComm->OpenCapturePort(u"Skylet", port), E_FAIL);
    mKeyboard.GetOutput()->SetFailOpen(true);
    RCPtr<LMidiRenderPort> render;
    EXPECT_EQ(mComm->OpenRenderPort(u"Skylet", render), E_FAIL);
}

TEST_F(MidiCommPoolTest, SendReturnsTheLengthSent) {
    RCPtr<LMidiRenderPort> render;
    ASSERT_EQ(mComm->OpenRenderPort(u"Skylet", render), S_OK);
    RCPtr<LMidiCapturePort> capture;
    ASSERT_EQ(mComm->OpenCapturePort(u"Skylet", capture), S_OK);
    const RCPtr<LRefCountedObject> port(render);

    // Empty data, a capture port and a null port are all rejected with E_INVALIDARG.
    EXPECT_EQ(mComm->Send(port, Array<uint8_t>()), E_INVALIDARG);
    EXPECT_EQ(mComm->Send(RCPtr<LRefCountedObject>(capture), ToArray({0x90, 0x3C, 0x64})), E_INVALIDARG);
    EXPECT_EQ(mComm->Send(nullptr, ToArray({0x90, 0x3C, 0x64})), E_INVALIDARG);
    EXPECT_EQ(mComm->Send(port, ToArray({0x90, 0x3C, 0x64})), 3);
    // The result is the standard length, not the length given. C0 05 00 sends two bytes, and the
    // device receives only C0 05.
    EXPECT_EQ(mComm->Send(port, ToArray({0xC0, 0x05, 0x00})), 2);
    EXPECT_EQ(mComm->Send(port, ToArray({0xF3, 0x01})), 2);
    EXPECT_EQ(mComm->Send(port, ToArray({0xFF})), 1);
    EXPECT_EQ(mComm->Send(port, ToArray(MidiCommSysEx(182))), 182);
    mSystem->WaitUntilIdle();
    EXPECT_EQ(mKeyboard.GetOtherMessages(),
              (std::vector<MidiCommBytes>{
                  {0x90, 0x3C, 0x64}, {0xC0, 0x05}, {0xF3, 0x01}, {0xFF}, MidiCommSysEx(182)}));

    // When the output fails, short and long sends both return E_FAIL.
    mKeyboard.GetOutput()->SetFailSend(true);
    EXPECT_EQ(mComm->Send(port, ToArray({0x90, 0x3C, 0x64})), E_FAIL);
    EXPECT_EQ(mComm->Send(port, ToArray(MidiCommSysEx(182))), E_FAIL);
}

// A long message that is not played out in time is taken back from the driver before its
// buffer goes: the driver never plays it (nor reads it) later, and the next send is not
// completed by the stale completion.
TEST_F(MidiCommPoolTest, TimedOutLongMessageIsTakenBackFromTheDriver) {
    RCPtr<LMidiRenderPort> render;
    ASSERT_EQ(mComm->OpenRenderPort(u"Skylet", render), S_OK);
    const RCPtr<LRefCountedObject> port(render);
    mKeyboard.GetOutput()->SetWithholdCompletion(true);
    // The completion is withheld, so the send times out. Once completions resume, the device still
    // receives nothing because the message was taken back.
    EXPECT_EQ(mComm->Send(port, ToArray(MidiCommSysEx(182))), E_FAIL);
    mKeyboard.GetOutput()->SetWithholdCompletion(false);
    mSystem->WaitUntilIdle();
    EXPECT_TRUE(mKeyboard.GetReceived().empty());

    const MidiCommBytes write = SimulatedKeyboard::PresetWrite(3, MidiCommBytes(171, 0x01));
    // The 171 data bytes of the preset write make 182 bytes on the wire. Slot 3 holds them
    // afterwards, so the stale completion did not end this send early.
    EXPECT_EQ(mComm->Send(port, ToArray(write)), 182);
    mSystem->WaitUntilIdle();
    EXPECT_EQ(mKeyboard.GetSlot(3), MidiCommBytes(171, 0x01));
}

// A device that never completes a long message: the send waits for the message's time on the
// wire (0.32 ms a byte, rounded up) and the margin, through the waiter of the thread with
// windows, then fails and takes the message back. Another thread's send blocks instead.
TEST_F(MidiCommPoolTest, ASendThatNeverCompletesFailsAfterItsWireTimeAndTheMargin) {
    RCPtr<LMidiRenderPort> render;
    ASSERT_EQ(mComm->OpenRenderPort(u"Skylet", render), S_OK);
    const RCPtr<LRefCountedObject> port(render);
    mKeyboard.GetOutput()->SetWithholdCompletion(true);
    struct Case {
        size_t length;
        uint32_t wireMs;
    };
    // Wire time is 0.32 ms a byte, rounded up: 182 bytes give 58.24, hence 59; 11 give 3.52, hence
    // 4; 1000 give 320. Each adds the 200 ms margin.
    for (const Case& c : {Case{182, 59}, Case{11, 4}, Case{1000, 320}}) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(LMidiComm::GetSendWait(static_cast<uint32_t>(c.length)), c.wireMs + 200);
        // The waiter records the waits this thread's send asks for.
        RecordingWaiter waiter;
        EXPECT_EQ(mComm->Send(port, ToArray(MidiCommSysEx(c.length))), E_FAIL);
        EXPECT_EQ(waiter.waits, std::vector<uint32_t>{c.wireMs + 200});
    }

    RecordingWaiter waiter;
    // With a margin of 0, the other thread's send waits only its wire time. The recorder on this
    // thread sees no wait because that send ran elsewhere.
    LMidiComm::SetSendMargin(0);
    int32_t elsewhere = 0;
    std::thread([&] { elsewhere = mComm->Send(port, ToArray(MidiCommSysEx(11))); }).join();
    EXPECT_EQ(elsewhere, E_FAIL);
    EXPECT_TRUE(waiter.waits.empty());

    mKeyboard.GetOutput()->SetWithholdCompletion(false);
    mSystem->WaitUntilIdle();
    // None of the timed-out messages reach the device after completions resume.
    EXPECT_TRUE(mKeyboard.GetReceived().empty());
}

TEST_F(MidiCommPoolTest, KeyboardAnswersARequestWithItsSlot) {
    RCPtr<LMidiRenderPort> render;
    RCPtr<LMidiCapturePort> capture;
    ASSERT_EQ(mComm->OpenRenderPort(u"Skylet", render), S_OK);
    ASSERT_EQ(mComm->OpenCapturePort(u"Skylet", capture), S_OK);
    const MidiCommBytes preset = SimulatedKeyboard::DefaultPreset();
    ASSERT_EQ(preset.size(), 171u);
    mKeyboard.SetSlot(24, MidiCommBytes(171, 0x24));
    // The request is 11 bytes, and the keyboard answers it with a dump of slot 24.
    EXPECT_EQ(mComm->Send(RCPtr<LRefCountedObject>(render), ToArray(SimulatedKeyboard::PresetRequest(24))),
              11);
    EXPECT_EQ(mListener->Wait(1),
              std::vector<Captured>{Sx(SimulatedKeyboard::PresetDump(24, MidiCommBytes(171, 0x24)))});
    EXPECT_EQ(mKeyboard.GetRequestCount(), 1u);
    // Slot 0 still holds the 171-byte default preset.
    EXPECT_EQ(mKeyboard.GetSlot(0), preset);
}

// A comm released while its devices still have callbacks on the way is not reached by them.
TEST(MidiCommPoolLifetimeTest, CallbacksNeverReachAReleasedComm) {
    auto system = Platform::VirtualMidiSystem::Create();
    Platform::ScopedMidiSystem installed(system);
    auto input = system->AddInput(u"Skylet");
    auto output = system->AddOutput(u"Skylet");
    RCPtr<Listener> listener = Listener::Create();
    // Runs once with a successful start and once with a failing one. Each time, delivery is paused
    // while input and a send are queued, the ports and comm are released, and then delivery
    // resumes.
    for (const bool failStart : {false, true}) {
        SCOPED_TRACE(failStart);
        input->SetFailStart(failStart);
        RCPtr<LMidiComm> comm = LMidiComm::Create();
        {
            CAutoLock guard(comm->GetDispatchLock());
            listener->RegisterForNotification(RCPtr<LNotificationDistributor>(comm),
                                              u"NID_MIDI_DATA_CAPTURED", 0);
        }
        RCPtr<LMidiCapturePort> capture;
        RCPtr<LMidiRenderPort> render;
        comm->OpenCapturePort(u"Skylet", capture);
        comm->OpenRenderPort(u"Skylet", render);
        system->PauseDelivery();
        input->Send(MidiCommSysEx(20));
        input->Send({0x90, 0x3C, 0x64});
        comm->Send(RCPtr<LRefCountedObject>(render), ToArray({0x90, 0x3C, 0x64}));
        capture = nullptr;
        render = nullptr;
        {
            CAutoLock guard(comm->GetDispatchLock());
            listener->UnregisterAll();
        }
        comm = nullptr;
        system->ResumeDelivery();
        system->WaitUntilIdle();
        EXPECT_FALSE(input->IsOpen());
        EXPECT_FALSE(output->IsOpen());
    }
    // The one listener serves both rounds, so an empty list means neither released comm delivered
    // anything.
    EXPECT_TRUE(listener->Take().empty());
}

}  // namespace
