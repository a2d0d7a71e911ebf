/*
 * Tests the virtual MIDI system through the midiIn and midiOut calls, with the system installed
 * for each test by a ScopedMidiSystem. Input tests push bytes into a virtual port with Send. Take
 * then waits for the system to go idle and returns what the callback recorded, so each check sees
 * every callback its bytes caused. Output tests call the driver and compare what the port's
 * receiver heard with the headers that came back as done. Device tests cover listing, names,
 * unplugging, and injected open, start and send failures.
 */
#include "Platform/Midi/MidiVirtual.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Midi/Midi.h"

namespace {

using namespace Platform;
using PortBytes = std::vector<uint8_t>;

// Builds a framed System Exclusive message of length bytes: F0, then fill bytes of 0x11, then F7.
// For example, SysEx(5) is F0 11 11 11 F7.
PortBytes SysEx(size_t length) {
    PortBytes bytes(length, 0x11);
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    return bytes;
}

// One callback as the test saw it: long data carries the recorded bytes.
struct Event {
    uint32_t message;
    // For MIM_DATA and MIM_ERROR this holds the packed message bytes; for long data it is zero, so
    // events compare without buffer addresses.
    uintptr_t param1;
    // Timestamp of the callback, which is the value given to Send when one was given.
    uintptr_t param2;
    PortBytes bytes;

