/*
 * Edits one keybed zone's transpose, MIDI DIN output and MIDI channel as a kKeybedZone edit
 * record. OnControlChanged sends the record whole, and SetParamValueLocal applies incoming values
 * to it in a fixed field order. The controls are found directly under the panel with default
 * options.
 */
#include "UI/KeybedZoneEditPanel.h"

#include <new>

#include "RIZozivirod/Controls/ComboBox.h"
#include "RIZozivirod/Controls/NumericUpDown.h"
#include "RIZozivirod/Utilities/Storage/Exception.h"

namespace EditPanel = QV::EditPanel;

namespace {

// The order in which Apply takes the record's fields: 0, then 2, then 1.
constexpr uint8_t kKeybedZoneEditPanelApplyOrder[] = {0, 2, 1};

}  // namespace

LKeybedZoneEditPanel::LKeybedZoneEditPanel(const QV::RCPtr<QV::LControl>& parent, const QV::WString& name)
    : LHandledNotificationClient(parent, name), mRecord(QV::EditRecord::kKeybedZone) {}

LKeybedZoneEditPanel::~LKeybedZoneEditPanel() = default;

int32_t LKeybedZoneEditPanel::Initialize() {
    const int32_t result = QV::LPanel::Initialize();
    if (result < 0) {
        return result;
    }
    try {
        mHandler = Handler::Create(this);
    } catch (const std::bad_alloc&) {
        // Without a handler no control can be bound, so initialization stops here.
        return QV::E_FAIL;
    }
    QV::LEditBinder<LKeybedZoneEditPanel> bind(*this, mHandler, mRecord);
    mMidiChannel = bind.Choice(2, u"midiChannel");
    mMidiToDin = bind.Choice(1, u"midiToDin");
    mTranspose = bind.Number(0, u"transpose");
    bind.Label(u"transpose", u"TRANSPOSE");
    return result;
}

int32_t LKeybedZoneEditPanel::OnControlChanged(const QV::RCPtr<QV::LNotificationDistributor>&,
                                               const QV::RCPtr<QV::LNotification>&) {
    EditPanel::SendRecord(*this, *this, mRecord);
    return 1;
}

int32_t LKeybedZoneEditPanel::SetParamValueLocal(const QV::ParamDescriptor&, const QV::Variant& value, bool) {
    const QV::RCPtr<LKeybedZoneEditPanel> hold(this);
    // The reference keeps the panel alive while Apply updates the record and its controls in the
    // order above.
    return mRecord.Apply(value, kKeybedZoneEditPanelApplyOrder);
}
