/*
 * A preset transfer dialog fixed to the retrieve direction. Its static GetPreset runs the same
 * retrieval and outcome box without a dialog instance.
 */
#include "UI/PresetEditorCommon/GetPresetFromMidiDeviceDlg.h"

LGetPresetFromMidiDeviceDlg::LGetPresetFromMidiDeviceDlg(const QV::RCPtr<QV::LControl>& parent,
                                                         const QV::WString& name)
    : LPresetTransferDialog(parent, name, QV::PresetTransfer::kRetrieve) {}

LGetPresetFromMidiDeviceDlg::~LGetPresetFromMidiDeviceDlg() = default;

int32_t LGetPresetFromMidiDeviceDlg::GetPreset(int32_t slot) {
    return QV::PresetTransfer::Transfer(QV::PresetTransfer::kRetrieve, slot);
}
