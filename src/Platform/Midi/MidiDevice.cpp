/*
 * Runs the shared MIDI device layer. A single driver thread runs posted tasks in order. Input
 * devices parse incoming bytes into short messages and System Exclusive buffers, and output
 * devices send short messages at once and queue long ones. User calls and transport bytes arrive
 * on any thread; each device guards its open flag, buffer queue and parser state with its own
 * mutex. Parsing, playback and every callback are posted to the driver thread as tasks holding a
 * shared pointer to the device. A buffer goes from prepared to queued (MHDR_INQUEUE) to done
 * (MHDR_DONE) and is handed back through the callback; deliveries are collected under the lock and
 * made after it is released.
 */
#include "Platform/Midi/MidiDevice.h"

#include <algorithm>
#include <cstring>

namespace Platform {

// ---- driver thread ----

struct MidiDriver::State {
    // Guards every field below. wake wakes Run when a runnable task arrives, a pause lifts or quit
    // is set; idle is signalled after each task and on quit, for WaitUntilIdle.
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> tasks;
    bool quit = false;
    bool paused = false;
    // True while a task runs outside the lock: the task has already left the deque, so
    // WaitUntilIdle needs this flag to see it.
    bool running = false;
    // The thread sleeps (or is about to) until a task it may run arrives.
    bool waiting = false;
    // Written by Post right after the thread starts and read by IsDriverThread; it holds a default
    // id until the first Post.
    std::thread::id thread;
};

// State is shared with Run so the thread still has it if the driver is destroyed on its own thread
// and the thread is detached.
MidiDriver::MidiDriver() : mState(std::make_shared<State>()) {}

// Setting quit and clearing tasks under the lock makes Run return at its next wait check; both
// conditions are notified so any WaitUntilIdle caller returns as well.
MidiDriver::~MidiDriver() {
    {
        std::lock_guard<std::mutex> guard(mState->lock);
        mState->quit = true;
        mState->tasks.clear();
    }
    mState->wake.notify_all();
    mState->idle.notify_all();
    if (mThread.joinable()) {
        // The destructor can run inside a task when the last reference to the driver is dropped
        // there; joining the own thread throws std::system_error, so the thread is detached and
        // Run returns on its own copy of State.
        if (mThread.get_id() == std::this_thread::get_id()) {
            mThread.detach();
        } else {
            mThread.join();
        }
    }
}

void MidiDriver::Post(std::function<void()> task) {
    {
        // mStartLock keeps two concurrent first posts from both creating a thread.
        std::lock_guard<std::mutex> start(mStartLock);
        if (!mThread.joinable()) {
            mThread = std::thread(&MidiDriver::Run, mState);
            // The id is stored under the state lock because IsDriverThread reads it there.
            std::lock_guard<std::mutex> guard(mState->lock);
            mState->thread = mThread.get_id();
        }
    }
    {
        std::lock_guard<std::mutex> guard(mState->lock);
        if (mState->quit) {
            return;
        }
        mState->tasks.push_back(std::move(task));
        // A paused thread is woken by Resume, a busy one takes the task after the one it runs:
        // waking either would only send it back to sleep.
        if (mState->paused || !mState->waiting) {
            return;
        }
    }
    mState->wake.notify_one();
}

// Only the flag is set: a task already running finishes, and Run takes no further task until
// Resume.
void MidiDriver::Pause() {
    std::lock_guard<std::mutex> guard(mState->lock);
    mState->paused = true;
}

void MidiDriver::Resume() {
    {
        std::lock_guard<std::mutex> guard(mState->lock);
        mState->paused = false;
    }
    mState->wake.notify_all();
}

// A paused driver with tasks left counts as idle, so a test can pause, post and wait without
// hanging; with nothing ever posted this returns at once.
void MidiDriver::WaitUntilIdle() {
    std::unique_lock<std::mutex> guard(mState->lock);
    mState->idle.wait(guard, [this] {
        return mState->quit || (!mState->running && (mState->tasks.empty() || mState->paused));
    });
}

bool MidiDriver::IsDriverThread() const {
    std::lock_guard<std::mutex> guard(mState->lock);
    return mState->thread == std::this_thread::get_id();
}

void MidiDriver::Run(std::shared_ptr<State> state) {
    std::unique_lock<std::mutex> guard(state->lock);
    for (;;) {
        // Set under the lock before waiting, so Post can tell whether a notify is needed at all.
        state->waiting = true;
        state->wake.wait(guard, [&] { return state->quit || (!state->paused && !state->tasks.empty()); });
        state->waiting = false;
        if (state->quit) {
            return;
        }
        // The task is moved out before the lock is released; the deque may change while it runs.
        std::function<void()> task = std::move(state->tasks.front());
        state->tasks.pop_front();
        state->running = true;
        // The lock is released while the task runs so the task itself, and other threads, can
        // Post.
        guard.unlock();
        task();
        // The task's captures (devices, and through them possibly this driver) go here,
        // outside the lock.
        task = nullptr;
        guard.lock();
        state->running = false;
        state->idle.notify_all();
    }
}

// Keeps at most MAXPNAMELEN - 1 units so the terminator always fits; an empty name gives a field
// that holds only the terminator.
void CopyProductName(const std::u16string& name, char16_t (&field)[MAXPNAMELEN]) {
    const size_t count = std::min<size_t>(name.size(), MAXPNAMELEN - 1);
    std::copy_n(name.begin(), count, field);
    field[count] = u'\0';
}

// ---- what input and output share ----

namespace {

bool ValidHeader(const MIDIHDR* header, uint32_t size) {
    // size is the caller's declared structure size; a smaller one is refused before any field is
    // touched.
    return header != nullptr && size >= sizeof(MIDIHDR);
}

// Preparing and unpreparing a buffer is the same for input and output: flags under the
// device's lock, and a queued buffer cannot be unprepared.
uint32_t MarkPrepared(std::mutex& lock, MIDIHDR* header, uint32_t size) {
    if (!ValidHeader(header, size)) {
        return MMSYSERR_INVALPARAM;
    }
    std::lock_guard<std::mutex> guard(lock);
    header->dwFlags |= MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

// Under the device's lock: hands a prepared buffer to the driver's queue. A buffer must be
// prepared, not queued already and hold room.
uint32_t Enqueue(std::deque<MIDIHDR*>& queue, MIDIHDR* header) {
    // The order of checks fixes the error code: an unprepared buffer reports MIDIERR_UNPREPARED
    // even if it is also empty.
    if ((header->dwFlags & MHDR_PREPARED) == 0) {
        return MIDIERR_UNPREPARED;
    }
    if ((header->dwFlags & MHDR_INQUEUE) != 0) {
        return MIDIERR_STILLPLAYING;
    }
    if (header->lpData == nullptr || header->dwBufferLength == 0) {
        return MMSYSERR_INVALPARAM;
    }
    // MHDR_INQUEUE makes MarkUnprepared and a second Enqueue refuse the buffer until MarkDone
    // clears it.
    header->dwFlags = (header->dwFlags | MHDR_INQUEUE) & ~MHDR_DONE;
    queue.push_back(header);
    return MMSYSERR_NOERROR;
}

// Under the device's lock: the buffer is the caller's again.
void MarkDone(MIDIHDR* header) {
    header->dwFlags = (header->dwFlags | MHDR_DONE) & ~MHDR_INQUEUE;
}

// The capabilities of an open device: its product name, the rest zero; MMSYSERR_NODRIVER once it
// has gone away.
template <class Caps>
uint32_t FillCaps(Caps* caps, uint32_t size, bool present, const std::u16string& name) {
    // The argument check comes first, so a bad pointer gives MMSYSERR_INVALPARAM even for a device
    // that has gone away.
    if (caps == nullptr || size < sizeof(Caps)) {
        return MMSYSERR_INVALPARAM;
    }
    if (!present) {
        return MMSYSERR_NODRIVER;
    }
    std::memset(caps, 0, sizeof(Caps));
    CopyProductName(name, caps->szPname);
    return MMSYSERR_NOERROR;
}

uint32_t MarkUnprepared(std::mutex& lock, MIDIHDR* header, uint32_t size) {
    if (!ValidHeader(header, size)) {
        return MMSYSERR_INVALPARAM;
    }
    std::lock_guard<std::mutex> guard(lock);
    if ((header->dwFlags & MHDR_INQUEUE) != 0) {
        return MIDIERR_STILLPLAYING;
    }
    header->dwFlags &= ~MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

}  // namespace

// ---- input ----

MidiInDevice::MidiInDevice(std::shared_ptr<MidiDriver> driver, std::u16string name, MidiInCallback callback,
                           uintptr_t instance)
    : mDriver(std::move(driver)), mName(std::move(name)), mCallback(callback), mInstance(instance) {}

MidiInDevice::~MidiInDevice() = default;

// Going through the driver queue puts MIM_OPEN ahead of every delivery posted later.
void MidiInDevice::Opened() {
    std::vector<Delivery> open{{MIM_OPEN, 0, 0}};
    std::shared_ptr<MidiInDevice> self = shared_from_this();
    mDriver->Post([self, open] { self->Deliver(open); });
}

uint32_t MidiInDevice::GetCaps(MIDIINCAPS* caps, uint32_t size) {
    return FillCaps(caps, size, IsPresent(), mName);
}

uint32_t MidiInDevice::PrepareHeader(MIDIHDR* header, uint32_t size) {
    return MarkPrepared(mLock, header, size);
}

uint32_t MidiInDevice::UnprepareHeader(MIDIHDR* header, uint32_t size) {
    return MarkUnprepared(mLock, header, size);
}

uint32_t MidiInDevice::AddBuffer(MIDIHDR* header, uint32_t size) {
    if (!ValidHeader(header, size)) {
        return MMSYSERR_INVALPARAM;
    }
    std::lock_guard<std::mutex> guard(mLock);
    const uint32_t result = Enqueue(mQueue, header);
    if (result == MMSYSERR_NOERROR) {
        // Reset only on success, so a refused buffer keeps its count.
        header->dwBytesRecorded = 0;
    }
    return result;
}

uint32_t MidiInDevice::Start() {
    if (!IsPresent()) {
        return MMSYSERR_NODRIVER;
    }
    const uint32_t allowed = CanStart();
    if (allowed != MMSYSERR_NOERROR) {
        return allowed;
    }
    std::lock_guard<std::mutex> guard(mLock);
    // A second Start keeps the first start time, so time stamps keep running from it.
    if (!mStarted) {
        mStarted = true;
        mStartTime = std::chrono::steady_clock::now();
    }
    return MMSYSERR_NOERROR;
}

uint32_t MidiInDevice::Stop() {
    std::vector<Delivery> returned;
    {
        std::lock_guard<std::mutex> guard(mLock);
        mStarted = false;
        // Only a partly filled System Exclusive buffer is returned; empty buffers stay queued.
        // Running status survives a Stop, but any partly received short message is dropped.
        if (mInSysEx && !mQueue.empty() && mQueue.front()->dwBytesRecorded > 0) {
            ReturnFront(MIM_LONGDATA, returned);
        }
        mInSysEx = false;
        mHave = 0;
    }
    if (!returned.empty()) {
        std::shared_ptr<MidiInDevice> self = shared_from_this();
        mDriver->Post([self, returned] { self->Deliver(returned); });
    }
    return MMSYSERR_NOERROR;
}

// Unlike Stop, every queued buffer goes back, empty ones included, and running status is cleared.
uint32_t MidiInDevice::Reset() {
    std::vector<Delivery> returned;
    {
        std::lock_guard<std::mutex> guard(mLock);
        mStarted = false;
        while (!mQueue.empty()) {
            ReturnFront(MIM_LONGDATA, returned);
        }
        mInSysEx = false;
        mRunningStatus = 0;
        mHave = 0;
    }
    if (!returned.empty()) {
        std::shared_ptr<MidiInDevice> self = shared_from_this();
        mDriver->Post([self, returned] { self->Deliver(returned); });
    }
    return MMSYSERR_NOERROR;
}

uint32_t MidiInDevice::Close() {
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (!mOpen) {
            return MMSYSERR_INVALHANDLE;
        }
        // Close refuses while buffers are queued; the caller must Reset first and wait for the
        // buffers.
        if (!mQueue.empty()) {
            return MIDIERR_STILLPLAYING;
        }
        mOpen = false;
        mStarted = false;
    }
    Disconnect();
    std::shared_ptr<MidiInDevice> self = shared_from_this();
    // MIM_CLOSE calls mCallback directly because Deliver would drop it now that mOpen is false.
    mDriver->Post([self] {
        if (self->mCallback != nullptr) {
            self->mCallback(self.get(), MIM_CLOSE, self->mInstance, 0, 0);
        }
    });
    return MMSYSERR_NOERROR;
}

uint32_t MidiInDevice::Elapsed() const {
    const auto elapsed = std::chrono::steady_clock::now() - mStartTime;
    // Milliseconds cut to 32 bits, so the value wraps after 2^32 ms, about 49.7 days.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void MidiInDevice::Receive(const uint8_t* bytes, size_t count) {
    uint32_t timestamp = 0;
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (!mStarted) {
            return;
        }
        // The time is taken when the bytes arrive, not when the driver thread parses them, so
        // queueing delay does not shift it.
        timestamp = Elapsed();
    }
    Receive(bytes, count, timestamp);
}

void MidiInDevice::Receive(const uint8_t* bytes, size_t count, uint32_t timestamp) {
    if (bytes == nullptr || count == 0) {
        return;
    }
    // The bytes are copied so the posted task does not depend on the caller's memory after Receive
    // returns.
    std::vector<uint8_t> copy(bytes, bytes + count);
    std::shared_ptr<MidiInDevice> self = shared_from_this();
    mDriver->Post([self, copy = std::move(copy), timestamp] { self->Process(copy, timestamp); });
}

void MidiInDevice::ReceiveBuffer(const uint8_t* bytes, size_t count) {
    std::vector<uint8_t> copy(bytes, bytes + count);
    std::shared_ptr<MidiInDevice> self = shared_from_this();
    mDriver->Post([self, copy = std::move(copy)] { self->ProcessBuffer(copy); });
}

void MidiInDevice::ProcessBuffer(const std::vector<uint8_t>& bytes) {
    std::vector<Delivery> out;
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (!mOpen || !mStarted || mQueue.empty()) {
            return;
        }
        MIDIHDR* header = mQueue.front();
        // With a 64-byte buffer holding 10 bytes, 80 incoming bytes copy 54 and lose 26; no bytes
        // return the buffer with its count unchanged.
        const size_t count = std::min<size_t>(bytes.size(), header->dwBufferLength - header->dwBytesRecorded);
        std::copy_n(bytes.begin(), count, header->lpData + header->dwBytesRecorded);
        header->dwBytesRecorded += static_cast<uint32_t>(count);
        ReturnFront(MIM_LONGDATA, out);
    }
    Deliver(out);
}