    // All four fields are compared, so a long event matches only when its byte content is
    // identical.
    bool operator==(const Event& other) const {
        return message == other.message && param1 == other.param1 && param2 == other.param2 &&
               bytes == other.bytes;
    }
};

// googletest finds this overload by name when it prints an Event in a failure message; only the
// byte count is printed, not the bytes.
void PrintTo(const Event& event, std::ostream* out) {
    *out << std::hex << "{" << event.message << ", " << event.param1 << ", " << event.param2 << ", "
         << std::dec << event.bytes.size() << " bytes}";
}

// A short message as the callback records it: the status byte sits in the low byte, with the data
// bytes above it, so 90 3C 64 becomes 0x643C90.
Event Data(uint32_t packed, uint32_t timestamp) {
    return {MIM_DATA, packed, timestamp, {}};
}
Event Long(const PortBytes& bytes) {
    // param1 is zero because the callback clears the header pointer it received.
    return {MIM_LONGDATA, 0, 0, bytes};
}

// An input device opened with three 256-byte buffers that the callback puts back, like the
// port layer does; the callback records every message.
class MidiDriverThreadInputTest : public testing::Test {
protected:
    // The port becomes input device 0, opened with MIDI_IO_STATUS and this fixture as the callback
    // instance. Each buffer is prepared and queued before midiInStart, so three 256-byte buffers
    // are waiting for System Exclusive data from the first byte.
    void SetUp() override {
        mInput = mSystem->AddInput(u"Keyboard");
        ASSERT_EQ(midiInOpen(&mHandle, 0, &Callback, reinterpret_cast<uintptr_t>(this),
                             CALLBACK_FUNCTION | MIDI_IO_STATUS),
                  MMSYSERR_NOERROR);
        for (auto& buffer : mBuffers) {
            buffer.header = MIDIHDR{buffer.data.data(), 256, 0, 0, 0};
            ASSERT_EQ(midiInPrepareHeader(mHandle, &buffer.header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
            ASSERT_EQ(midiInAddBuffer(mHandle, &buffer.header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
        }
        ASSERT_EQ(midiInStart(mHandle), MMSYSERR_NOERROR);
    }

    void TearDown() override {
        // Tests that close the device themselves set mHandle to null, so the device is closed only
        // once.
        if (mHandle != nullptr) {
            Close();
        }
    }

    void Close() {
        // Turned off first so the callback does not queue again the buffers that reset hands back;
        // a queued buffer makes unprepare and close fail.
        mRequeue = false;
        EXPECT_EQ(midiInReset(mHandle), MMSYSERR_NOERROR);
        // The callback reads the buffers it is given back, so they stay until it has run.
        mSystem->WaitUntilIdle();
        for (auto& buffer : mBuffers) {
            EXPECT_EQ(midiInUnprepareHeader(mHandle, &buffer.header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
        }
        EXPECT_EQ(midiInClose(mHandle), MMSYSERR_NOERROR);
        mHandle = nullptr;
        // Lets the close message reach the callback before the fixture's members go away.
        mSystem->WaitUntilIdle();
    }

    // Everything received since the last call, open and close messages left out.
    std::vector<Event> Take() {
        // Waiting first means every callback caused by earlier Sends has run, so the result is
        // complete.
        mSystem->WaitUntilIdle();
        std::lock_guard<std::mutex> guard(mLock);
        std::vector<Event> taken;
        for (const Event& event : mEvents) {
            if (event.message != MIM_OPEN && event.message != MIM_CLOSE) {
                taken.push_back(event);
            }
        }
        mEvents.clear();
        return taken;
    }

    // Works like Take, but keeps the open and close messages and returns only the message codes,
    // so a test can check the order of the whole session.
    std::vector<uint32_t> TakeMessages() {
        mSystem->WaitUntilIdle();
        std::lock_guard<std::mutex> guard(mLock);
        std::vector<uint32_t> messages;
        for (const Event& event : mEvents) {
            messages.push_back(event.message);
        }
        mEvents.clear();
        return messages;
    }

    // Runs on the driver thread. mEntered goes up before the lock is taken, so a test holding
    // mLock can see that a callback has started and is blocked.
    static void Callback(HMIDIIN handle, uint32_t message, uintptr_t instance, uintptr_t param1,
                         uintptr_t param2) {
        auto* self = reinterpret_cast<MidiDriverThreadInputTest*>(instance);
        ++self->mEntered;
        std::lock_guard<std::mutex> guard(self->mLock);
        Event event{message, param1, param2, {}};
        if (message == MIM_LONGDATA || message == MIM_LONGERROR) {
            auto* header = reinterpret_cast<MIDIHDR*>(param1);
            // The driver marks a buffer done before returning it.
            EXPECT_TRUE(header->dwFlags & MHDR_DONE);
            event.bytes.assign(header->lpData, header->lpData + header->dwBytesRecorded);
            // Cleared so that expected events need not know which of the three buffers came back.
            event.param1 = 0;
            // Puts the buffer straight back, as the port layer does, which keeps three buffers
            // queued while the device runs.
            if (self->mRequeue) {
                EXPECT_EQ(midiInAddBuffer(handle, header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
            }
        }
        self->mEvents.push_back(event);
    }

    struct Buffer {
        MIDIHDR header;
        std::array<uint8_t, 256> data;
    };

    // mSystem is declared before mInstalled, so it exists when it is installed; the install lasts
    // for the fixture's whole life.
    std::shared_ptr<VirtualMidiSystem> mSystem = VirtualMidiSystem::Create();
    ScopedMidiSystem mInstalled{mSystem};
    std::shared_ptr<VirtualMidiPort> mInput;
    HMIDIIN mHandle = nullptr;
    std::array<Buffer, 3> mBuffers{};
    std::mutex mLock;
    std::vector<Event> mEvents;
    bool mRequeue = true;
    std::atomic<int32_t> mEntered{0};  // callbacks begun, counted before they take the lock
};

// Each entry of pieces is sent with its own Send at timestamp 7; expected lists the events in the
// order they arrive.
struct ParseCase {
    const char* name;
    std::vector<PortBytes> pieces;
    std::vector<Event> expected;
};

TEST_F(MidiDriverThreadInputTest, ParsesMessagesIntoShortMessagesAndBuffers) {
    PortBytes threeHundred = SysEx(300);
    // 300 bytes overflow a 256-byte buffer: the first 256 fill one buffer, and the last 44, F7
    // included, go into the next buffer.
    PortBytes split(threeHundred.begin() + 256, threeHundred.end());
    PortBytes interrupted = {0xF0, 0x01, 0x02};
    // Cases worth tracing: a 256-byte dump fills a buffer exactly and still gives one event. In 90
    // 3C 64 3E 00 the second pair reuses 90, which gives 0x003E90. A clock byte inside System
    // Exclusive is delivered at once and left out of the buffer. A status byte before F7 returns
    // the bytes so far as MIM_LONGERROR. A data byte with no running status, or an F7 with no
    // message open, gives MIM_ERROR with that byte in param1.
    const std::vector<ParseCase> cases = {
        {"whole dump in one buffer", {SysEx(182)}, {Long(SysEx(182))}},
        {"longer than a buffer",
         {threeHundred},
         {Long(PortBytes(threeHundred.begin(), threeHundred.begin() + 256)), Long(split)}},
        {"arriving in pieces", {{0xF0, 0x01}, {0x02}, {0x03, 0xF7}}, {Long({0xF0, 0x01, 0x02, 0x03, 0xF7})}},
        {"exactly a buffer with F7 last", {SysEx(256)}, {Long(SysEx(256))}},
        {"running status", {{0x90, 0x3C, 0x64, 0x3E, 0x00}}, {Data(0x643C90, 7), Data(0x003E90, 7)}},
        {"program change and clock", {{0xC0, 0x05, 0xF8}}, {Data(0x05C0, 7), Data(0xF8, 7)}},
        {"system common lengths",
         {{0xF1, 0x05, 0xF2, 0x01, 0x02, 0xF3, 0x07, 0xF6}},
         {Data(0x05F1, 7), Data(0x0201F2, 7), Data(0x07F3, 7), Data(0xF6, 7)}},
        {"clock inside a System Exclusive message",
         {{0xF0, 0x01, 0xF8, 0x02, 0xF7}},
         {Data(0xF8, 7), Long({0xF0, 0x01, 0x02, 0xF7})}},
        {"status byte interrupts a System Exclusive message",
         {{0xF0, 0x01, 0x02, 0x90, 0x3C, 0x64}},
         {{MIM_LONGERROR, 0, 0, interrupted}, Data(0x643C90, 7)}},
        {"stray data and end bytes", {{0x3C, 0xF7}}, {{MIM_ERROR, 0x3C, 7, {}}, {MIM_ERROR, 0xF7, 7, {}}}},
    };
    for (const ParseCase& test : cases) {
        SCOPED_TRACE(test.name);
        for (const PortBytes& piece : test.pieces) {
            mInput->Send(piece, 7);
        }
        EXPECT_EQ(Take(), test.expected);
        // Every test case leaves the parser without running status.
        mInput->Send({0xF6}, 7);
        // F6 takes no data bytes, so its single event is discarded here.
        Take();
    }
}

// Every System Common and System Exclusive status byte cancels running status, a stray F7
// included: data bytes after it are not read as another channel message.
TEST_F(MidiDriverThreadInputTest, SystemCommonAndExclusiveStatusBytesCancelRunningStatus) {
    // Each entry is a complete message for its status, so the 3C 40 that follows it could only
    // become a note through running status.
    const std::vector<PortBytes> between = {{0xF0, 0x01, 0xF7},
                                            {0xF1, 0x05},
                                            {0xF2, 0x01, 0x02},
                                            {0xF3, 0x07},
                                            {0xF4, 0x01},
                                            {0xF5, 0x01},
                                            {0xF6},
                                            {0xF7}};
    // The events in the middle differ by status (a long event for F0, a short message for F1, an
    // error for the lone F7), so only the first event and the last two are checked.
    for (const PortBytes& status : between) {
        SCOPED_TRACE(testing::Message() << std::hex << int{status[0]});
        PortBytes stream = {0x90, 0x3C, 0x40};
        for (const uint8_t byte : status) {
            stream.push_back(byte);
        }
        stream.push_back(0x3C);
        stream.push_back(0x40);
        mInput->Send(stream, 7);
        const std::vector<Event> events = Take();
        // The smallest possible result is the note and the two errors.
        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(events.front(), Data(0x403C90, 7));
        EXPECT_EQ(events[events.size() - 2], (Event{MIM_ERROR, 0x3C, 7, {}}));
        EXPECT_EQ(events.back(), (Event{MIM_ERROR, 0x40, 7, {}}));
    }
}

TEST_F(MidiDriverThreadInputTest, TimeStampsCountFromStart) {
    // Send without a timestamp lets the system stamp the message; the test only bounds that stamp,
    // since it counts from midiInStart.
    mInput->Send({0x90, 0x3C, 0x64});
    const std::vector<Event> events = Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].param1, 0x643C90u);
    EXPECT_LT(events[0].param2, 60000u);
}

TEST_F(MidiDriverThreadInputTest, NothingArrivesUnlessStarted) {
    // While the device is stopped, both long and short input are dropped rather than held for
    // later: after start only the program change arrives.
    ASSERT_EQ(midiInStop(mHandle), MMSYSERR_NOERROR);
    mInput->Send(SysEx(10), 1);
    mInput->Send({0x90, 0x3C, 0x64});
    EXPECT_TRUE(Take().empty());
    ASSERT_EQ(midiInStart(mHandle), MMSYSERR_NOERROR);
    mInput->Send({0xC0, 0x01}, 1);
    EXPECT_EQ(Take(), std::vector<Event>{Data(0x01C0, 1)});
}

TEST_F(MidiDriverThreadInputTest, SysExWithoutBuffersIsLost) {
    // No buffer is put back. The 778 bytes fill the three 256-byte buffers and give three events,
    // and the last 10 bytes are lost with no error event. The later 5-byte message finds no buffer
    // at all.
    mRequeue = false;
    mInput->Send(SysEx(3 * 256 + 10), 1);
    EXPECT_EQ(Take().size(), 3u);
    mInput->Send(SysEx(5), 1);
    EXPECT_TRUE(Take().empty());
}

TEST_F(MidiDriverThreadInputTest, StopReturnsAPartBufferAndResetReturnsEveryBuffer) {
    mRequeue = false;
    mInput->Send({0xF0, 0x01, 0x02}, 1);
    // Lets the three bytes reach a buffer before stopping.
    mSystem->WaitUntilIdle();
    // Stop returns the partly filled buffer even though no F7 came.
    ASSERT_EQ(midiInStop(mHandle), MMSYSERR_NOERROR);
    EXPECT_EQ(Take(), std::vector<Event>{Long({0xF0, 0x01, 0x02})});

    // Two buffers are still queued: closing is refused and so is unpreparing them.
    EXPECT_EQ(midiInClose(mHandle), MIDIERR_STILLPLAYING);
    EXPECT_EQ(midiInUnprepareHeader(mHandle, &mBuffers[1].header, sizeof(MIDIHDR)), MIDIERR_STILLPLAYING);
    // Reset returns the two untouched buffers as long data with zero recorded bytes.
    ASSERT_EQ(midiInReset(mHandle), MMSYSERR_NOERROR);
    EXPECT_EQ(Take(), (std::vector<Event>{Long({}), Long({})}));
    // Close resets again with nothing queued and unprepares all three buffers.
    Close();
}

// Reset and close never wait for the driver thread: a caller may hold the very lock that a
// callback in progress waits for. The callback in progress completes; the rest of its batch (the
// other returned buffers, which the caller has unprepared by then) is dropped.
TEST_F(MidiDriverThreadInputTest, ResetAndCloseDoNotWaitForCallbacks) {
    mSystem->WaitUntilIdle();  // the open message is delivered
    // The count of callbacks begun so far, so the loop below can tell when the first buffer
    // callback after reset starts.
    const int32_t entered = mEntered.load();
    // Holding the lock blocks every callback right after it increments mEntered.
    std::unique_lock<std::mutex> held(mLock);
    // Written under the same lock the callback holds when it reads the flag.
    mRequeue = false;
    ASSERT_EQ(midiInReset(mHandle), MMSYSERR_NOERROR);
    // The first returned buffer's callback is running and waits for the lock held here.
    while (mEntered.load() == entered) {
        std::this_thread::yield();
    }
    // Unpreparing and closing succeed while that callback is blocked, which they could not do if
    // they waited for it.
    for (auto& buffer : mBuffers) {
        ASSERT_EQ(midiInUnprepareHeader(mHandle, &buffer.header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
    }
    ASSERT_EQ(midiInClose(mHandle), MMSYSERR_NOERROR);
    mHandle = nullptr;
    // Unlocking lets the blocked callback finish.
    held.unlock();

    // Only one MIM_LONGDATA arrives: the other two returned buffers were dropped, and the close
    // message still comes last.
    EXPECT_EQ(TakeMessages(), (std::vector<uint32_t>{MIM_OPEN, MIM_LONGDATA, MIM_CLOSE}));
}

TEST_F(MidiDriverThreadInputTest, HandlesAreCheckedAndBuffersMustBePrepared) {
    // An unprepared header is refused, and the fixture's already queued buffer is refused as still
    // playing. Any pointer that is not a live handle, here a header's address, gives
    // MMSYSERR_INVALHANDLE.
    MIDIHDR header{mBuffers[0].data.data(), 256, 0, 0, 0};
    EXPECT_EQ(midiInAddBuffer(mHandle, &header, sizeof(MIDIHDR)), MIDIERR_UNPREPARED);
    EXPECT_EQ(midiInAddBuffer(mHandle, &mBuffers[0].header, sizeof(MIDIHDR)), MIDIERR_STILLPLAYING);
    EXPECT_EQ(midiInAddBuffer(mHandle, nullptr, sizeof(MIDIHDR)), MMSYSERR_INVALPARAM);
    const HMIDIIN stale = reinterpret_cast<HMIDIIN>(&header);
    EXPECT_EQ(midiInStart(stale), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiInClose(stale), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiInClose(nullptr), MMSYSERR_INVALHANDLE);
}

TEST(MidiDriverThreadDeviceTest, ListsDevicesByNameAndUnplugs) {
    auto system = VirtualMidiSystem::Create();
    ScopedMidiSystem installed(system);
    // Devices are numbered per direction in the order they are added, so the keyboard is input 1
    // and Skylet is output 0.
    system->AddInput(u"Midi Through");
    auto keyboard = system->AddInput(u"A product name much longer than thirty-one units");
    system->AddOutput(u"Skylet");
    ASSERT_EQ(midiInGetNumDevs(), 2u);
    ASSERT_EQ(midiOutGetNumDevs(), 1u);

    MIDIINCAPS caps{};
    ASSERT_EQ(midiInGetDevCaps(1u, &caps, sizeof(caps)), MMSYSERR_NOERROR);
    // szPname keeps 31 code units plus a terminator, so the long name is cut right after "than".
    EXPECT_EQ(std::u16string(caps.szPname), u"A product name much longer than");
    MIDIOUTCAPS outCaps{};
    ASSERT_EQ(midiOutGetDevCaps(0u, &outCaps, sizeof(outCaps)), MMSYSERR_NOERROR);
    EXPECT_EQ(std::u16string(outCaps.szPname), u"Skylet");
    EXPECT_EQ(midiInGetDevCaps(2u, &caps, sizeof(caps)), MMSYSERR_BADDEVICEID);

    HMIDIIN handle = nullptr;
    ASSERT_EQ(midiInOpen(&handle, 1, nullptr, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    HMIDIIN second = nullptr;
    // A device that is already open cannot be opened again, and CALLBACK_FUNCTION with no function
    // is refused as a bad flag.
    EXPECT_EQ(midiInOpen(&second, 1, nullptr, 0, CALLBACK_NULL), MMSYSERR_ALLOCATED);
    EXPECT_EQ(midiInOpen(&second, 0, nullptr, 0, CALLBACK_FUNCTION), MMSYSERR_INVALFLAG);
    // A handle is accepted in place of a device number.
    EXPECT_EQ(midiInGetDevCaps(handle, &caps, sizeof(caps)), MMSYSERR_NOERROR);
    EXPECT_TRUE(keyboard->IsOpen());

    // Unplugging removes the device from the count and makes the open handle answer
    // MMSYSERR_NODRIVER, yet the handle still closes.
    keyboard->Unplug();
    EXPECT_EQ(midiInGetNumDevs(), 1u);
    EXPECT_EQ(midiInGetDevCaps(handle, &caps, sizeof(caps)), MMSYSERR_NODRIVER);
    EXPECT_EQ(midiInStart(handle), MMSYSERR_NODRIVER);
    EXPECT_EQ(midiInClose(handle), MMSYSERR_NOERROR);
    EXPECT_FALSE(keyboard->IsOpen());
    // Close does not lower the open count, and the refused second open did not raise it.
    EXPECT_EQ(keyboard->GetOpenCount(), 1u);
}

TEST(MidiDriverThreadDeviceTest, OpenAndStartFaults) {
    auto system = VirtualMidiSystem::Create();
    ScopedMidiSystem installed(system);
    auto input = system->AddInput(u"In");
    auto output = system->AddOutput(u"Out");
    // Fail-open makes open return MMSYSERR_ERROR and leave the handle null. Fail-start lets open
    // succeed but makes start fail, and the handle still closes.
    input->SetFailOpen(true);
    output->SetFailOpen(true);
    HMIDIIN in = nullptr;
    HMIDIOUT out = nullptr;
    EXPECT_EQ(midiInOpen(&in, 0, nullptr, 0, CALLBACK_NULL), MMSYSERR_ERROR);
    EXPECT_EQ(midiOutOpen(&out, 0, nullptr, 0, CALLBACK_NULL), MMSYSERR_ERROR);
    EXPECT_EQ(in, nullptr);
    input->SetFailOpen(false);
    input->SetFailStart(true);
    ASSERT_EQ(midiInOpen(&in, 0, nullptr, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_EQ(midiInStart(in), MMSYSERR_ERROR);
    EXPECT_EQ(midiInClose(in), MMSYSERR_NOERROR);
}

// An output device opened with a callback that records its messages; the far end records what
// it hears.
class MidiDriverThreadOutputTest : public testing::Test {
protected:
    void SetUp() override {
        mOutput = mSystem->AddOutput(u"Synth");
        // Records each message the port hears; mLock guards this list and the callback's lists
        // alike.
        mOutput->SetReceiver([this](const PortBytes& message) {
            std::lock_guard<std::mutex> guard(mLock);
            mHeard.push_back(message);
        });
        ASSERT_EQ(midiOutOpen(&mHandle, 0, &Callback, reinterpret_cast<uintptr_t>(this), CALLBACK_FUNCTION),
                  MMSYSERR_NOERROR);
    }

    // Every output test must leave nothing withheld, so close succeeds and MOM_CLOSE is the last
    // callback.
    void TearDown() override {
        EXPECT_EQ(midiOutClose(mHandle), MMSYSERR_NOERROR);
        mSystem->WaitUntilIdle();
        std::lock_guard<std::mutex> guard(mLock);
        EXPECT_EQ(mMessages.back(), MOM_CLOSE);
    }

    // Records each message code, plus the header pointer of each MOM_DONE.
    static void Callback(HMIDIOUT, uint32_t message, uintptr_t instance, uintptr_t param1, uintptr_t) {
        auto* self = reinterpret_cast<MidiDriverThreadOutputTest*>(instance);
        std::lock_guard<std::mutex> guard(self->mLock);
        self->mMessages.push_back(message);
        if (message == MOM_DONE) {
            self->mDone.push_back(param1);
        }
    }

    std::vector<PortBytes> Heard() {
        mSystem->WaitUntilIdle();
        std::lock_guard<std::mutex> guard(mLock);
        // std::exchange hands over the recorded list and leaves it empty for the next call.
        return std::exchange(mHeard, {});
    }
    std::vector<uintptr_t> Done() {
        mSystem->WaitUntilIdle();
        std::lock_guard<std::mutex> guard(mLock);
        return std::exchange(mDone, {});
    }

    std::shared_ptr<VirtualMidiSystem> mSystem = VirtualMidiSystem::Create();
    ScopedMidiSystem mInstalled{mSystem};
    std::shared_ptr<VirtualMidiPort> mOutput;
    HMIDIOUT mHandle = nullptr;
    std::mutex mLock;
    std::vector<PortBytes> mHeard;
    std::vector<uint32_t> mMessages;
    std::vector<uintptr_t> mDone;
};

// The length comes from the status byte: 0xC0 sends two bytes and 0xF8 sends one, and the higher
// bytes of the packed value are ignored. A data byte in the status position is refused.
TEST_F(MidiDriverThreadOutputTest, ShortMessagesTakeTheirLengthFromTheStatusByte) {
    EXPECT_EQ(midiOutShortMsg(mHandle, 0x643C90), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(mHandle, 0x6405C0), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(mHandle, 0x0201F2), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(mHandle, 0x0201F8), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(mHandle, 0x3C), MMSYSERR_INVALPARAM);
    EXPECT_EQ(Heard(),
              (std::vector<PortBytes>{{0x90, 0x3C, 0x64}, {0xC0, 0x05}, {0xF2, 0x01, 0x02}, {0xF8}}));
    // While sending fails, the call reports MMSYSERR_ERROR and the port hears nothing.
    mOutput->SetFailSend(true);
    EXPECT_EQ(midiOutShortMsg(mHandle, 0x643C90), MMSYSERR_ERROR);
    EXPECT_TRUE(Heard().empty());
}

TEST_F(MidiDriverThreadOutputTest, LongMessageCompletesWithDone) {
    PortBytes message = SysEx(182);
    // The fields, in order, are data, buffer length, bytes recorded, user value and flags.
    MIDIHDR header{message.data(), 182, 182, 0, 0};
    EXPECT_EQ(midiOutLongMsg(mHandle, &header, sizeof(header)), MIDIERR_UNPREPARED);
    ASSERT_EQ(midiOutPrepareHeader(mHandle, &header, sizeof(header)), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutLongMsg(mHandle, &header, sizeof(header)), MMSYSERR_NOERROR);
    // MOM_DONE carries the header's address in param1.
    EXPECT_EQ(Done(), std::vector<uintptr_t>{reinterpret_cast<uintptr_t>(&header)});
    EXPECT_TRUE(header.dwFlags & MHDR_DONE);
    EXPECT_EQ(Heard(), std::vector<PortBytes>{message});
    EXPECT_EQ(midiOutUnprepareHeader(mHandle, &header, sizeof(header)), MMSYSERR_NOERROR);
}

// A withheld long message stays the driver's until reset gives it back; after that the driver
// never reads it, even when it would have played it out.
TEST_F(MidiDriverThreadOutputTest, ResetGivesBackAWithheldMessageUnread) {
    // With completion withheld, the header stays the driver's, so unprepare and close are refused
    // until reset.
    mOutput->SetWithholdCompletion(true);
    auto message = std::make_unique<PortBytes>(SysEx(182));
    MIDIHDR header{message->data(), 182, 182, 0, 0};
    ASSERT_EQ(midiOutPrepareHeader(mHandle, &header, sizeof(header)), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutLongMsg(mHandle, &header, sizeof(header)), MMSYSERR_NOERROR);
    EXPECT_TRUE(Done().empty());
    EXPECT_EQ(midiOutUnprepareHeader(mHandle, &header, sizeof(header)), MIDIERR_STILLPLAYING);
    EXPECT_EQ(midiOutClose(mHandle), MIDIERR_STILLPLAYING);

    ASSERT_EQ(midiOutReset(mHandle), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutUnprepareHeader(mHandle, &header, sizeof(header)), MMSYSERR_NOERROR);
    // Freed before release, so any later read of the bytes by the driver would touch freed memory.
    message.reset();
    mOutput->SetWithholdCompletion(false);
    // The single MOM_DONE comes from reset; releasing afterwards plays nothing.
    EXPECT_EQ(Done(), std::vector<uintptr_t>{reinterpret_cast<uintptr_t>(&header)});
    EXPECT_TRUE(Heard().empty());
}

TEST_F(MidiDriverThreadOutputTest, WithheldMessagePlaysWhenReleased) {
    mOutput->SetWithholdCompletion(true);
    PortBytes message = SysEx(20);
    MIDIHDR header{message.data(), 20, 20, 0, 0};
    ASSERT_EQ(midiOutPrepareHeader(mHandle, &header, sizeof(header)), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutLongMsg(mHandle, &header, sizeof(header)), MMSYSERR_NOERROR);
    EXPECT_TRUE(Heard().empty());
    // Releasing plays the message and completes it once.
    mOutput->SetWithholdCompletion(false);
    EXPECT_EQ(Heard(), std::vector<PortBytes>{message});
    EXPECT_EQ(Done().size(), 1u);
    mOutput->SetFailSend(true);
    // The header stays prepared after completion, so it can be sent again; here the send fails,
    // and after the unplug it gets MMSYSERR_NODRIVER.
    EXPECT_EQ(midiOutLongMsg(mHandle, &header, sizeof(header)), MMSYSERR_ERROR);
    mOutput->Unplug();
    EXPECT_EQ(midiOutLongMsg(mHandle, &header, sizeof(header)), MMSYSERR_NODRIVER);
    MIDIOUTCAPS caps{};
    EXPECT_EQ(midiOutGetDevCaps(mHandle, &caps, sizeof(caps)), MMSYSERR_NODRIVER);
}

}  // namespace
