/*
 * Edits the keybed's velocity curve, split mode and split key as one kKeybed edit record, and
 * heads its two zone panels. Initialize finds the "settings" child and binds each control to the
 * record through LEditBinder. OnControlChanged sends the whole record whatever changed, and
 * SetParamValueLocal applies incoming values to it.
 */
#include "UI/KeybedPanel.h"

#include <new>

#include "RIZozivirod/Controls/ComboBox.h"
#include "RIZozivirod/Controls/NumericUpDown.h"
#include "RIZozivirod/Utilities/Storage/Exception.h"

namespace EditPanel = QV::EditPanel;

LKeybedEditPanel::LKeybedEditPanel(const QV::RCPtr<QV::LControl>& parent, const QV::WString& name)
    : LHandledNotificationClient(parent, name), mRecord(QV::EditRecord::kKeybed) {}

LKeybedEditPanel::~LKeybedEditPanel() = default;

int32_t LKeybedEditPanel::Initialize() {
    const int32_t result = QV::LPanel::Initialize();
    if (result < 0) {
        return result;
    }
    try {
        mHandler = Handler::Create(this);
    } catch (const std::bad_alloc&) {
        // Without a handler no control can be bound, so initialization stops here with E_FAIL.
        return QV::E_FAIL;
    }
    const QV::RCPtr<QV::LControl> settings = EditPanel::FindChildAs<QV::LControl>(this, u"settings");
    QV_CHECK_NULL(settings.Get(), "Cannot find child settings");
    // The binder looks the controls up under the "settings" child, not under the panel itself;
    // each option string is the text reported when that part cannot be found.
    QV::LEditBinder<LKeybedEditPanel> bindSettings(*this, mHandler, mRecord, settings.Get());
    mCurve = bindSettings.Choice(0, u"keybedCurve", {.part = "Can not find child comboBox"});
    mSplitPoint = bindSettings.Number(2, u"splitPoint", {.part = "Can not find child numericUpDown"});
    bindSettings.Label(u"splitPoint", u"SPLIT KEY", {.label = "cannot find child controlNameLabel"});
    mSplitMode = bindSettings.Choice(1, u"splitMode", {.part = "Can not find child comboBox"});
    // The zones share one skin class; their headers say which is which.
    if (const QV::RCPtr<IKeybedZone> lower = GetKeybedZone(1)) {
        EditPanel::SetChildText(dynamic_cast<QV::LControl*>(lower.Get()), u"headerLabel", u"LOWER ZONE");
    }
    if (const QV::RCPtr<IKeybedZone> upper = GetKeybedZone(0)) {
        EditPanel::SetChildText(dynamic_cast<QV::LControl*>(upper.Get()), u"headerLabel", u"UPPER ZONE");
    }
    return result;
}

QV::RCPtr<IKeybedZone> LKeybedEditPanel::GetKeybedZone(int32_t zoneIndex) {
    // Upper zone is 0 and lower is 1; any other index gives null.
    if (zoneIndex == 0) {
        return EditPanel::FindChildAs<IKeybedZone>(this, u"upperZone");
    }
    if (zoneIndex == 1) {
        return EditPanel::FindChildAs<IKeybedZone>(this, u"lowerZone");
    }
    return nullptr;
}

int32_t LKeybedEditPanel::OnControlChanged(const QV::RCPtr<QV::LNotificationDistributor>&,
                                           const QV::RCPtr<QV::LNotification>&) {
    // The record goes out whole, so every keybed field is sent together even when only one control
    // changed.
    EditPanel::SendRecord(*this, *this, mRecord);
    return 1;
}

int32_t LKeybedEditPanel::SetParamValueLocal(const QV::ParamDescriptor&, const QV::Variant& value, bool) {
    // Keeps the panel alive for the whole call while the record and its controls are updated.
    const QV::RCPtr<LKeybedEditPanel> hold(this);
    return mRecord.Apply(value);
}