void MidiInDevice::ReturnFront(uint32_t message, std::vector<Delivery>& out) {
    MIDIHDR* header = mQueue.front();
    mQueue.pop_front();
    MarkDone(header);
    // param2 stays 0: returned buffers carry no time stamp.
    out.push_back({message, reinterpret_cast<uintptr_t>(header), 0});
}

void MidiInDevice::PutSysExByte(uint8_t byte, std::vector<Delivery>& out) {
    // Without a queued buffer the byte is lost, but the caller keeps mInSysEx.
    if (mQueue.empty()) {
        return;
    }
    MIDIHDR* header = mQueue.front();
    header->lpData[header->dwBytesRecorded++] = byte;
    // With a 4-byte buffer, F0 01 02 03 fills it and returns it; the following 04 F7 goes into the
    // next queued buffer.
    if (header->dwBytesRecorded >= header->dwBufferLength || byte == 0xF7) {
        ReturnFront(MIM_LONGDATA, out);
    }
}

void MidiInDevice::Process(const std::vector<uint8_t>& bytes, uint32_t timestamp) {
    std::vector<Delivery> out;
    std::unique_lock<std::mutex> guard(mLock);
    auto emit = [&] {
        // Status in bits 0-7, first data byte in bits 8-15, second in bits 16-23: 90 3C 64 packs
        // to 0x643C90.
        const uintptr_t packed = mMessage[0] | (mMessage[1] << 8) | (mMessage[2] << 16);
        out.push_back({MIM_DATA, packed, timestamp});
        mHave = 0;
        // The data bytes are cleared so a shorter message that follows leaves its unused byte
        // zero.
        mMessage[1] = mMessage[2] = 0;
    };
    for (const uint8_t byte : bytes) {
        if (!mOpen || !mStarted) {
            // Stopped meanwhile: the rest of the bytes is not taken.
            break;
        }
        // The queue size is compared after the byte to detect that a buffer was returned.
        const size_t queued = mQueue.size();
        if (byte >= 0xF8) {
            // Real-time bytes pass through anything, a System Exclusive message included.
            out.push_back({MIM_DATA, byte, timestamp});
        } else if (mInSysEx && (byte < 0x80 || byte == 0xF7)) {
            PutSysExByte(byte, out);
            // F7 ends the message after being stored; data bytes keep it open.
            mInSysEx = byte != 0xF7;
        } else {
            if (mInSysEx) {
                // Any other status byte ends the message unfinished.
                mInSysEx = false;
                // An interrupted message with nothing stored leaves its empty buffer queued and
                // returns nothing.
                if (!mQueue.empty() && mQueue.front()->dwBytesRecorded > 0) {
                    ReturnFront(MIM_LONGERROR, out);
                }
            }
            // F0 is stored as the first byte of the buffer; any partly received short message is
            // dropped.
            if (byte == 0xF0) {
                mInSysEx = true;
                mRunningStatus = 0;
                mHave = 0;
                PutSysExByte(byte, out);
            } else if (byte == 0xF7) {
                // An end without a message; like every System Common and System Exclusive status
                // byte it cancels running status.
                mRunningStatus = 0;
                mHave = 0;
                out.push_back({MIM_ERROR, byte, timestamp});
            } else if (byte >= 0x80) {
                // F1 to F6 are parsed like channel status bytes but leave no running status
                // behind.
                mRunningStatus = byte < 0xF0 ? byte : 0;
                mMessage[0] = byte;
                mHave = 1;
                mNeed = MidiMessageLength(byte);
                if (mHave == mNeed) {
                    emit();
                }
            } else if (mHave > 0) {
                mMessage[mHave++] = byte;
                if (mHave == mNeed) {
                    emit();
                }
            } else if (mRunningStatus != 0) {
                mMessage[0] = mRunningStatus;
                mMessage[1] = byte;
                mHave = 2;
                mNeed = MidiMessageLength(mRunningStatus);
                if (mHave == mNeed) {
                    emit();
                }
            } else {
                // A data byte with no status at all is reported on its own as MIM_ERROR.
                out.push_back({MIM_ERROR, byte, timestamp});
            }
        }
        if (mQueue.size() < queued) {
            // A buffer came back: hand it over now, so that it can be queued again before the
            // next one fills, as input does not wait.
            guard.unlock();
            Deliver(out);
            out.clear();
            guard.lock();
        }
    }
    guard.unlock();
    Deliver(out);
}

