/*
 * A transfer dialog fixed to sending: construction passes kSend to the shared base, and SendPreset
 * hands its slot to the shared Transfer with that same direction.
 */
#include "UI/PresetEditorCommon/SendPresetToMidiDeviceDlg.h"

LSendPresetToMidiDeviceDlg::LSendPresetToMidiDeviceDlg(const QV::RCPtr<QV::LControl>& parent,
                                                       const QV::WString& name)
    : LPresetTransferDialog(parent, name, QV::PresetTransfer::kSend) {}

LSendPresetToMidiDeviceDlg::~LSendPresetToMidiDeviceDlg() = default;

int32_t LSendPresetToMidiDeviceDlg::SendPreset(int32_t slot) {
    return QV::PresetTransfer::Transfer(QV::PresetTransfer::kSend, slot);
}
