/*
 * Edits the touch ribbon's own settings record and gives access to its three bank controllers. The
 * two combo boxes live in "settingsPanel" and are bound there; a change in either sends the whole
 * record, and an incoming record is applied back to them. The bank controllers are separate
 * children found by name, and this panel only sets their headers.
 */
#include "UI/RibbonControllersPanel.h"

#include <new>

#include "RIZozivirod/Controls/ComboBox.h"
#include "RIZozivirod/Utilities/Storage/Exception.h"

namespace EditPanel = QV::EditPanel;

LRibbonControllersPanel::LRibbonControllersPanel(const QV::RCPtr<QV::LControl>& parent,
                                                 const QV::WString& name)
    : LHandledNotificationClient(parent, name), mRecord(QV::EditRecord::kRibbonControllers) {}

LRibbonControllersPanel::~LRibbonControllersPanel() = default;

int32_t LRibbonControllersPanel::Initialize() {
    const int32_t result = QV::LPanel::Initialize();
    if (result < 0) {
        return result;
    }
    try {
        mHandler = Handler::Create(this);
    } catch (const std::bad_alloc&) {
        return QV::E_FAIL;
    }
    const QV::RCPtr<QV::LControl> settings = EditPanel::FindChildAs<QV::LControl>(this, u"settingsPanel");
    QV_CHECK_NULL(settings.Get(), "Cannot find child settingsPanel");
    // The binder searches below the settings panel rather than the whole page, so both combo boxes
    // must sit inside it.
    QV::LEditBinder<LRibbonControllersPanel> bindSettings(*this, mHandler, mRecord, settings.Get());
    // Record byte 0 is the default bank and byte 1 the return mode. A missing combo box fails with
    // the given message.
    mDefaultBank = bindSettings.Choice(0, u"defaultController", {.part = "Can not find child comboBox"});
    mReturnMode = bindSettings.Choice(1, u"returnMode", {.part = "Can not find child comboBox"});
    static constexpr const char16_t* kBankHeaders[] = {u"BANK 1", u"BANK 2", u"BANK 3"};
    for (int32_t bank = 0; bank < 3; ++bank) {
        // A bank missing from the tree is skipped rather than failing Initialize; only the
        // settings panel and its combo boxes are required.
        if (const QV::RCPtr<IAbsoluteController> controller = GetRibbonController(bank)) {
            EditPanel::SetChildText(dynamic_cast<QV::LControl*>(controller.Get()), u"headerLabel",
                                    kBankHeaders[bank]);
        }
    }
    return result;
}

QV::RCPtr<IAbsoluteController> LRibbonControllersPanel::GetRibbonController(int32_t controllerIndex) {
    static constexpr const char16_t* kBanks[] = {u"ribbonController1", u"ribbonController2",
                                                 u"ribbonController3"};
    // Indices outside 0..2 return null before the table is read, so kBanks is never indexed out of
    // range.
    if (controllerIndex < 0 || controllerIndex > 2) {
        return nullptr;
    }
    return EditPanel::FindChildAs<IAbsoluteController>(this, kBanks[controllerIndex]);
}

int32_t LRibbonControllersPanel::OnControlChanged(const QV::RCPtr<QV::LNotificationDistributor>&,
                                                  const QV::RCPtr<QV::LNotification>&) {
    EditPanel::SendRecord(*this, *this, mRecord);
    return 1;
}

int32_t LRibbonControllersPanel::SetParamValueLocal(const QV::ParamDescriptor&, const QV::Variant& value,
                                                    bool) {
    // Keeps the panel alive while applying the record changes its controls and their handlers run.
    const QV::RCPtr<LRibbonControllersPanel> hold(this);
    return mRecord.Apply(value);
}