// Runs on the driver thread; mLock is held only for the check, never during the callback.
void MidiInDevice::Deliver(const std::vector<Delivery>& deliveries) {
    if (mCallback == nullptr) {
        return;
    }
    for (const Delivery& delivery : deliveries) {
        // Tested before each one: a close while an earlier callback of the batch runs drops the
        // rest, whose buffers the caller may already have unprepared and freed.
        {
            std::lock_guard<std::mutex> guard(mLock);
            if (!mOpen) {
                return;
            }
        }
        mCallback(this, delivery.message, mInstance, delivery.param1, delivery.param2);
    }
}

// ---- output ----

MidiOutDevice::MidiOutDevice(std::shared_ptr<MidiDriver> driver, std::u16string name,
                             MidiOutCallback callback, uintptr_t instance)
    : mDriver(std::move(driver)), mName(std::move(name)), mCallback(callback), mInstance(instance) {}

MidiOutDevice::~MidiOutDevice() = default;

void MidiOutDevice::Opened() {
    std::shared_ptr<MidiOutDevice> self = shared_from_this();
    mDriver->Post([self] { self->Deliver(MOM_OPEN, 0); });
}

uint32_t MidiOutDevice::GetCaps(MIDIOUTCAPS* caps, uint32_t size) {
    const uint32_t result = FillCaps(caps, size, IsPresent(), mName);
    if (result == MMSYSERR_NOERROR) {
        // All sixteen channels are reported as supported.
        caps->wChannelMask = 0xFFFF;
    }
    return result;
}

