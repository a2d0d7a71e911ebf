/*
 * Edit panel for one absolute controller record. Initialize creates the notification handler, then
 * binds two choice controls and three number controls (with labels on the number ones) to numbered
 * slots of mRecord. After that, any control change sends the whole record through
 * EditPanel::SendRecord, and SetParamValueLocal writes an incoming value into the record with
 * mRecord.Apply.
 */
#include "UI/AbsoluteControllerEditPanel.h"

#include <new>

#include "RIZozivirod/Controls/ComboBox.h"
#include "RIZozivirod/Controls/NumericUpDown.h"
#include "RIZozivirod/Utilities/Storage/Exception.h"

namespace EditPanel = QV::EditPanel;

namespace {

// Lists each of the slots 0 to 4 once, in the same numbering the binder gives the controls in
// Initialize.
constexpr uint8_t kAbsoluteControllerEditPanelApplyOrder[] = {4, 0, 1, 2, 3};

}  // namespace

LAbsoluteControllerEditPanel::LAbsoluteControllerEditPanel(const QV::RCPtr<QV::LControl>& parent,
                                                           const QV::WString& name)
    : LHandledNotificationClient(parent, name), mRecord(QV::EditRecord::kAbsoluteController) {}

LAbsoluteControllerEditPanel::~LAbsoluteControllerEditPanel() = default;

// A failure of the base panel is returned unchanged. An allocation failure for the handler table
// returns E_FAIL before any control is bound.
int32_t LAbsoluteControllerEditPanel::Initialize() {
    const int32_t result = QV::LPanel::Initialize();
    if (result < 0) {
        return result;
    }
    try {
        mHandler = Handler::Create(this);
    } catch (const std::bad_alloc&) {
        return QV::E_FAIL;
    }
    QV::LEditBinder<LAbsoluteControllerEditPanel> bind(*this, mHandler, mRecord);
    mMidiChannel = bind.Choice(4, u"midiChannel");
    mType = bind.Choice(0, u"type");
    mData1 = bind.Number(1, u"data1Value", {.composite = "Cannot find child data1"});
    bind.Label(u"data1Value", u"CC #", {.composite = "Cannot find child data1"});
    mData2 = bind.Number(2, u"data2Value", {.composite = "Cannot find child data2"});
    bind.Label(u"data2Value", u"MIN", {.composite = "Cannot find child data2"});
    mData3 = bind.Number(3, u"data3Value", {.composite = "Cannot find child data3"});
    bind.Label(u"data3Value", u"MAX", {.composite = "Cannot find child data3"});
    return result;
}

int32_t LAbsoluteControllerEditPanel::OnControlChanged(const QV::RCPtr<QV::LNotificationDistributor>&,
                                                       const QV::RCPtr<QV::LNotification>&) {
    // The notification's source and content are ignored: whichever control changed, the whole
    // record is sent.
    EditPanel::SendRecord(*this, *this, mRecord);
    return 1;
}

int32_t LAbsoluteControllerEditPanel::SetParamValueLocal(const QV::ParamDescriptor&, const QV::Variant& value,
                                                         bool) {
    // Keeps this panel alive while Apply runs, even if something Apply reaches releases the last
    // other reference.
    const QV::RCPtr<LAbsoluteControllerEditPanel> hold(this);
    return mRecord.Apply(value, kAbsoluteControllerEditPanelApplyOrder);
}
