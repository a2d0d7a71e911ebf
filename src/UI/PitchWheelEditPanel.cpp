/*
 * Binds the pitch wheel's two combo boxes to a two-byte record, the channel to byte 0 and the
 * direction to byte 1. It passes the record both ways: a change of either control sends the whole
 * record, and an incoming value is handed to the record's Apply.
 */
#include "UI/PitchWheelEditPanel.h"

#include <new>

#include "RIZozivirod/Controls/ComboBox.h"
#include "RIZozivirod/Utilities/Storage/Exception.h"

namespace EditPanel = QV::EditPanel;

namespace {}  // namespace

LPitchWheelEditPanel::LPitchWheelEditPanel(const QV::RCPtr<QV::LControl>& parent, const QV::WString& name)
    : LHandledNotificationClient(parent, name), mRecord(QV::EditRecord::kPitchWheel) {}

LPitchWheelEditPanel::~LPitchWheelEditPanel() = default;

int32_t LPitchWheelEditPanel::Initialize() {
    const int32_t result = QV::LPanel::Initialize();
    if (result < 0) {
        return result;
    }
    try {
        mHandler = Handler::Create(this);
    } catch (const std::bad_alloc&) {
        // Allocation failure is reported as E_FAIL rather than thrown.
        return QV::E_FAIL;
    }
    QV::LEditBinder<LPitchWheelEditPanel> bind(*this, mHandler, mRecord);
    mMidiChannel = bind.Choice(0, u"midiChannel");
    mDirection = bind.Choice(1, u"directionComboBox");
    return result;
}

int32_t LPitchWheelEditPanel::OnControlChanged(const QV::RCPtr<QV::LNotificationDistributor>&,
                                               const QV::RCPtr<QV::LNotification>&) {
    EditPanel::SendRecord(*this, *this, mRecord);
    return 1;
}

int32_t LPitchWheelEditPanel::SetParamValueLocal(const QV::ParamDescriptor&, const QV::Variant& value, bool) {
    // Keeps the panel referenced while Apply runs.
    const QV::RCPtr<LPitchWheelEditPanel> hold(this);
    return mRecord.Apply(value);
}
