/*
 * Plays a keyboard on the virtual MIDI system: an input port carries its messages to the editor,
 * and an output port with the same name brings the editor's messages to Hear. Hear sorts each
 * message under mLock. A preset request is answered from the slots according to the chosen Reply,
 * a preset write replaces a slot, and anything else is kept in mOthers. Replies go through Answer
 * after the lock is released, because Answer takes the lock itself through GetSlot. Every slot
 * starts as the default preset built from the parameter defaults.
 */
#include "Platform/Midi/SimulatedKeyboard.h"

#include <algorithm>

#include "DeviceControl/GeneratedCode/Engine/Inc/DeviceParameters.h"
#include "DeviceControl/GeneratedCode/Engine/ModuleTestSupport.h"

namespace MidiTestSupport {

namespace {

const Bytes kHeader = {0xF0, 0x00, 0x00, 0x0E, 0x52, 0x5E};

// Frame layout: six header bytes, the command at index 6, the two count bytes at 7 and 8, the slot
// at 9, the payload from index 10 and a closing F7, so an empty payload gives 11 bytes.
Bytes Framed(uint8_t command, uint8_t countHigh, uint8_t countLow, uint8_t slot, const Bytes& data) {
    Bytes message = kHeader;
    message.insert(message.end(), {command, countHigh, countLow, slot});
    message.insert(message.end(), data.begin(), data.end());
    message.push_back(0xF7);
    return message;
}

// Checks only the framing: header, command byte and final F7; the count and slot bytes are left to
// the caller.
bool HasHeader(const Bytes& message, uint8_t command) {
    return message.size() > 7 && std::equal(kHeader.begin(), kHeader.end(), message.begin()) &&
           message[6] == command && message.back() == 0xF7;
}

}  // namespace

SimulatedKeyboard::SimulatedKeyboard(Platform::VirtualMidiSystem& system, const std::u16string& name)
    : mToEditor(system.AddInput(name)),
      mFromEditor(system.AddOutput(name)),
      mSlots(kSlotCount, DefaultPreset()) {
    // From here on, every message the editor sends to this output goes to Hear.
    mFromEditor->SetReceiver([this](const Bytes& message) { Hear(message); });
}

SimulatedKeyboard::~SimulatedKeyboard() {
    // Cleared so that a message reaching the port after destruction no longer calls Hear on this
    // object.
    mFromEditor->SetReceiver(nullptr);
}

// Concatenates each parameter's default value bytes in parameter id order, from 0 up to
// kDeviceParameterCount - 1.
Bytes SimulatedKeyboard::DefaultPreset() {
    QV::RCPtr<ModuleTestSupport::TestRoot> root = ModuleTestSupport::TestRoot::Create();
    root->SetFirstParamID(nullptr, 0, 0);
    Bytes preset;
    for (int32_t id = 0; id < kDeviceParameterCount; ++id) {
        const Bytes value = ModuleTestSupport::Bytes(root->GetModule(id)->GetParamValueDefault(id));
        preset.insert(preset.end(), value.begin(), value.end());
    }
    return preset;
}

Bytes SimulatedKeyboard::PresetRequest(uint8_t slot) {
    return Framed(0x02, 0x00, 0x01, slot, {});
}

Bytes SimulatedKeyboard::PresetWrite(uint8_t slot, const Bytes& preset) {
    return Framed(0x01, 0x01, 0x2C, slot, preset);
}

Bytes SimulatedKeyboard::PresetDump(uint8_t slot, const Bytes& preset) {
    return Framed(0x03, 0x01, 0x2C, slot, preset);
}

void SimulatedKeyboard::SetReply(Reply reply) {
    std::lock_guard<std::mutex> guard(mLock);
    mReply = reply;
}

// Takes the held request under the lock and answers outside it, since Answer locks mLock again.
// Returns false when no request is held; otherwise the reply is always a plain dump.
bool SimulatedKeyboard::SendHeldReply() {
    uint8_t slot = 0;
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (!mHeld) {
            return false;
        }
        mHeld = false;
        slot = mHeldSlot;
    }
    Answer(slot, Reply::kDump);
    return true;
}

Bytes SimulatedKeyboard::GetSlot(uint32_t slot) const {
    std::lock_guard<std::mutex> guard(mLock);
    return mSlots.at(slot);
}

