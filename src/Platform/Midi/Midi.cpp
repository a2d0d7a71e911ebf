/*
 * Provides a Windows-style MIDI input and output API on top of a replaceable MidiSystem backend.
 * One process-wide Registry, guarded by a single mutex, holds three things: an installed backend,
 * a lazily created RtMidi backend, and one handle table for each direction. Open asks the backend
 * for a device, enters the device's address as its handle, and only then calls Opened. Every other
 * call looks up the handle under the lock and runs the device operation on a shared_ptr copy after
 * the lock is released. Close forgets the handle only when the device's own Close succeeds.
 */
#include "Platform/Midi/Midi.h"

#include <mutex>
#include <tuple>
#include <unordered_map>

#include "Platform/Midi/MidiDevice.h"
#include "Platform/Midi/MidiRtMidi.h"

namespace Platform {

namespace {

// The open devices of one direction: a handle is the address of its device object, which the
// table keeps alive until it is closed.
template <class Device>
using HandleTable = std::unordered_map<const Device*, std::shared_ptr<Device>>;

// The installed backend and every open handle; calls with anything but an open handle are
// refused.
struct Registry {
    // Guards installed, real and both handle tables; device operations themselves run outside it.
    std::mutex lock;
    // When set, it overrides the real backend.
    std::shared_ptr<MidiSystem> installed;
    // Created on the first GetMidiSystem call made while nothing is installed, and kept after that
    // even if a backend is installed later.
    std::shared_ptr<MidiSystem> real;
    // The two tables have distinct types, so Handles can pick a direction with std::get by type.
    std::tuple<HandleTable<MidiInDevice>, HandleTable<MidiOutDevice>> handles;

