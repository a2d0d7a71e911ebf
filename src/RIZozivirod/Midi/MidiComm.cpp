/*
 * Connects Windows multimedia MIDI devices to the notification system. The comm keeps arrays of
 * capture and render ports, which are found by a substring of the product name and shared while
 * their reference counts show they are in use. Driver callbacks, under the comm's lock, turn
 * incoming short messages and system-exclusive buffers into capture data. Queue hands that data to
 * a one-thread, high-priority pool, which sends NID_MIDI_DATA_CAPTURED notifications in arrival
 * order. Send writes short messages directly and long ones through a prepared header, waiting on
 * the port's sendDone event, which the output callback sets. Each open device holds a reference on
 * the comm until its close message.
 */
#include "RIZozivirod/Midi/MidiComm.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "RIZozivirod/Notification/Notification.h"
#include "RIZozivirod/System/UserInterfaceWait.h"
#include "RIZozivirod/Utilities/Storage/ReuseAllocator.h"

namespace QV {

using namespace Platform;

namespace {

// The extra milliseconds added to a long message's wire time, shared by every comm.
std::atomic<uint32_t> gSendMargin{500};

// The identifier of "NID_MIDI_DATA_CAPTURED", interned once: made from its identifier, a
// notification is found by address instead of by its text, once for every message.
const WChar* CapturedID() {
    static const WChar* const id = GetNotificationID(u"NID_MIDI_DATA_CAPTURED");
    return id;
}

bool NameContains(const WString& deviceName, const WString& asked) {
    return asked.GetLength() > 0 && deviceName.ToLower().Find(asked.ToLower()) >= 0;
}

// The first of count devices whose product name contains asked, letter case aside, with that name
// in deviceName; count when none does (deviceName then holds the last name read).
template <class Caps>
uint32_t FindDeviceByName(uint32_t count, uint32_t (*getCaps)(uint32_t, Caps*, uint32_t),
                          const WString& asked, WString& deviceName) {
    for (uint32_t deviceId = 0; deviceId < count; ++deviceId) {
        Caps caps{};
        if (getCaps(deviceId, &caps, sizeof(caps)) != MMSYSERR_NOERROR) {
            continue;
        }
        deviceName = WString(caps.szPname);
        if (NameContains(deviceName, asked)) {
            return deviceId;
        }
    }
    return count;
}

// Under the comm's lock: takes port out of ports unless somebody took it again meanwhile.
template <class Port>
void RemoveUnlessTakenAgain(RCPtrArray<Port, 1, 0>& ports, Port* port) {
    // The array's hold counts as an internal reference and the reference being released is one
    // more. Any count above that means the port was handed out again, so it stays listed.
    if (port->GetRefCount() != port->GetInternalRefCount() + 1) {
        return;
    }
    for (uint32_t i = ports.GetCount(); i-- > 0;) {
        if (ports.GetAt(i).Get() == port) {
            port->AddInternalReferences(-1);
            ports.RemoveItems(i, 1);
            return;
        }
    }
}

// Under the comm's lock: the port of ports whose open handle is device; null when none is.
template <class Port, class Handle, class HandleOf>
Port* FindPortOf(const RCPtrArray<Port, 1, 0>& ports, Handle device, HandleOf handleOf) {
    for (uint32_t i = ports.GetCount(); i-- > 0;) {
        Port* port = const_cast<RCPtrArray<Port, 1, 0>&>(ports).GetAt(i).Get();
        // A port with a null handle never matches, so a closed port is not found even when the
        // device is null.
        if (port != nullptr && handleOf(*port) != nullptr && handleOf(*port) == device) {
            return port;
        }
    }
    return nullptr;
}

// The comm a driver callback is for; null when there is none, or when the message is the
// device's last (its close), which gives back the reference the opening took. Not under the
// comm's lock, which may go with the comm.
LMidiComm* CallbackComm(uintptr_t instance, bool lastMessage) {
    // The instance is the comm pointer the port gave to midiInOpen or midiOutOpen.
    auto* comm = reinterpret_cast<LMidiComm*>(instance);
    if (comm != nullptr && lastMessage) {
        comm->Release();
        return nullptr;
    }
    return comm;
}

}  // namespace

// ---- notification data ----

RCPtr<LMidiCaptureNotificationData> LMidiCaptureNotificationData::Create(const WString& deviceName,
                                                                         uint32_t timestamp) {
    RCPtr<LMidiCaptureNotificationData> data(new LMidiCaptureNotificationData);
    data->deviceName = deviceName;
    data->timestamp = timestamp;
    return data;
}

void* LMidiCaptureNotificationData::operator new(size_t size) {
    return GetReuseAllocator<LMidiCaptureNotificationData, 4, true>().Allocate(size);
}

void LMidiCaptureNotificationData::operator delete(void* pointer) noexcept {
    GetReuseAllocator<LMidiCaptureNotificationData, 4, true>().Free(pointer);
}

// ---- comm ----

RCPtr<LMidiComm> LMidiComm::Create() {
    return RCPtr<LMidiComm>(new LMidiComm);
}

LMidiComm::LMidiComm() : pool(LThreadPool::Create(1, Thread::THREAD_PRIORITY_HIGHEST)) {}

LMidiComm::~LMidiComm() = default;

uint32_t LMidiComm::GetSendWait(uint32_t length) {
    // 0.32 ms a byte, rounded up.
    const uint64_t wireMs = (static_cast<uint64_t>(length) * 32 + 99) / 100;
    return static_cast<uint32_t>(std::min<uint64_t>(wireMs + gSendMargin.load(), Event::INFINITE - 1));
}

uint32_t LMidiComm::GetSendMargin() {
    return gSendMargin.load();
}

void LMidiComm::SetSendMargin(uint32_t milliseconds) {
    gSendMargin = milliseconds;
}

int32_t LMidiComm::OpenCapturePort(const WString& name, RCPtr<LMidiCapturePort>& port) {
    port = nullptr;
    if (name.GetLength() == 0) {
        return E_FAIL;
    }
    CAutoLock guard(lock);
    for (uint32_t i = capturePorts.GetCount(); i-- > 0;) {
        LMidiCapturePort* existing = capturePorts.GetAt(i).Get();
        if (existing == nullptr || !existing->MatchesName(name)) {
            continue;
        }
        MIDIINCAPS caps{};
        // A handle that is missing or no longer answers a capabilities query means the device went
        // away under the port.
        if (existing->handle == nullptr || midiInGetDevCaps(existing->handle, &caps, sizeof(caps)) != 0) {
            // The device went away under the port: open it again.
            if (existing->Open() != MMSYSERR_NOERROR || midiInStart(existing->handle) != MMSYSERR_NOERROR) {
                return E_FAIL;
            }
        }
        port = existing;
        return S_OK;
    }

    RCPtr<LMidiCapturePort> created = LMidiCapturePort::Create(name, RCPtr<LMidiComm>(this));
    if (!created || created->Open() != MMSYSERR_NOERROR) {
        return E_FAIL;
    }
    capturePorts.Add(created);
    // Counts the array's hold as internal, which RemoveUnlessTakenAgain relies on when the last
    // outside reference goes.
    created->AddInternalReferences(1);
    // If start fails, the port is closed and taken out of the array again, with its internal
    // reference, so no half-open port stays listed.
    if (midiInStart(created->handle) != MMSYSERR_NOERROR) {
        created->Close();
        const int32_t index = capturePorts.IndexOf(created);
        if (index >= 0) {
            created->AddInternalReferences(-1);
            capturePorts.RemoveItems(static_cast<uint32_t>(index), 1);
        }
        return E_FAIL;
    }
    port = created;
    return S_OK;
}

int32_t LMidiComm::OpenRenderPort(const WString& name, RCPtr<LMidiRenderPort>& port) {
    port = nullptr;
    if (name.GetLength() == 0) {
        return E_FAIL;
    }
    CAutoLock guard(lock);
    for (uint32_t i = renderPorts.GetCount(); i-- > 0;) {
        LMidiRenderPort* existing = renderPorts.GetAt(i).Get();
        if (existing == nullptr || !existing->MatchesName(name)) {
            continue;
        }
        MIDIOUTCAPS caps{};
        if (existing->handle == nullptr || midiOutGetDevCaps(existing->handle, &caps, sizeof(caps)) != 0) {
            // Unlike capture, a reopened output device needs no start.
            if (existing->Open() != MMSYSERR_NOERROR) {
                return E_FAIL;
            }
        }
        port = existing;
        return S_OK;
    }

    RCPtr<LMidiRenderPort> created = LMidiRenderPort::Create(name, RCPtr<LMidiComm>(this));
    if (!created || created->Open() != MMSYSERR_NOERROR) {
        return E_FAIL;
    }
    renderPorts.Add(created);
    created->AddInternalReferences(1);
    port = created;
    return S_OK;
}

int32_t LMidiComm::Send(const RCPtr<LRefCountedObject>& port, const Array<uint8_t>& message) {
    // Only a render port can send. Any other object, or an empty message, gives E_INVALIDARG.
    LMidiRenderPort* render = dynamic_cast<LMidiRenderPort*>(const_cast<LRefCountedObject*>(port.Get()));
    const uint32_t length = message.GetCount();
    if (render == nullptr || length == 0) {
        return E_INVALIDARG;
    }
    // A long message still being played out on this port (another thread's) goes first.
    AwaitEvent(render->sendDone, render->playingWait.load());

    const uint8_t status = message.GetAt(0);
    // Status bytes from 0x80 up, other than F0 and F7, are short messages packed low byte first.
    // For example, 90 3C 64 becomes 0x643C90. The result is the length the status implies, not the
    // given length.
    if (status >= 0x80 && status != 0xF0 && status != 0xF7) {
        uint32_t packed = 0;
        for (uint32_t i = 0; i < 3 && i < length; ++i) {
            packed |= static_cast<uint32_t>(message.GetAt(i)) << (8 * i);
        }
        if (midiOutShortMsg(render->handle, packed) != MMSYSERR_NOERROR) {
            return E_FAIL;
        }
        return static_cast<int32_t>(MidiMessageLength(status));
    }

    // The driver reads these bytes until it gives the header back.
    std::vector<uint8_t> bytes(message.GetData(), message.GetData() + length);
    // The header holds the copy, its size as both buffer length and recorded count, no user data
    // and no flags. The copy must live until the header is unprepared.
    MIDIHDR header{bytes.data(), length, length, 0, 0};
    if (midiOutPrepareHeader(render->handle, &header, sizeof(header)) != MMSYSERR_NOERROR) {
        return E_FAIL;
    }
    const uint32_t wait = GetSendWait(length);
    // Recording the wait first lets a concurrent Send wait as long for this message. The event is
    // reset before midiOutLongMsg so the done message cannot be missed.
    render->playingWait = wait;
    render->sendDone.Reset();
    bool sent = midiOutLongMsg(render->handle, &header, sizeof(header)) == MMSYSERR_NOERROR;
    // A message not played out in time is still the driver's: it is taken back before its bytes
    // go. The reset gives it back at once; only the completion that says so is still on its way
    // from the driver thread, and it must arrive now rather than during a later send.
    const auto takeBack = [render] {
        midiOutReset(render->handle);
        render->sendDone.Wait(GetSendMargin());
    };
    bool played = true;
    try {
        // If the message was never sent, played stays true and there is nothing to wait for.
        played = !sent || AwaitEvent(render->sendDone, wait) == Event::WAIT_OBJECT_0;
    } catch (...) {
        // Thrown by work the loop ran meanwhile.
        takeBack();
        midiOutUnprepareHeader(render->handle, &header, sizeof(header));
        // Sets the event again so later sends are not held up by this failed one.
        render->sendDone.Set();
        throw;
    }
    if (!played) {
        sent = false;
        takeBack();
    }
    // A header the driver will not unprepare also fails the send.
    if (midiOutUnprepareHeader(render->handle, &header, sizeof(header)) != MMSYSERR_NOERROR) {
        sent = false;
    }
    render->sendDone.Set();
    return sent ? static_cast<int32_t>(length) : E_FAIL;
}

int LMidiComm::DoWork(RCPtr<LRefCountedObject>& params) {
    // A params object holding capture data is delivered on its own. Empty params, which is what
    // Queue passes, drain the whole queue.
    const RCPtr<LMidiCaptureNotificationData> single(params);
    if (single) {
        return Deliver(single);
    }
    int result = 0;
    for (;;) {
        {
            CAutoLock guard(queueLock);
            if (queued.empty()) {
                // Cleared under the same lock Queue pushes under, so an item queued after this
                // point starts a new run.
                delivering = false;
                return result;
            }
            // Takes everything queued at once. batch is empty here because it is cleared after
            // every pass.
            batch.swap(queued);
        }
        for (const RCPtr<LMidiCaptureNotificationData>& data : batch) {
            result = Deliver(data);
        }
        // The messages go here, on the pool thread, outside both locks.
        batch.clear();
    }
}

int LMidiComm::Deliver(const RCPtr<LMidiCaptureNotificationData>& data) {
    RCPtr<LNotification> notification = LNotification::Create(CapturedID(), data);
    // dispatchLock keeps notifications from different pool runs from being sent at the same time.
    CAutoLock guard(dispatchLock);
    return Notify(notification);
}

void LMidiComm::Queue(const RCPtr<LMidiCaptureNotificationData>& data) {
    {
        CAutoLock guard(queueLock);
        queued.push_back(data);
        if (delivering) {
            // The run under way (or queued) takes it after the messages before it.
            return;
        }
        delivering = true;
    }
    // The comm itself is the worker. Empty params send DoWork into its drain loop.
    pool->QueueWork(RCPtr<LThreadWorker>(this), RCPtr<LRefCountedObject>(), Thread::THREAD_PRIORITY_NORMAL);
}

void LMidiComm::RemoveCapturePort(LMidiCapturePort* port) {
    CAutoLock guard(lock);
    RemoveUnlessTakenAgain(capturePorts, port);
}

void LMidiComm::RemoveRenderPort(LMidiRenderPort* port) {
    CAutoLock guard(lock);
    RemoveUnlessTakenAgain(renderPorts, port);
}

LMidiCapturePort* LMidiComm::FindCapturePort(HMIDIIN device) const {
    return FindPortOf(capturePorts, device, [](const LMidiCapturePort& port) { return port.handle; });
}

LMidiRenderPort* LMidiComm::FindRenderPort(HMIDIOUT device) const {
    return FindPortOf(renderPorts, device, [](const LMidiRenderPort& port) { return port.handle; });
}

void LMidiComm::MidiInProc(HMIDIIN device, uint32_t message, uintptr_t instance, uintptr_t param1,
                           uintptr_t param2) {
    // A close message gives back the comm reference taken at open and is not dispatched.
    LMidiComm* comm = CallbackComm(instance, message == MIM_CLOSE);
    if (comm == nullptr) {
        return;
    }
    // Holding the lock keeps the port arrays fixed during the lookup. A port already removed from
    // its array is not found.
    CAutoLock guard(comm->lock);
    LMidiCapturePort* port = comm->FindCapturePort(device);
    if (port == nullptr) {
        return;
    }
    switch (message) {
        case MIM_DATA:
        case MIM_MOREDATA:
            port->OnShortMessage(static_cast<uint32_t>(param1), static_cast<uint32_t>(param2));
            break;
        case MIM_LONGDATA: {
            auto* header = reinterpret_cast<MIDIHDR*>(param1);
            // Headers that are not this port's buffers are ignored.
            if (port->FindBuffer(header) == nullptr) {
                return;
            }
            // Every reset and close gives the buffers back with nothing recorded: no message.
            const uint32_t count = std::min(header->dwBytesRecorded, LMidiCapturePort::kBufferSize);
            if (count > 0) {
                const bool complete =
                    count < LMidiCapturePort::kBufferSize || header->lpData[count - 1] == 0xF7;
                port->OnLongData(header->lpData, count, complete);
            }
            // Hands the buffer back to the driver for the next data.
            port->RequeueBuffer(header);
            break;
        }
        case MIM_LONGERROR:
            port->RequeueBuffer(reinterpret_cast<MIDIHDR*>(param1));
            break;
        default:
            break;
    }
}

void LMidiComm::MidiOutProc(HMIDIOUT device, uint32_t message, uintptr_t instance, uintptr_t /*param1*/,
                            uintptr_t /*param2*/) {
    LMidiComm* comm = CallbackComm(instance, message == MOM_CLOSE);
    if (comm == nullptr) {
        return;
    }
    CAutoLock guard(comm->lock);
    LMidiRenderPort* port = comm->FindRenderPort(device);
    // MOM_DONE ends the wait in Send.
    if (port != nullptr && message == MOM_DONE) {
        port->sendDone.Set();
    }
}

// ---- capture port ----

RCPtr<LMidiCapturePort> LMidiCapturePort::Create(const WString& name, const RCPtr<LMidiComm>& comm) {
    // Gives null for an empty name or a missing comm.
    if (name.GetLength() == 0 || !comm) {
        return nullptr;
    }
    return RCPtr<LMidiCapturePort>(new LMidiCapturePort(name, comm));
}

LMidiCapturePort::LMidiCapturePort(const WString& asked, const RCPtr<LMidiComm>& comm)
    : name(asked), owner(comm) {}

LMidiCapturePort::~LMidiCapturePort() {
    // Already out of the comm's array, so callbacks that arrive during the close find nothing.
    Close();
}

int32_t LMidiCapturePort::ReleaseInternalReferences() {
    // Leaves the comm's array first, so the comm stops handing this port out.
    if (owner) {
        owner->RemoveCapturePort(this);
    }
    return LRefCountedObject::ReleaseInternalReferences();
}

bool LMidiCapturePort::MatchesName(const WString& asked) const {
    return NameContains(deviceName, asked);
}

uint32_t LMidiCapturePort::Open() {
    // Closes any earlier handle first, so reopening a port that lost its device does not leak.
    Close();
    const uint32_t count = midiInGetNumDevs();
    // deviceName receives the matched product name, which MatchesName and the notification data
    // use later.
    const uint32_t deviceId = FindDeviceByName<MIDIINCAPS>(count, &midiInGetDevCaps, name, deviceName);
    if (deviceId == count) {
        return MMSYSERR_NODRIVER;
    }
    uint32_t result =
        midiInOpen(&handle, deviceId, &LMidiComm::MidiInProc, reinterpret_cast<uintptr_t>(owner.Get()),
                   CALLBACK_FUNCTION | MIDI_IO_STATUS);
    if (result == MMSYSERR_NOERROR) {
        // Given back by the close message.
        owner->AddRef();
        // Clearing closing lets RequeueBuffer return buffers to the driver again.
        closing = false;
        result = PrepareBuffers();
    }
    if (result != MMSYSERR_NOERROR) {
        // A failure after the open closes the device. Its close message then gives back the comm
        // reference taken above.
        Close();
    }
    return result;
}

void LMidiCapturePort::Close() {
    if (handle != nullptr) {
        // Set before the reset, so buffers the reset returns are not requeued.
        closing = true;
        midiInStop(handle);
        midiInReset(handle);
        UnprepareBuffers();
        midiInClose(handle);
        handle = nullptr;
    }
    // Any message half assembled from long data is dropped.
    pending = nullptr;
}

uint32_t LMidiCapturePort::PrepareBuffers() {
    for (Buffer& buffer : buffers) {
        buffer.preparedWith = handle;
        // dwUser points back to the Buffer that owns the header.
        buffer.header = MIDIHDR{buffer.data, kBufferSize, 0, reinterpret_cast<uintptr_t>(&buffer), 0};
        uint32_t result = midiInPrepareHeader(handle, &buffer.header, sizeof(MIDIHDR));
        if (result == MMSYSERR_NOERROR) {
            result = midiInAddBuffer(handle, &buffer.header, sizeof(MIDIHDR));
        }
        if (result != MMSYSERR_NOERROR) {
            // On the first failure every buffer is unprepared and the error is returned, and Open
            // then closes the device.
            UnprepareBuffers();
            return result;
        }
    }
    return MMSYSERR_NOERROR;
}

void LMidiCapturePort::UnprepareBuffers() {
    for (Buffer& buffer : buffers) {
        if (buffer.preparedWith != nullptr) {
            midiInUnprepareHeader(buffer.preparedWith, &buffer.header, sizeof(MIDIHDR));
            buffer.preparedWith = nullptr;
        }
    }
}

LMidiCapturePort::Buffer* LMidiCapturePort::FindBuffer(const MIDIHDR* header) {
    for (Buffer& buffer : buffers) {
        if (&buffer.header == header) {
            return &buffer;
        }
    }
    return nullptr;
}

void LMidiCapturePort::RequeueBuffer(MIDIHDR* header) {
    if (closing || handle == nullptr) {
        return;
    }
    Buffer* buffer = FindBuffer(header);
    if (buffer == nullptr || buffer->preparedWith == nullptr) {
        return;
    }
    // Clears the done flag and the recorded count before the buffer goes back to the driver.
    header->dwFlags &= ~MHDR_DONE;
    header->dwBytesRecorded = 0;
    midiInPrepareHeader(handle, header, sizeof(MIDIHDR));
    midiInAddBuffer(handle, header, sizeof(MIDIHDR));
}

void LMidiCapturePort::OnShortMessage(uint32_t packed, uint32_t timestamp) {
    RCPtr<LMidiCaptureNotificationData> data = LMidiCaptureNotificationData::Create(deviceName, timestamp);
    // The length comes from the status byte, and the bytes are taken low byte first from the
    // packed value.
    const uint32_t length = MidiMessageLength(static_cast<uint8_t>(packed & 0xFF));
    data->bytes.SetCount(length);
    for (uint32_t i = 0; i < length; ++i) {
        data->bytes.GetData()[i] = static_cast<uint8_t>((packed >> (8 * i)) & 0xFF);
    }
    owner->Queue(data);
}

void LMidiCapturePort::OnLongData(const uint8_t* data, uint32_t count, bool complete) {
    // An F0 start byte begins a new message. Long messages carry timestamp 0.
    if (data[0] == 0xF0) {
        // A new message: one left unfinished before it never ends and is dropped.
        pending = LMidiCaptureNotificationData::Create(deviceName, 0);
    } else if (!pending) {
        // The rest of a message this port is not assembling.
        return;
    } else if (pending->bytes.GetCount() + count > LMidiComm::kMaxMessageLength) {
        // Past the bound the message is dropped; assembly waits for the next F0.
        pending = nullptr;
        return;
    }
    // Appends this buffer's bytes to the message being assembled.
    const uint32_t start = pending->bytes.GetCount();
    pending->bytes.SetCount(start + count);
    std::copy(data, data + count, pending->bytes.GetData() + start);
    if (complete) {
        // Only a complete message is queued. The port then waits for the next F0.
        owner->Queue(pending);
        pending = nullptr;
    }
}

// ---- render port ----

RCPtr<LMidiRenderPort> LMidiRenderPort::Create(const WString& name, const RCPtr<LMidiComm>& comm) {
    if (name.GetLength() == 0 || !comm) {
        return nullptr;
    }
    return RCPtr<LMidiRenderPort>(new LMidiRenderPort(name, comm));
}

LMidiRenderPort::LMidiRenderPort(const WString& asked, const RCPtr<LMidiComm>& comm)
    : name(asked), owner(comm) {
    // Starts set, so the first send does not wait.
    sendDone.Set();
}

LMidiRenderPort::~LMidiRenderPort() {
    // The handle is closed only if one is still open.
    if (handle != nullptr) {
        midiOutClose(handle);
        handle = nullptr;
    }
}

int32_t LMidiRenderPort::ReleaseInternalReferences() {
    if (owner) {
        owner->RemoveRenderPort(this);
    }
    return LRefCountedObject::ReleaseInternalReferences();
}

bool LMidiRenderPort::MatchesName(const WString& asked) const {
    return NameContains(deviceName, asked);
}

uint32_t LMidiRenderPort::Open() {
    // Closes any earlier handle before reopening.
    if (handle != nullptr) {
        midiOutClose(handle);
        handle = nullptr;
    }
    const uint32_t count = midiOutGetNumDevs();
    const uint32_t deviceId = FindDeviceByName<MIDIOUTCAPS>(count, &midiOutGetDevCaps, name, deviceName);
    if (deviceId == count) {
        return MMSYSERR_NODRIVER;
    }
    const uint32_t result = midiOutOpen(&handle, deviceId, &LMidiComm::MidiOutProc,
                                        reinterpret_cast<uintptr_t>(owner.Get()), CALLBACK_FUNCTION);
    if (result == MMSYSERR_NOERROR) {
        // MOM_CLOSE gives this reference back through CallbackComm.
        owner->AddRef();
    } else if (handle != nullptr) {
        midiOutClose(handle);
        handle = nullptr;
    }
    return result;
}

}  // namespace QV
