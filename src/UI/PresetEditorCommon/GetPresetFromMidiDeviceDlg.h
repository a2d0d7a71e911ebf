#pragma once

#include <cstdint>

#include "UI/PresetEditorCommon/PresetTransfer.h"

// The retrieve dialog ("dialogRetrievePresetFromHardware"): the user picks one of the keyboard's
// 25 preset slots and presses "GET" ("getButton"); the preset the keyboard sends back replaces the
// editor's (the MIDI manager applies it through the engine, and the panels show it from the
// engine's change notifications). Every outcome is reported in a message box; the dialog stays
// open for another try until "CANCEL" or the close box. User-interface thread; a retrieval blocks
// it for up to the MIDI manager's reply time.
class LGetPresetFromMidiDeviceDlg : public LPresetTransferDialog {
public:
    LGetPresetFromMidiDeviceDlg(const QV::RCPtr<QV::LControl>& parent, const QV::WString& name);

    // Retrieves slot 0..24 through the editor's MIDI manager and shows the outcome
    // (PresetTransfer::Transfer). Returns the result.
    static int32_t GetPreset(int32_t slot);

protected:
    ~LGetPresetFromMidiDeviceDlg() override;
};