uint32_t MidiOutDevice::ShortMsg(uint32_t message) {
    const uint8_t status = static_cast<uint8_t>(message & 0xFF);
    // System Exclusive must go through LongMsg, so F0 and F7 are refused here.
    if (status < 0x80 || status == 0xF0 || status == 0xF7) {
        return MMSYSERR_INVALPARAM;
    }
    if (!IsPresent()) {
        return MMSYSERR_NODRIVER;
    }
    const uint32_t allowed = CanSend();
    if (allowed != MMSYSERR_NOERROR) {
        return allowed;
    }
    // Data bytes are masked to 7 bits and the vector cut to the status's length: for a two-byte
    // status, 0x007F3CC0 sends C0 3C.
    std::vector<uint8_t> bytes = {status, static_cast<uint8_t>((message >> 8) & 0x7F),
                                  static_cast<uint8_t>((message >> 16) & 0x7F)};
    bytes.resize(MidiMessageLength(status));
    Transmit(bytes);
    return MMSYSERR_NOERROR;
}

uint32_t MidiOutDevice::PrepareHeader(MIDIHDR* header, uint32_t size) {
    return MarkPrepared(mLock, header, size);
}

uint32_t MidiOutDevice::UnprepareHeader(MIDIHDR* header, uint32_t size) {
    return MarkUnprepared(mLock, header, size);
}

