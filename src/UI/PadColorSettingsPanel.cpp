/*
 * Binds four colour combo boxes to one four-byte record and passes that record both ways.
 * Initialize creates the notification handler and gives it, with the record, to an edit binder
 * that ties combo k to record byte k and relabels each composite. After that, any control change
 * sends the whole record, and an incoming value goes to the record's Apply. Initialize must run
 * before either path, because both depend on the handler and the bound record.
 */
#include "UI/PadColorSettingsPanel.h"

#include <new>

#include "RIZozivirod/Controls/ComboBox.h"

namespace EditPanel = QV::EditPanel;

LPadColorSettingsPanel::LPadColorSettingsPanel(const QV::RCPtr<QV::LControl>& parent, const QV::WString& name)
    : LHandledNotificationClient(parent, name), mRecord(QV::EditRecord::kPadColors) {}

LPadColorSettingsPanel::~LPadColorSettingsPanel() = default;

int32_t LPadColorSettingsPanel::Initialize() {
    const int32_t result = QV::LPanel::Initialize();
    if (result < 0) {
        return result;
    }
    try {
        // A failed allocation becomes E_FAIL, so Initialize reports failure instead of letting the
        // exception escape.
        mHandler = Handler::Create(this);
    } catch (const std::bad_alloc&) {
        return QV::E_FAIL;
    }
    static constexpr const char16_t* kComposites[] = {u"padColor1", u"padColor2", u"padColor3", u"padColor4"};
    static constexpr const char16_t* kLabels[] = {u"Pad Color 1", u"Pad Color 2", u"Pad Color 3",
                                                  u"Pad Color 4"};
    QV::LEditBinder<LPadColorSettingsPanel> bind(*this, mHandler, mRecord);
    // k is the record byte, the composite name and the label at once; the four entries of each
    // table match mColors.
    for (size_t k = 0; k < 4; ++k) {
        mColors[k] = bind.Choice(k, kComposites[k]);
        // The skin's label says "PAD 1" for every colour; each says which colour it is instead.
        EditPanel::SetChildText(EditPanel::FindChildAs<QV::LControl>(this, kComposites[k]).Get(),
                                u"controlNameLabel", kLabels[k]);
    }
    return result;
}

int32_t LPadColorSettingsPanel::OnControlChanged(const QV::RCPtr<QV::LNotificationDistributor>&,
                                                 const QV::RCPtr<QV::LNotification>&) {
    // The whole record is sent, not just the changed byte.
    EditPanel::SendRecord(*this, *this, mRecord);
    return 1;
}

int32_t LPadColorSettingsPanel::SetParamValueLocal(const QV::ParamDescriptor&, const QV::Variant& value,
                                                   bool) {
    // The counted reference keeps the panel alive for the whole Apply, even if something during it
    // drops the last other reference.
    const QV::RCPtr<LPadColorSettingsPanel> hold(this);
    return mRecord.Apply(value);
}