void SimulatedKeyboard::SetSlot(uint32_t slot, const Bytes& preset) {
    std::lock_guard<std::mutex> guard(mLock);
    mSlots.at(slot) = preset;
}

uint32_t SimulatedKeyboard::GetRequestCount() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mRequests;
}

uint32_t SimulatedKeyboard::GetWriteCount() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mWrites;
}

std::vector<Bytes> SimulatedKeyboard::GetReceived() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mReceived;
}

std::vector<Bytes> SimulatedKeyboard::GetOtherMessages() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mOthers;
}

std::chrono::steady_clock::time_point SimulatedKeyboard::GetLastReplyTime() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mLastReply;
}

void SimulatedKeyboard::Send(const Bytes& bytes) {
    mToEditor->Send(bytes);
}

void SimulatedKeyboard::Send(const Bytes& bytes, uint32_t timestamp) {
    mToEditor->Send(bytes, timestamp);
}

// Sends F0 followed by dataBytes bytes of 0x55 and no F7, in Sends of at most 1024 bytes; 3000
// gives pieces of 1024, 1024 and 953 bytes. With zero, the check after the loop sends the lone F0.
void SimulatedKeyboard::SendEndlessSysEx(size_t dataBytes) {
    Bytes piece = {0xF0};
    while (dataBytes > 0) {
        const size_t count = std::min<size_t>(dataBytes, 1024 - piece.size());
        piece.insert(piece.end(), count, 0x55);
        dataBytes -= count;
        mToEditor->Send(piece);
        piece.clear();
    }
    if (!piece.empty()) {
        mToEditor->Send(piece);
    }
}

void SimulatedKeyboard::Hear(const Bytes& message) {
    Reply reply = Reply::kDump;
    uint8_t slot = 0;
    {
        std::lock_guard<std::mutex> guard(mLock);
        mReceived.push_back(message);
        // A request is 11 bytes with count bytes 00 01. It is counted even when its slot is out of
        // range, but such a request gets no reply.
        if (message.size() == 11 && HasHeader(message, 0x02) && message[7] == 0x00 && message[8] == 0x01) {
            ++mRequests;
            slot = message[9];
            if (slot >= kSlotCount) {
                return;
            }
            reply = mReply;
            // Only the latest held request is kept; a later one overwrites the held slot.
            if (reply == Reply::kHeld) {
                mHeld = true;
                mHeldSlot = slot;
                return;
            }
        } else if (message.size() == 182 && HasHeader(message, 0x01) && message[9] < kSlotCount) {
            ++mWrites;
            mSlots[message[9]].assign(message.begin() + 10, message.end() - 1);
            return;
        } else {
            mOthers.push_back(message);
            return;
        }
    }
    // Called outside the lock, because Answer reads the slot through GetSlot, which locks mLock.
    Answer(slot, reply);
}

void SimulatedKeyboard::Answer(uint8_t slot, Reply reply) {
    if (reply == Reply::kSilent) {
        return;
    }
    // Works on a copy of the slot, changed as the reply asks: one payload byte fewer or more, or
    // the command byte turned into the request's 0x02.
    Bytes preset = GetSlot(slot);
    if (reply == Reply::kShort) {
        preset.pop_back();
    } else if (reply == Reply::kLong) {
        preset.push_back(0x00);
    }
    Bytes dump = PresetDump(slot, preset);
    if (reply == Reply::kWrongCommand) {
        dump[6] = 0x02;
    }
    {
        std::lock_guard<std::mutex> guard(mLock);
        // Stamped before sending, so it marks when the reply began.
        mLastReply = std::chrono::steady_clock::now();
    }
    if (reply == Reply::kAfterEndless) {
        // An unterminated 1000-byte System Exclusive stream goes first, and the dump's F0 follows
        // it.
        SendEndlessSysEx(1000);
    }
    if (reply == Reply::kInPieces) {
        // Sent in 40-byte pieces, so a 182-byte dump goes as 40, 40, 40, 40 and 22 bytes.
        for (size_t offset = 0; offset < dump.size(); offset += 40) {
            mToEditor->Send(Bytes(dump.begin() + offset, dump.begin() + std::min(dump.size(), offset + 40)));
        }
        return;
    }
    if (reply == Reply::kOneBuffer) {
        mToEditor->SendBuffer(dump);
        return;
    }
    mToEditor->Send(dump);
}

}  // namespace MidiTestSupport