uint32_t MidiOutDevice::LongMsg(MIDIHDR* header, uint32_t size) {
    if (!ValidHeader(header, size)) {
        return MMSYSERR_INVALPARAM;
    }
    if (!IsPresent()) {
        return MMSYSERR_NODRIVER;
    }
    const uint32_t allowed = CanSend();
    if (allowed != MMSYSERR_NOERROR) {
        return allowed;
    }
    {
        std::lock_guard<std::mutex> guard(mLock);
        const uint32_t result = Enqueue(mQueue, header);
        if (result != MMSYSERR_NOERROR) {
            return result;
        }
    }
    std::shared_ptr<MidiOutDevice> self = shared_from_this();
    // One PlayNext task is posted per queued buffer, and each task plays at most one buffer.
    mDriver->Post([self] { self->PlayNext(); });
    return MMSYSERR_NOERROR;
}

void MidiOutDevice::PlayQueued() {
    size_t queued = 0;
    {
        std::lock_guard<std::mutex> guard(mLock);
        queued = mQueue.size();
    }
    std::shared_ptr<MidiOutDevice> self = shared_from_this();
    // One task per buffer queued now; tasks that find the queue empty or still withheld return
    // without effect.
    for (size_t i = 0; i < queued; ++i) {
        mDriver->Post([self] { self->PlayNext(); });
    }
}

