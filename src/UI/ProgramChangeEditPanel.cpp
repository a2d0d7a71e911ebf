/*
 * Binds the program-change page's four controls to one four-byte edit record. Initialize ties each
 * control to its byte, any control's change sends the whole record, and an incoming record is
 * applied back to the controls. The handler has to exist before the binder registers controls with
 * it, which is why it is made first.
 */
#include "UI/ProgramChangeEditPanel.h"

#include <new>

#include "RIZozivirod/Controls/ComboBox.h"
#include "RIZozivirod/Controls/NumericUpDown.h"
#include "RIZozivirod/Utilities/Storage/Exception.h"

namespace EditPanel = QV::EditPanel;

namespace {

// Byte 0 first, then the boxes in the order the panel shows them: program, LSB, MSB.
constexpr uint8_t kProgramChangeApplyOrder[] = {0, 3, 2, 1};

}  // namespace

LProgramChangeEditPanel::LProgramChangeEditPanel(const QV::RCPtr<QV::LControl>& parent,
                                                 const QV::WString& name)
    : LHandledNotificationClient(parent, name), mRecord(QV::EditRecord::kProgramChange) {}

LProgramChangeEditPanel::~LProgramChangeEditPanel() = default;

int32_t LProgramChangeEditPanel::Initialize() {
    const int32_t result = QV::LPanel::Initialize();
    if (result < 0) {
        return result;
    }
    try {
        mHandler = Handler::Create(this);
    } catch (const std::bad_alloc&) {
        return QV::E_FAIL;
    }
    // The binder registers each control with mHandler, so the handler must already be made. The
    // first argument of each call is the control's byte in the record: 0 send on load, 3 program,
    // 2 LSB, 1 MSB.
    QV::LEditBinder<LProgramChangeEditPanel> bind(*this, mHandler, mRecord);
    mSendOnLoad = bind.Choice(0, u"sendOnLoad");
    mProgram = bind.Number(3, u"programChange");
    bind.Label(u"programChange", u"PROGRAM #");
    mProgramLSB = bind.Number(2, u"programLSB");
    bind.Label(u"programLSB", u"PROGRAM LSB");
    mProgramMSB = bind.Number(1, u"programMSB");
    bind.Label(u"programMSB", u"PROGRAM MSB");
    return result;
}

int32_t LProgramChangeEditPanel::OnControlChanged(const QV::RCPtr<QV::LNotificationDistributor>&,
                                                  const QV::RCPtr<QV::LNotification>&) {
    EditPanel::SendRecord(*this, *this, mRecord);
    return 1;
}

int32_t LProgramChangeEditPanel::SetParamValueLocal(const QV::ParamDescriptor&, const QV::Variant& value,
                                                    bool) {
    const QV::RCPtr<LProgramChangeEditPanel> hold(this);
    // The record's bytes are applied in the order of the table above rather than in byte order. A
    // record of the wrong length is refused here without touching the controls.
    return mRecord.Apply(value, kProgramChangeApplyOrder);
}