    template <class Device>
    HandleTable<Device>& Handles() {
        return std::get<HandleTable<Device>>(handles);
    }
};

Registry& GetRegistry() {
    // Allocated once and never deleted, so it stays usable during static destruction.
    static Registry* const registry = new Registry;
    return *registry;
}

template <class Device>
std::shared_ptr<Device> Find(Device* device) {
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    HandleTable<Device>& handles = registry.Handles<Device>();
    const auto found = handles.find(device);
    // Returns a copy of the shared_ptr, which keeps the device alive after the lock is released,
    // even if another thread closes it meanwhile.
    return found == handles.end() ? nullptr : found->second;
}

// The operation's result on the open device of handle; MMSYSERR_INVALHANDLE for any other handle.
template <class Device, class Operation>
uint32_t WithDevice(Device* handle, Operation operation) {
    const std::shared_ptr<Device> found = Find(handle);
    return found ? operation(*found) : MMSYSERR_INVALHANDLE;
}

bool ValidOpenFlags(uint32_t flags, bool hasCallback) {
    // These are the bits compared against CALLBACK_NULL and CALLBACK_FUNCTION.
    const uint32_t kind = flags & 0x00070000;
    // Any bit outside those kind bits and MIDI_IO_STATUS refuses the open. CALLBACK_FUNCTION also
    // needs a non-null callback, and every other kind is refused.
    if ((flags & ~(0x00070000 | MIDI_IO_STATUS)) != 0) {
        return false;
    }
    return kind == CALLBACK_NULL || (kind == CALLBACK_FUNCTION && hasCallback);
}

// The capabilities of device deviceId before it is opened: its product name, the rest zero.
template <class Caps>
uint32_t GetCapsById(uint32_t deviceId, Caps* caps, uint32_t size,
                     uint32_t (MidiSystem::*getName)(uint32_t, std::u16string&)) {
    if (caps == nullptr || size < sizeof(Caps)) {
        return MMSYSERR_INVALPARAM;
    }
    std::u16string name;
    // A failure from the backend's name lookup is returned unchanged, and caps is left untouched.
    const uint32_t result = (GetMidiSystem().get()->*getName)(deviceId, name);
    if (result != MMSYSERR_NOERROR) {
        return result;
    }
    *caps = Caps{};
    CopyProductName(name, caps->szPname);
    return MMSYSERR_NOERROR;
}

// Opens device deviceId through the backend's open operation and enters its handle.
template <class Device, class Callback>
uint32_t Open(Device** device, uint32_t deviceId, Callback callback, uintptr_t instance, uint32_t flags,
              uint32_t (MidiSystem::*open)(uint32_t, Callback, uintptr_t, std::shared_ptr<Device>&)) {
    if (device == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    *device = nullptr;
    if (!ValidOpenFlags(flags, callback != nullptr)) {
        return MMSYSERR_INVALFLAG;
    }
    // With CALLBACK_NULL, any callback given is dropped, so the backend never receives it.
    if ((flags & 0x00070000) == CALLBACK_NULL) {
        callback = nullptr;
    }
    std::shared_ptr<Device> opened;
    const uint32_t result = (GetMidiSystem().get()->*open)(deviceId, callback, instance, opened);
    if (result != MMSYSERR_NOERROR) {
        return result;
    }
    // A backend that reports success without giving a device is treated as an error, and nothing
    // is entered.
    if (!opened) {
        return MMSYSERR_ERROR;
    }
    {
        Registry& registry = GetRegistry();
        std::lock_guard<std::mutex> guard(registry.lock);
        registry.Handles<Device>().emplace(opened.get(), opened);
    }
    *device = opened.get();
    // Called after the handle is entered and outside the lock, so the handle can already be found
    // while Opened runs.
    opened->Opened();
    return MMSYSERR_NOERROR;
}

// Closes the device and, once it is closed, forgets its handle.
template <class Device>
uint32_t Close(Device* device) {
    const std::shared_ptr<Device> found = Find(device);
    if (!found) {
        return MMSYSERR_INVALHANDLE;
    }
    // Runs outside the lock. If it fails, the handle stays open and the close can be tried again.
    const uint32_t result = found->Close();
    if (result == MMSYSERR_NOERROR) {
        Registry& registry = GetRegistry();
        std::lock_guard<std::mutex> guard(registry.lock);
        registry.Handles<Device>().erase(device);
    }
    return result;
}

}  // namespace

std::shared_ptr<MidiSystem> GetMidiSystem() {
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // While a backend is installed, the real one is neither returned nor created.
    if (registry.installed) {
        return registry.installed;
    }
    if (!registry.real) {
        registry.real = CreateRtMidiSystem();
    }
    return registry.real;
}

std::shared_ptr<MidiSystem> SetMidiSystem(std::shared_ptr<MidiSystem> system) {
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // Returns the backend that was installed before, or null if there was none. Passing null goes
    // back to the real backend. Handles already open are not touched.
    std::shared_ptr<MidiSystem> previous = std::move(registry.installed);
    registry.installed = std::move(system);
    return previous;
}

// Gives the byte count for a status byte: 0x90 gives 3, 0xC5 gives 2, 0xF2 gives 3 and 0xF8 gives
// 1. Any byte not covered by the ranges, including 0xF0 and values below 0x80, gives 1.
uint32_t MidiMessageLength(uint8_t status) {
    if ((status >= 0x80 && status <= 0xBF) || (status >= 0xE0 && status <= 0xEF)) {
        return 3;
    }
    if (status >= 0xC0 && status <= 0xDF) {
        return 2;
    }
    if (status == 0xF1 || (status >= 0xF3 && status <= 0xF5)) {
        return 2;
    }
    if (status == 0xF2) {
        return 3;
    }
    return 1;
}

// ---- input ----

uint32_t midiInGetNumDevs() {
    return GetMidiSystem()->GetInputCount();
}

uint32_t midiInGetDevCaps(uint32_t deviceId, MIDIINCAPS* caps, uint32_t size) {
    return GetCapsById(deviceId, caps, size, &MidiSystem::GetInputName);
}

uint32_t midiInGetDevCaps(HMIDIIN device, MIDIINCAPS* caps, uint32_t size) {
    // Unlike the overload that takes an id, this one forwards to the open device's own GetCaps.
    return WithDevice(device, [&](MidiInDevice& found) { return found.GetCaps(caps, size); });
}

uint32_t midiInOpen(HMIDIIN* device, uint32_t deviceId, MidiInCallback callback, uintptr_t instance,
                    uint32_t flags) {
    return Open(device, deviceId, callback, instance, flags, &MidiSystem::OpenInput);
}

uint32_t midiInClose(HMIDIIN device) {
    return Close(device);
}

uint32_t midiInPrepareHeader(HMIDIIN device, MIDIHDR* header, uint32_t size) {
    return WithDevice(device, [&](MidiInDevice& found) { return found.PrepareHeader(header, size); });
}

uint32_t midiInUnprepareHeader(HMIDIIN device, MIDIHDR* header, uint32_t size) {
    return WithDevice(device, [&](MidiInDevice& found) { return found.UnprepareHeader(header, size); });
}

uint32_t midiInAddBuffer(HMIDIIN device, MIDIHDR* header, uint32_t size) {
    return WithDevice(device, [&](MidiInDevice& found) { return found.AddBuffer(header, size); });
}

uint32_t midiInStart(HMIDIIN device) {
    return WithDevice(device, [](MidiInDevice& found) { return found.Start(); });
}

uint32_t midiInStop(HMIDIIN device) {
    return WithDevice(device, [](MidiInDevice& found) { return found.Stop(); });
}

uint32_t midiInReset(HMIDIIN device) {
    return WithDevice(device, [](MidiInDevice& found) { return found.Reset(); });
}

// ---- output ----

uint32_t midiOutGetNumDevs() {
    return GetMidiSystem()->GetOutputCount();
}

uint32_t midiOutGetDevCaps(uint32_t deviceId, MIDIOUTCAPS* caps, uint32_t size) {
    const uint32_t result = GetCapsById(deviceId, caps, size, &MidiSystem::GetOutputName);
    if (result == MMSYSERR_NOERROR) {
        // Sets all 16 channel bits. This is done only on success, because caps may be null or too
        // small otherwise.
        caps->wChannelMask = 0xFFFF;
    }
    return result;
}

uint32_t midiOutGetDevCaps(HMIDIOUT device, MIDIOUTCAPS* caps, uint32_t size) {
    return WithDevice(device, [&](MidiOutDevice& found) { return found.GetCaps(caps, size); });
}

uint32_t midiOutOpen(HMIDIOUT* device, uint32_t deviceId, MidiOutCallback callback, uintptr_t instance,
                     uint32_t flags) {
    return Open(device, deviceId, callback, instance, flags, &MidiSystem::OpenOutput);
}

uint32_t midiOutClose(HMIDIOUT device) {
    return Close(device);
}

uint32_t midiOutShortMsg(HMIDIOUT device, uint32_t message) {
    return WithDevice(device, [&](MidiOutDevice& found) { return found.ShortMsg(message); });
}

uint32_t midiOutPrepareHeader(HMIDIOUT device, MIDIHDR* header, uint32_t size) {
    return WithDevice(device, [&](MidiOutDevice& found) { return found.PrepareHeader(header, size); });
}

uint32_t midiOutUnprepareHeader(HMIDIOUT device, MIDIHDR* header, uint32_t size) {
    return WithDevice(device, [&](MidiOutDevice& found) { return found.UnprepareHeader(header, size); });
}

uint32_t midiOutLongMsg(HMIDIOUT device, MIDIHDR* header, uint32_t size) {
    return WithDevice(device, [&](MidiOutDevice& found) { return found.LongMsg(header, size); });
}

uint32_t midiOutReset(HMIDIOUT device) {
    return WithDevice(device, [](MidiOutDevice& found) { return found.Reset(); });
}

}  // namespace Platform
