#pragma once

#include <cstdint>
#include <functional>

#include "Engine/PresetEditorCommon/MidiManager.h"
#include "RIZozivirod/ControlBase/Control.h"
#include "RIZozivirod/Controls/Button.h"
#include "RIZozivirod/Controls/Dialog.h"
#include "RIZozivirod/Notification/HandledNotificationClient.h"

// What the retrieve and send dialogs share: the slot the user chose, a guarded call into the
// MIDI manager, the box that reports the outcome, and the dialog itself. User-interface thread.
namespace QV::PresetTransfer {

// What tells one transfer dialog from the other: its button, the MIDI manager's operation on a
// slot, and the string ids of the boxes of its outcomes.
struct Direction {
    const WChar* button;
    // The skin error of a dialog without the button.
    const char* missingButton;
    int32_t (LMidiManager::*operation)(int32_t slot);
    const WChar* successCaption;
    const WChar* successText;
    const WChar* failedCaption;
    // The keyboard's firmware does not know the request (result -2).
    const WChar* firmwareText;
    // Every other failure, the keyboard unreachable among them.
    const WChar* midiErrorText;
};

// The retrieval: "getButton", the preset of a slot into the editor.
extern const Direction kRetrieve;
// The send: "send", the editor's preset into a slot.
extern const Direction kSend;

// Runs direction's operation on slot 0..24 through the editor's MIDI manager and shows the
// outcome: success only for a result of 0 or more, the firmware notice for -2, the MIDI error for
// every other negative result. A slot outside 0..24 is never asked for (E_INVALIDARG, shown as
// the MIDI error). Returns the result.
int32_t Transfer(const Direction& direction, int32_t slot);

// The keyboard's preset memory slots, 0 ("Preset 1") to 24 ("Preset 25").
inline constexpr int32_t kSlotCount = 25;

inline bool IsSlot(int32_t slot) {
    return slot >= 0 && slot < kSlotCount;
}

// The selected index of the dialog's "presetSlot" > "comboBox"; -1 when either is missing or
// nothing is chosen.
int32_t SelectedSlot(const LControl& dialog);

// The operation's result on the editor's MIDI manager. -1, the manager's "could not reach the
// keyboard", when there is no manager or the operation throws: a transfer that breaks down
// inside the MIDI layer fails like any other and the editor goes on.
int32_t CallMidiManager(const std::function<int32_t(LMidiManager&)>& operation);

// The message box of a transfer's outcome, both texts from the application's string table;
// nothing when the text is empty.
void ShowOutcome(const WChar* captionId, const WChar* textId);

}  // namespace QV::PresetTransfer

// A transfer dialog: the user picks one of the keyboard's 25 preset slots in "presetSlot" and
// presses the direction's button; every outcome is reported in a message box and the dialog stays
// open for another try until "CANCEL" or the close box.
class LPresetTransferDialog : public QV::LHandledNotificationClient<LPresetTransferDialog, QV::LDialog> {
public:
    LPresetTransferDialog(const QV::RCPtr<QV::LControl>& parent, const QV::WString& name,
                          const QV::PresetTransfer::Direction& direction);

    // The dialog and its standard buttons, then the direction's button (required) bound to
    // OnTransferClicked.
    int32_t Initialize() override;

    // "NID_LEFT_CLICK" of the direction's button: transfers the chosen slot. Returns 1.
    int32_t OnTransferClicked(const QV::RCPtr<QV::LNotificationDistributor>& source,
                              const QV::RCPtr<QV::LNotification>& notification);

protected:
    ~LPresetTransferDialog() override;

private:
    const QV::PresetTransfer::Direction& mDirection;
    QV::RCPtr<QV::LButton> mTransferButton;
};