void MidiOutDevice::PlayNext() {
    MIDIHDR* header = nullptr;
    std::vector<uint8_t> bytes;
    {
        std::lock_guard<std::mutex> guard(mLock);
        // Withholds is asked under mLock, so a withheld buffer stays queued until PlayQueued posts
        // tasks again.
        if (!mOpen || mQueue.empty() || Withholds()) {
            return;
        }
        header = mQueue.front();
        mQueue.pop_front();
        // The caller's buffer is read here, while it is still queued; once marked done it is
        // the caller's again.
        bytes.assign(header->lpData, header->lpData + header->dwBufferLength);
        MarkDone(header);
    }
    // Transmit and the callback run outside mLock, so the callback may queue the next buffer.
    Transmit(bytes);
    Deliver(MOM_DONE, reinterpret_cast<uintptr_t>(header));
}

uint32_t MidiOutDevice::Reset() {
    std::vector<MIDIHDR*> returned;
    {
        std::lock_guard<std::mutex> guard(mLock);
        for (MIDIHDR* header : mQueue) {
            // Buffers are marked done at once, so the caller may unprepare them before the
            // MOM_DONE callbacks arrive; no bytes are sent.
            MarkDone(header);
            returned.push_back(header);
        }
        mQueue.clear();
    }
    if (!returned.empty()) {
        std::shared_ptr<MidiOutDevice> self = shared_from_this();
        mDriver->Post([self, returned] {
            for (MIDIHDR* header : returned) {
                self->Deliver(MOM_DONE, reinterpret_cast<uintptr_t>(header));
            }
        });
    }
    return MMSYSERR_NOERROR;
}

uint32_t MidiOutDevice::Close() {
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (!mOpen) {
            return MMSYSERR_INVALHANDLE;
        }
        if (!mQueue.empty()) {
            return MIDIERR_STILLPLAYING;
        }
        mOpen = false;
    }
    Disconnect();
    std::shared_ptr<MidiOutDevice> self = shared_from_this();
    // MIM_CLOSE's output counterpart also bypasses Deliver, which would drop it now that mOpen is
    // false.
    mDriver->Post([self] {
        if (self->mCallback != nullptr) {
            self->mCallback(self.get(), MOM_CLOSE, self->mInstance, 0, 0);
        }
    });
    return MMSYSERR_NOERROR;
}

void MidiOutDevice::Deliver(uint32_t message, uintptr_t param1) {
    {
        // Every delivery that runs after Close has cleared mOpen is dropped, MOM_DONE included.
        std::lock_guard<std::mutex> guard(mLock);
        if (!mOpen) {
            return;
        }
    }
    if (mCallback != nullptr) {
        mCallback(this, message, mInstance, param1, 0);
    }
}

}  // namespace Platform
