/*
 * Builds the keyboard's System Exclusive messages for reading, writing and identifying presets,
 * and exchanges them through a MIDI comm object that each operation replaces. OpenMidiDevicePorts
 * unregisters from the old comm, creates a fresh one under commLock and registers the capture
 * handler on it. A preset read resets dumpEvent, sends the request and waits; OnMidiDataCaptured,
 * called for each captured message, applies the first well-formed 182-byte dump to the root module
 * engine's parameters and sets the event. A preset write lays each cached value into a
 * fixed-length slot of a 180-byte body, which SendSysEx frames with F0 and F7. The reply timeout
 * and the reply wait are process-wide and shared by every manager.
 */
#include "Engine/PresetEditorCommon/MidiManager.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "DeviceControl/GeneratedCode/Engine/Inc/DeviceParameters.h"
#include "Engine/PresetEditorCommon/RootModuleEngine.h"
#include "RIZozivirod/System/UserInterfaceWait.h"
#include "RIZozivirod/Utilities/Storage/Exception.h"

namespace QV {

namespace {

// The notification name under which the capture handler is registered, removed and unregistered.
constexpr const WChar* kCaptured = u"NID_MIDI_DATA_CAPTURED";

// Manufacturer identifier 00 00 0E and the two fixed bytes.
constexpr uint8_t kHeader[] = {0x00, 0x00, 0x0E, 0x52, 0x5E};
constexpr uint8_t kCommandWrite = 0x01;
constexpr uint8_t kCommandRequest = 0x02;
constexpr uint8_t kCommandDump = 0x03;
// F0, the five header bytes, the command, three bytes before the data, the 171 data bytes from
// offset 10, and F7: 1 + 5 + 1 + 3 + 171 + 1 = 182.
constexpr uint32_t kMessageLength = 182;
// Nine bytes from Body (header, command, two count bytes, slot) plus 171 data bytes; the F0 and F7
// that SendSysEx adds bring it to 182.
constexpr uint32_t kWriteBodyLength = 180;
constexpr uint32_t kDataOffsetInBody = 9;
constexpr uint32_t kDataOffsetInDump = 10;
constexpr uint8_t kIdentityRequest[] = {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};

// Milliseconds, shared by every manager, as is the reply wait below.
std::atomic<uint32_t> gReplyTimeout{1000};
std::atomic<LMidiManager::ReplyWait> gReplyWait{nullptr};

// The slot is cut to one byte, and one of 128 or more (say 200, which becomes C8) later fails
// SendSysEx's 7-bit check.
Array<uint8_t> Body(uint8_t command, uint8_t countHigh, uint8_t countLow, int32_t slot) {
    Array<uint8_t> body;
    for (const uint8_t byte : kHeader) {
        body.Add(byte);
    }
    body.Add(command);
    body.Add(countHigh);
    body.Add(countLow);
    body.Add(static_cast<uint8_t>(slot));
    return body;
}

// Copies count bytes into a new array of exactly that size.
Array<uint8_t> ToArray(const uint8_t* bytes, uint32_t count) {
    Array<uint8_t> array;
    array.SetCount(count);
    std::copy_n(bytes, count, array.GetData());
    return array;
}

// The bytes of a value: a blob's payload, nothing for any other kind.
const uint8_t* BlobBytes(const Variant& value, uint32_t& size) {
    size = 0;
    if (value.kind != Variant::Blob) {
        return nullptr;
    }
    return static_cast<const uint8_t*>(value.GetData(size));
}

// The data bytes of System Exclusive messages are 7-bit: a byte of 0x80 or more among them is a
// status byte on the wire, which ends the message early and is read as a message of its own.
bool AreSysExDataBytes(const uint8_t* bytes, uint32_t count) {
    return std::all_of(bytes, bytes + count, [](uint8_t byte) { return byte < 0x80; });
}

// Throws FailedResultException with the function's name and the result's text; the callers below
// use it when a handler cannot be registered or unregistered.
[[noreturn]] void ThrowFailedResult(const char* function, int32_t result) {
    QV_THROW_IN(FailedResultException, function, ResultToString(result));
}

}  // namespace

// The handler gets a plain pointer to the new manager.
RCPtr<LMidiManager> LMidiManager::Create() {
    RCPtr<LMidiManager> manager(new LMidiManager);
    manager->mHandler = Handler::Create(manager.Get());
    manager->comm = LMidiComm::Create();
    return manager;
}

LMidiManager::LMidiManager() = default;

LMidiManager::~LMidiManager() = default;

uint32_t LMidiManager::GetReplyTimeout() {
    return gReplyTimeout.load();
}

void LMidiManager::SetReplyTimeout(uint32_t milliseconds) {
    gReplyTimeout = milliseconds;
}

void LMidiManager::SetReplyWait(ReplyWait wait) {
    gReplyWait = wait;
}

WString LMidiManager::GetDefaultMidiPortName() {
    return WString(u"Skylet");
}

// Returns a counted copy, so the caller keeps its comm even when another thread replaces it.
RCPtr<LMidiComm> LMidiManager::GetComm() const {
    CAutoLock guard(commLock);
    return comm;
}

Array<uint8_t> LMidiManager::BuildPresetRequest(int32_t slot) {
    return Body(kCommandRequest, 0x00, 0x01, slot);
}

Array<uint8_t> LMidiManager::BuildPresetWriteHeader(int32_t slot) {
    // 172 bytes follow the count: the slot, the 171 data bytes and the closing F7.
    return Body(kCommandWrite, 0x01, 0x2C, slot);
}

// Length, F0, header and dump command must match, and the 171 bytes from offset 10 up to the last
// byte must be 7-bit; the last byte itself is not checked.
bool LMidiManager::IsPresetDump(const Array<uint8_t>& bytes) {
    if (bytes.GetCount() != kMessageLength) {
        return false;
    }
    const uint8_t* data = bytes.GetData();
    return data[0] == 0xF0 && std::equal(std::begin(kHeader), std::end(kHeader), data + 1) &&
           data[6] == kCommandDump &&
           AreSysExDataBytes(data + kDataOffsetInDump, kMessageLength - 1 - kDataOffsetInDump);
}

// ---- registration ----

int32_t LMidiManager::RegisterCaptureHandler(const RCPtr<LMidiComm>& target) {
    // Registered while holding the target's dispatch lock, as is every handler change in this
    // file.
    CAutoLock guard(target->GetDispatchLock());
    return mHandler->AddHandler(
        [](LMidiManager& owner, const RCPtr<LNotificationDistributor>& sender,
           const RCPtr<LNotification>& notification) {
            return owner.OnMidiDataCaptured(sender, notification);
        },
        RCPtr<LNotificationDistributor>(target), kCaptured, 0);
}

// A negative result from unregistering the notification wins; otherwise E_FAIL reports that no
// handler was bound for the target.
int32_t LMidiManager::UnregisterCaptureHandler(const RCPtr<LMidiComm>& target) {
    const RCPtr<LNotificationDistributor> source(target);
    CAutoLock guard(target->GetDispatchLock());
    const bool bound = mHandler->RemoveHandler(source, kCaptured);
    const int32_t result =
        LNotificationClient::UnregisterForNotification(source, GetNotificationID(kCaptured));
    if (result < 0) {
        return result;
    }
    return bound ? S_OK : E_FAIL;
}

// Removes the handler from the current comm before the base class releases its references; with no
// comm, only the base runs.
int32_t LMidiManager::ReleaseInternalReferences() {
    const RCPtr<LMidiComm> current = GetComm();
    if (!current) {
        return LNotificationClient::ReleaseInternalReferences();
    }
    CAutoLock guard(current->GetDispatchLock());
    if (mHandler) {
        mHandler->RemoveHandler(RCPtr<LNotificationDistributor>(current), kCaptured);
    }
    return LNotificationClient::ReleaseInternalReferences();
}

// ---- operations ----

bool LMidiManager::OpenMidiDevicePorts(const WString& inputName, const WString& outputName) {
    // Every call replaces the comm, and OnMidiDataCaptured ignores every sender but the current
    // comm, so dumps from the old one no longer count.
    RCPtr<LMidiComm> previous = GetComm();
    if (previous) {
        UnregisterCaptureHandler(previous);
    }
    const RCPtr<LMidiComm> fresh = LMidiComm::Create();
    {
        CAutoLock guard(commLock);
        comm = fresh;
    }
    // The previous object goes outside the lock: its pool thread may be finishing a delivery.
    previous = nullptr;
    RegisterCaptureHandler(fresh);

    RCPtr<LMidiCapturePort> input;
    RCPtr<LMidiRenderPort> output;
    const bool inputOpened = fresh->OpenCapturePort(inputName, input) == S_OK;
    // Both ports are tried even when the first fails; the result is true only if both opened with
    // S_OK.
    const bool outputOpened = fresh->OpenRenderPort(outputName, output) == S_OK;
    return inputOpened && outputOpened;
}

// -1 when the ports do not open or the request is not sent, -3 when no dump came within the
// timeout, 0 otherwise.
int32_t LMidiManager::GetPresetFromMidiDevice(int32_t slot) {
    const WString name = GetDefaultMidiPortName();
    if (!OpenMidiDevicePorts(name, name)) {
        return -1;
    }
    const RCPtr<LMidiComm> current = GetComm();
    const Array<uint8_t> request = BuildPresetRequest(slot);
    RCPtr<LMidiRenderPort> output;
    RCPtr<LMidiCapturePort> input;
    current->OpenRenderPort(name, output);
    current->OpenCapturePort(name, input);

    int32_t registered = RegisterCaptureHandler(current);
    if (registered < 0) {
        ThrowFailedResult("QV::LMidiManager::GetPresetFromMidiDevice", registered);
    }
    // Reset before the request goes out, so a dump captured earlier does not count and the next
    // one is applied.
    AcceptNextDump();
    int32_t result = -1;
    if (SendSysEx(request, output) >= 0) {
        const ReplyWait wait = gReplyWait.load();
        // A dump that arrived before the wait returns at once; otherwise the wait set by
        // SetReplyWait is used when there is one.
        const uint32_t waited = dumpEvent.IsSet() ? Event::WAIT_OBJECT_0
                                : wait != nullptr ? wait(dumpEvent, GetReplyTimeout())
                                                  : AwaitEvent(dumpEvent, GetReplyTimeout());
        result = waited == Event::WAIT_OBJECT_0 ? 0 : -3;
    }
    // A failed unregistration throws instead of returning the result.
    const int32_t unregistered = UnregisterCaptureHandler(current);
    if (unregistered < 0) {
        ThrowFailedResult("QV::LMidiManager::GetPresetFromMidiDevice", unregistered);
    }
    // A dump applied between the end of the wait and the unregistration counts.
    if (result == -3 && dumpEvent.IsSet()) {
        result = 0;
    }
    return result;
}

// Empty without a root module engine; otherwise kDeviceParameterCount values read from the
// engine's first parameter id.
Array<ParamValue> LMidiManager::GetPresetValues() {
    Array<ParamValue> values;
    const RCPtr<LRootModuleEngine> engine = GetRootModuleEngine();
    if (engine) {
        engine->GetParamValues(ParamRange{engine->GetFirstParamID(), kDeviceParameterCount}, values, -1);
    }
    return values;
}

int32_t LMidiManager::OnMidiDataCaptured(const RCPtr<LNotificationDistributor>& sender,
                                         const RCPtr<LNotification>& notification) {
    {
        CAutoLock guard(commLock);
        // Notifications from a comm that has since been replaced are ignored; the lock is dropped
        // before the engine is touched.
        if (!comm || sender.Get() != static_cast<LNotificationDistributor*>(comm.Get())) {
            return S_OK;
        }
    }
    if (!notification) {
        return S_OK;
    }
    const RCPtr<LMidiCaptureNotificationData> data(notification->GetParam());
    if (!data) {
        return S_OK;
    }
    // Read in place: the comm made the message for its listeners, which only read it.
    const Array<uint8_t>& bytes = data->bytes;
    // Only the first dump after AcceptNextDump is applied: once the event is set, later dumps are
    // ignored.
    if (!IsPresetDump(bytes) || dumpEvent.IsSet()) {
        return S_OK;
    }
    const RCPtr<LRootModuleEngine> engine = GetRootModuleEngine();
    const Array<ParamValue> values = GetPresetValues();
    // Each parameter is read with the model's fixed length, so that the 171 data bytes always
    // fall where the keyboard put them, whatever lengths the cached values have.
    uint32_t offset = kDataOffsetInDump;
    // Stops at the shorter of the cached values and the parameter count, and writes nothing
    // without an engine; the event is set either way.
    for (uint32_t i = 0; engine && i < values.GetCount() && i < kDeviceParameterCount; ++i) {
        const uint32_t length = kDeviceParameterLengths[i];
        Variant value;
        value.SetBlob(bytes.GetData() + offset, length);
        engine->SetParamValue(values.GetAt(i).descriptor, value);
        offset += length;
    }
    // Set only after every value is written, so a woken waiter finds them applied.
    dumpEvent.Set();
    return S_OK;
}

void LMidiManager::AcceptNextDump() {
    dumpEvent.Reset();
}

// Returns -1 when the ports do not open, and the open result when no render port comes back.
int32_t LMidiManager::SendPresetToMidiDevice(int32_t slot) {
    const WString name = GetDefaultMidiPortName();
    if (!OpenMidiDevicePorts(name, name)) {
        return -1;
    }
    const RCPtr<LMidiComm> current = GetComm();
    RCPtr<LMidiRenderPort> output;
    const int32_t opened = current->OpenRenderPort(name, output);
    if (!output) {
        return opened;
    }
    const Array<ParamValue> values = GetPresetValues();

    Array<uint8_t> body;
    // Zeroed first, so data bytes that no value covers go out as 00.
    body.SetCount(kWriteBodyLength);
    std::memset(body.GetData(), 0, kWriteBodyLength);
    const Array<uint8_t> header = BuildPresetWriteHeader(slot);
    std::copy_n(header.GetData(), header.GetCount(), body.GetData());
    // When the count differs, for example with no engine, the body goes out with the header and
    // all-zero data.
    if (values.GetCount() == static_cast<uint32_t>(kDeviceParameterCount)) {
        // Every value takes exactly its parameter's fixed length: a longer value is cut, a
        // shorter one padded with 00, so one odd value cannot shift the ones after it.
        uint32_t offset = kDataOffsetInBody;
        for (uint32_t i = 0; i < values.GetCount(); ++i) {
            uint32_t size = 0;
            const uint8_t* bytes = BlobBytes(values.GetAt(i).value, size);
            const uint32_t length = kDeviceParameterLengths[i];
            if (bytes != nullptr) {
                // With a 2-byte parameter, a 3-byte blob writes its first two bytes and a 1-byte
                // blob writes one and leaves 00; a value that is not a blob writes nothing.
                std::copy_n(bytes, std::min(size, length), body.GetData() + offset);
            }
            offset += length;
        }
    }
    return SendSysEx(body, output);
}

// Returns -1 without a port or comm, and E_INVALIDARG for an empty message.
int32_t LMidiManager::SendSysEx(const Array<uint8_t>& message, const RCPtr<LMidiRenderPort>& port) {
    const RCPtr<LMidiComm> current = GetComm();
    if (!port || !current) {
        return -1;
    }
    const uint32_t count = message.GetCount();
    if (count == 0) {
        return E_INVALIDARG;
    }
    Array<uint8_t> framed = message;
    // A single data byte is wrapped as F0, byte, F7; a single byte of 0x80 or more fails, F0 and
    // F7 included.
    if (count == 1) {
        const uint8_t only = message.GetAt(0);
        if (only >= 0x80) {
            return E_FAIL;
        }
        const uint8_t bytes[] = {0xF0, only, 0xF7};
        framed = ToArray(bytes, 3);
    } else {
        // F0 and F7 are added only where missing: 10 20 becomes F0 10 20 F7, while F0 10 20 F7
        // goes as it is.
        if (framed.GetAt(0) != 0xF0) {
            framed.InsertItem(0, 0xF0);
        }
        if (framed.GetAt(framed.GetCount() - 1) != 0xF7) {
            framed.Add(0xF7);
        }
    }
    // Nothing is sent that the keyboard would not read as this one message.
    if (!AreSysExDataBytes(framed.GetData() + 1, framed.GetCount() - 2)) {
        return E_FAIL;
    }
    return current->Send(RCPtr<LRefCountedObject>(port), framed);
}

// Sends the message exactly as given, with no framing and no 7-bit check, unlike SendSysEx.
int32_t LMidiManager::SendRawSysEx(const Array<uint8_t>& message) {
    const WString name = GetDefaultMidiPortName();
    if (!OpenMidiDevicePorts(name, name)) {
        return -1;
    }
    const RCPtr<LMidiComm> current = GetComm();
    RCPtr<LMidiRenderPort> output;
    const int32_t opened = current->OpenRenderPort(name, output);
    if (opened < 0) {
        return opened;
    }
    return current->Send(RCPtr<LRefCountedObject>(output), message);
}

// Opens the default port; -1 when the ports do not open, else the render port's open result on the
// new comm.
int32_t LMidiManager::OpenOutputOnly(const WString& /*name*/, int32_t /*first*/, int32_t /*second*/) {
    const WString name = GetDefaultMidiPortName();
    if (!OpenMidiDevicePorts(name, name)) {
        return -1;
    }
    RCPtr<LMidiRenderPort> output;
    return GetComm()->OpenRenderPort(name, output);
}

// E_FAIL when the ports do not open, else the capture port's open result.
int32_t LMidiManager::RequestNonPresetParameterFromDevice(const WString& /*parameterName*/) {
    const WString name = GetDefaultMidiPortName();
    if (!OpenMidiDevicePorts(name, name)) {
        return E_FAIL;
    }
    const RCPtr<LMidiComm> current = GetComm();
    RCPtr<LMidiCapturePort> input;
    RCPtr<LMidiRenderPort> output;
    const int32_t inputResult = current->OpenCapturePort(name, input);
    current->OpenRenderPort(name, output);
    const int32_t registered = RegisterCaptureHandler(current);
    if (registered < 0) {
        ThrowFailedResult("QV::LMidiManager::RequestNonPresetParameterFromDevice", registered);
    }
    parameterEvent.Reset();
    const int32_t unregistered = UnregisterCaptureHandler(current);
    if (unregistered < 0) {
        ThrowFailedResult("QV::LMidiManager::RequestNonPresetParameterFromDevice", unregistered);
    }
    return inputResult;
}

bool LMidiManager::IsMidiDeviceAvailable() {
    const WString name = GetDefaultMidiPortName();
    return OpenMidiDevicePorts(name, name);
}

// True only when the identity request was sent and identityEvent was set within the reply timeout;
// this wait uses AwaitEvent, not the reply wait set by SetReplyWait.
bool LMidiManager::IsDeviceFirmwareVersionUseable() {
    const WString name = GetDefaultMidiPortName();
    if (!OpenMidiDevicePorts(name, name)) {
        return false;
    }
    const RCPtr<LMidiComm> current = GetComm();
    RCPtr<LMidiRenderPort> output;
    RCPtr<LMidiCapturePort> input;
    current->OpenRenderPort(name, output);
    current->OpenCapturePort(name, input);
    // Without a capture port nothing is sent and the answer is false.
    if (!input) {
        return false;
    }
    const int32_t registered = RegisterCaptureHandler(current);
    if (registered < 0) {
        ThrowFailedResult("QV::LMidiManager::IsDeviceFirmwareVersionUseable", registered);
    }
    identityEvent.Reset();
    int32_t result = -1;
    if (SendIdentityRequest(output) >= 0) {
        result = AwaitEvent(identityEvent, GetReplyTimeout()) == Event::WAIT_OBJECT_0 ? 0 : -2;
    }
    const int32_t unregistered = UnregisterCaptureHandler(current);
    if (unregistered < 0) {
        ThrowFailedResult("QV::LMidiManager::IsDeviceFirmwareVersionUseable", unregistered);
    }
    return result >= 0;
}

int32_t LMidiManager::SendIdentityRequest(const RCPtr<LMidiRenderPort>& port) {
    if (!port) {
        return E_FAIL;
    }
    // The identity request is already framed, so SendSysEx only checks its four data bytes.
    return SendSysEx(ToArray(kIdentityRequest, sizeof(kIdentityRequest)), port);
}

}  // namespace QV
