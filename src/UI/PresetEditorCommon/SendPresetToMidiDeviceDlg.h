#pragma once

#include <cstdint>

#include "UI/PresetEditorCommon/PresetTransfer.h"

// The send dialog ("dialogSendPreset"): the user picks one of the keyboard's 25 preset slots
// and presses "SEND" ("send"); the editor's current preset is written into it. Every outcome is
// reported in a message box; the dialog stays open until "CANCEL" or the close box.
// User-interface thread.
class LSendPresetToMidiDeviceDlg : public LPresetTransferDialog {
public:
    LSendPresetToMidiDeviceDlg(const QV::RCPtr<QV::LControl>& parent, const QV::WString& name);

    // Writes the current preset into slot 0..24 through the editor's MIDI manager and shows the outcome
    // (PresetTransfer::Transfer). Returns the result.
    static int32_t SendPreset(int32_t slot);

protected:
    ~LSendPresetToMidiDeviceDlg() override;
};
