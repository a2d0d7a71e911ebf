/*
 * Shared machinery of the retrieve and send dialogs. Each Direction bundles a button name, a MIDI
 * manager member operation and the outcome string ids, and LPresetTransferDialog binds the named
 * button to OnTransferClicked. A click reads the slot from the "presetSlot" combo box, and
 * Transfer validates it and calls the operation through CallMidiManager. CallMidiManager turns a
 * missing manager or a thrown std::exception into -1, and ShowOutcome then reports the result.
 */
#include "UI/PresetEditorCommon/PresetTransfer.h"

#include <exception>
#include <new>

#include "RIZozivirod/Controls/ComboBox.h"
#include "RIZozivirod/Utilities/Services/ApplicationServices.h"
#include "RIZozivirod/Utilities/Storage/Exception.h"
#include "UI/DriverCommon/EditorMidi.h"
#include "UI/DriverCommon/PresetManager.h"

namespace QV::PresetTransfer {

const Direction kRetrieve{
    u"getButton",
    "Cannot find child getButton",
    &LMidiManager::GetPresetFromMidiDevice,
    u"LABEL_GET_PRESET_SUCEESS_MSGBOX_CAPTION",
    u"LABEL_GET_PRESET_SUCEESS_MSGBOX_TEXT",
    u"LABEL_GET_PRESET_FAILED_MSGBOX_CAPTION",
    u"LABEL_GET_PRESET_FAILED_FW_COMPATIBILITY_ERROR_MSGBOX_TEXT",
    u"LABEL_GET_PRESET_FAILED_MIDI_ERROR_MSGBOX_TEXT",
};

const Direction kSend{
    u"send",
    "Cannot find child send",
    &LMidiManager::SendPresetToMidiDevice,
    u"LABEL_SEND_PRESET_SUCEESS_MSGBOX_CAPTION",
    u"LABEL_SEND_PRESET_SUCEESS_MSGBOX_TEXT",
    u"LABEL_SEND_PRESET_FAILED_MSGBOX_CAPTION",
    u"LABEL_SEND_PRESET_FAILED_FW_COMPATIBILITY_ERROR_MSGBOX_TEXT",
    u"LABEL_SEND_PRESET_FAILED_MIDI_ERROR_MSGBOX_TEXT",
};

int32_t SelectedSlot(const LControl& dialog) {
    const RCPtr<LControl> holder = dialog.FindChild(WString(u"presetSlot"));
    if (!holder) {
        return -1;
    }
    // The combo is looked up inside "presetSlot", not on the dialog; a "comboBox" child of another
    // type counts as missing.
    const RCPtr<LControl> child = holder->FindChild(WString(u"comboBox"));
    const auto* comboBox = dynamic_cast<const LComboBox*>(child.Get());
    return comboBox != nullptr ? comboBox->GetSelectedIndex() : -1;
}

int32_t CallMidiManager(const std::function<int32_t(LMidiManager&)>& operation) {
    const RCPtr<LMidiManager> manager = GetEditorMidiManager();
    if (!manager) {
        return -1;
    }
    // Only exceptions derived from std::exception are caught here; anything else propagates to the
    // caller.
    try {
        return operation(*manager);
    } catch (const std::exception&) {
        return -1;
    }
}

void ShowOutcome(const WChar* captionId, const WChar* textId) {
    const WString text = GetEditorString(textId);
    // When the text id resolves to an empty string, no box is shown and the caption is not looked
    // up.
    if (text.IsEmpty()) {
        return;
    }
    GetApplicationServices().ShowMessageBox(text, GetEditorString(captionId), MB_OK);
}

int32_t Transfer(const Direction& direction, int32_t slot) {
    // A slot of -1, as SelectedSlot returns with no choice, never reaches the manager and yields
    // E_INVALIDARG.
    const int32_t result = IsSlot(slot) ? CallMidiManager([&direction, slot](LMidiManager& manager) {
        // Calls the direction's member function on the manager with the slot.
        return (manager.*direction.operation)(slot);
    })
                                        : E_INVALIDARG;
    if (result >= 0) {
        ShowOutcome(direction.successCaption, direction.successText);
    } else if (result == -2) {
        ShowOutcome(direction.failedCaption, direction.firmwareText);
    } else {
        ShowOutcome(direction.failedCaption, direction.midiErrorText);
    }
    return result;
}

}  // namespace QV::PresetTransfer

// mDirection stores a reference, so the Direction must outlive the dialog; kRetrieve and kSend are
// namespace-scope constants.
LPresetTransferDialog::LPresetTransferDialog(const QV::RCPtr<QV::LControl>& parent, const QV::WString& name,
                                             const QV::PresetTransfer::Direction& direction)
    : LHandledNotificationClient(parent, name), mDirection(direction) {}

LPresetTransferDialog::~LPresetTransferDialog() = default;

int32_t LPresetTransferDialog::Initialize() {
    const int32_t result = QV::LDialog::Initialize();
    if (result < 0) {
        return result;
    }
    try {
        mHandler = Handler::Create(this);
    } catch (const std::bad_alloc&) {
        // Unlike the pad panels, this turns allocation failure into a thrown FailedResultException
        // carrying E_OUTOFMEMORY's text.
        QV_THROW(QV::FailedResultException, QV::ResultToString(QV::E_OUTOFMEMORY));
    }
    const QV::RCPtr<QV::LControl> button = FindChild(QV::WString(mDirection.button));
    mTransferButton = QV::RCPtr<QV::LButton>(dynamic_cast<QV::LButton*>(button.Get()));
    QV_CHECK_NULL(mTransferButton.Get(), mDirection.missingButton);
    QV_CHECK_RESULT(mHandler->AddHandler(&LPresetTransferDialog::OnTransferClicked,
                                         QV::RCPtr<QV::LNotificationDistributor>(mTransferButton),
                                         u"NID_LEFT_CLICK", 0));
    return result;
}

int32_t LPresetTransferDialog::OnTransferClicked(const QV::RCPtr<QV::LNotificationDistributor>&,
                                                 const QV::RCPtr<QV::LNotification>&) {
    // Keeps the dialog referenced across the transfer and its message box.
    const QV::RCPtr<LPresetTransferDialog> hold(this);
    // The result is not used here because Transfer has already shown it.
    QV::PresetTransfer::Transfer(mDirection, QV::PresetTransfer::SelectedSlot(*this));
    return 1;
}
