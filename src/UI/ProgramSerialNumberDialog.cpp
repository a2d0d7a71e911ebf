/*
 * Pairs the keyboard with a new USB receiver. Initialize wires the program button to
 * OnProgramClicked and limits the serial box. The click checks the six characters, asks for
 * confirmation, builds the message with BuildPairingMessage and sends it raw through the shared
 * MIDI manager call. IsSerialNumber guards both the click and the builder, so a text that fails it
 * never yields any bytes.
 */
#include "UI/ProgramSerialNumberDialog.h"

#include <new>

#include "RIZozivirod/Controls/Button.h"
#include "RIZozivirod/Utilities/Services/ApplicationServices.h"
#include "RIZozivirod/Utilities/Storage/Exception.h"
#include "UI/PresetEditorCommon/PresetTransfer.h"

namespace {

// The message's fixed head (start, the maker's three-byte id, the pairing command) and tail.
constexpr uint8_t kPairingHead[] = {0xF0, 0x00, 0x20, 0x2B, 0x68, 0x3C, 0x00};
// Filler characters after the digits: 7 head bytes + 6 digits + 13 padding + 1 end byte make the
// 27 bytes of kMessageLength.
constexpr int32_t kPairingPadding = 13;
constexpr uint8_t kSysExEnd = 0xF7;

}  // namespace

LProgramSerialNumberDialog::LProgramSerialNumberDialog(const QV::RCPtr<QV::LControl>& parent,
                                                       const QV::WString& name)
    : LHandledNotificationClient(parent, name) {}

LProgramSerialNumberDialog::~LProgramSerialNumberDialog() = default;

int32_t LProgramSerialNumberDialog::Initialize() {
    const int32_t result = QV::LDialog::Initialize();
    if (result < 0) {
        return result;
    }
    try {
        mHandler = Handler::Create(this);
    } catch (const std::bad_alloc&) {
        return result;
    }
    // Both children are required: a missing control, or one of another type, fails its null check
    // before anything is registered for it or set on it.
    const QV::RCPtr<QV::LControl> button = FindChild(QV::WString(u"buttonProgramSerialNumber"));
    auto* programButton = dynamic_cast<QV::LButton*>(button.Get());
    QV_CHECK_NULL(programButton, "Cannot find child buttonProgramSerialNumber");
    QV_CHECK_RESULT(mHandler->AddHandler(&LProgramSerialNumberDialog::OnProgramClicked,
                                         QV::RCPtr<QV::LNotificationDistributor>(programButton),
                                         u"NID_LEFT_CLICK", 0));
    const QV::RCPtr<QV::LControl> box = FindChild(QV::WString(u"serialNumberTextBox"));
    mSerialNumberBox = QV::RCPtr<QV::LTextBox>(dynamic_cast<QV::LTextBox*>(box.Get()));
    QV_CHECK_NULL(mSerialNumberBox.Get(), "Cannot find child serialNumberTextBox");
    // The character filter covers typed keys only, which is why the click checks the text again
    // with IsSerialNumber.
    mSerialNumberBox->SetMaxLength(kSerialDigits);
    mSerialNumberBox->SetCharacterFilter(QV::WString(u"0123456789"));
    return result;
}

bool LProgramSerialNumberDialog::IsSerialNumber(const QV::WString& text) {
    if (text.GetLength() != kSerialDigits) {
        return false;
    }
    // Only reached with exactly six units, so reading indices 0..5 stays inside the string.
    const QV::WChar* units = text.GetString();
    for (int32_t i = 0; i < kSerialDigits; ++i) {
        const QV::WChar c = units[i];
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

// Example: "123456" gives the 7 head bytes, then 31 32 33 34 35 36 (each digit's character code),
// thirteen 30 bytes and F7, which is 27 bytes in all.
QV::Array<uint8_t> LProgramSerialNumberDialog::BuildPairingMessage(const QV::WString& digits) {
    QV::Array<uint8_t> message;
    if (!IsSerialNumber(digits)) {
        return message;
    }
    for (const uint8_t byte : kPairingHead) {
        message.Add(byte);
    }
    const QV::WChar* units = digits.GetString();
    for (int32_t i = 0; i < kSerialDigits; ++i) {
        message.Add(static_cast<uint8_t>(units[i]));
    }
    for (int32_t i = 0; i < kPairingPadding; ++i) {
        message.Add(static_cast<uint8_t>(u'0'));
    }
    message.Add(kSysExEnd);
    return message;
}

int32_t LProgramSerialNumberDialog::OnProgramClicked(const QV::RCPtr<QV::LNotificationDistributor>&,
                                                     const QV::RCPtr<QV::LNotification>&) {
    // Keeps the dialog alive while the message boxes and the send run inside this handler.
    const QV::RCPtr<LProgramSerialNumberDialog> hold(this);
    if (!mSerialNumberBox) {
        return 1;
    }
    const QV::WString text = mSerialNumberBox->GetText();
    // The length is checked first and silently: a short or long entry gets no box. Only six
    // characters that are not all digits get the explanation below.
    if (text.GetLength() != kSerialDigits) {
        return 1;
    }
    QV::IApplicationServices& services = QV::GetApplicationServices();
    // Only typing is filtered: a pasted letter would otherwise pair the keyboard with a
    // receiver whose number the user never entered.
    if (!IsSerialNumber(text)) {
        services.ShowMessageBox(
            u"The serial number can only hold the digits 0 to 9. Enter the last 6 digits "
            u"of the serial number on your USB receiver.",
            u"Program USB Receiver", QV::MB_OK);
        return 1;
    }
    // Only a confirmed OK pairs: a box that could not be shown answers no button.
    if (services.ShowMessageBox(u"Are you sure you want to pair Skylet to a new USB receiver?",
                                u"Program USB Receiver", QV::MB_OKCANCEL) != QV::IDOK) {
        return 1;
    }
    // The text has passed IsSerialNumber, so the message here is always the full 27 bytes.
    const QV::Array<uint8_t> message = BuildPairingMessage(text);
    // The send's result alone decides which box is shown: zero or more is reported as success, and
    // no reply from the keyboard is waited for.
    const int32_t result = QV::PresetTransfer::CallMidiManager(
        [&message](QV::LMidiManager& manager) { return manager.SendRawSysEx(message); });
    if (result >= 0) {
        services.ShowMessageBox(
            u"Your Skylet is now paired with your new USB receiver. Power your Skylet off "
            u"and then on again to start using it.",
            u"Program Serial Success", QV::MB_OK);
    } else {
        services.ShowMessageBox(
            u"We encountered a problem in the pairing process. Make sure your Skylet is "
            u"connected to your computer and try again.",
            u"Program Serial Error", QV::MB_OK);
    }
    return 1;
}
