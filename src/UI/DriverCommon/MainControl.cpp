/*
 * The root control connects the engine and the edit panels. Initialize finds the device view,
 * registers OnParamModuleStateChange with the notification centre and hands the tree its ids.
 * Engine values go through ApplyParamValue to the module of each id. A value for a panel not yet
 * built is kept in mHeldValues until ApplyHeldValues runs. mApplying holds the descriptor being
 * applied, so NotifyParamChanged drops the panel's echo instead of sending it back to the engine.
 */
#include "UI/DriverCommon/MainControl.h"

#include <new>

#include "DeviceControl/GeneratedCode/Engine/Inc/DeviceParameters.h"
#include "Engine/PresetEditorCommon/DeviceCommunicationInterface.h"
#include "RIZozivirod/Notification/MainNotificationCenter.h"
#include "RIZozivirod/Notification/NotificationCenter.h"
#include "RIZozivirod/ObjectBase/RefCountedPair.h"
#include "RIZozivirod/ObjectBase/Wrapper.h"
#include "RIZozivirod/Utilities/Services/ApplicationServices.h"
#include "RIZozivirod/Utilities/Storage/Exception.h"
#include "UI/DeviceView.h"
#include "UI/DriverCommon/EditorEngine.h"

namespace QV {

namespace {

using ParamChange = LPair<ParamDescriptor, Variant, ParamDescriptorToString>;
using ParamChangeList = LWrapper<ParamValues, LRefCountedObject>;

// The ids of the engine's notices that no parameter has.
constexpr int32_t kHardwareConfigurationNotice = -2;
constexpr int32_t kDeviceNameNotice = -8;

// Both the held-value search and the erase match on id and qualifier together, so there is one
// held entry per such pair.
bool IsSameParam(const ParamDescriptor& a, const ParamDescriptor& b) {
    return a.paramID == b.paramID && a.qualifier == b.qualifier;
}

}  // namespace

LMainControl::LMainControl(const RCPtr<LControl>& parent, const WString& name)
    : LHandledNotificationClient(parent, name) {}

LMainControl::~LMainControl() = default;

int32_t LMainControl::Initialize() {
    int32_t result = LControl::Initialize();
    if (result >= 0) {
        // A handler allocation failure becomes E_FAIL and skips the lookups and registration
        // below.
        try {
            mHandler = Handler::Create(this);
        } catch (const std::bad_alloc&) {
            result = E_FAIL;
        }
    }
    if (result >= 0) {
        RCPtr<LControl> view = FindChild(u"viewDevice");
        mDeviceView = RCPtr<LDeviceView>(dynamic_cast<LDeviceView*>(view.Get()));
        QV_CHECK_NULL(mDeviceView.Get(), "LMainControl couldn't find viewDevice");
        // The control's own notification centre is preferred, and the main centre is used when it
        // has none.
        RCPtr<LNotificationDistributor> centre(GetNotificationCenter() ? GetNotificationCenter()
                                                                       : GetMainNotificationCenter());
        QV_CHECK_RESULT(mHandler->AddHandler(&LMainControl::OnParamModuleStateChange, centre,
                                             u"NID_PARAM_MODULE_STATE_CHANGE", 0));
        IRootModule::SetFirstParamID(nullptr, GetEditorEngine().GetFirstParamID(), 0);
    }
    // Runs even when initialization failed, so the engine is always enabled.
    GetEditorEngine().Enable(true);
    return result;
}

int32_t LMainControl::GetInitialWindowRect(RectT<double>&) {
    GetEditorEngine().Enable(true);
    return 0;
}

void LMainControl::NotifyParamChanged(const ParamDescriptor& descriptor, const Variant& value) {
    // Example: while a value for id 12 with qualifier 0 is applied, the panel's report for id 12
    // with qualifier 0 is dropped, but an edit of id 13 still reaches the engine.
    if (descriptor.paramID == mApplying.paramID && descriptor.qualifier == mApplying.qualifier) {
        return;
    }
    GetEditorEngine().SetParamValue(descriptor, value);
}

RCPtr<LDeviceCommunicationInterface> LMainControl::GetCommunicationInterface() {
    return nullptr;
}

RCPtr<IDevice> LMainControl::GetDevice() {
    return mDeviceView ? RCPtr<IDevice>(static_cast<IDevice*>(mDeviceView.Get())) : nullptr;
}

int32_t LMainControl::OnParamModuleStateChange(const RCPtr<LNotificationDistributor>&,
                                               const RCPtr<LNotification>& notification) {
    // A null notification or payload matches neither cast and the call returns 1 with no change.
    const RCPtr<LRefCountedObject> payload = notification ? notification->GetParam() : nullptr;
    if (const auto* change = dynamic_cast<const ParamChange*>(payload.Get())) {
        ApplyParamValue(change->first, change->second);
    } else if (const auto* list = dynamic_cast<const ParamChangeList*>(payload.Get())) {
        // A list payload of any other kind is ignored.
        if (list->kind == Variant::List) {
            const uint32_t count = list->GetListCount();
            for (uint32_t i = 0; i < count; ++i) {
                ParamDescriptor descriptor;
                Variant value;
                // An item that cannot be read is skipped, and the rest of the list is still
                // applied.
                if (list->GetItem(i, value, descriptor.paramID, descriptor.qualifier) >= 0) {
                    ApplyParamValue(descriptor, value);
                }
            }
        }
    }
    return 1;
}

int32_t LMainControl::ApplyParamValue(const ParamDescriptor& descriptor, const Variant& value) {
    // Keeps this control alive in case a module's SetParamValueLocal releases the last other
    // reference.
    const RCPtr<LMainControl> hold(this);
    // Set for the whole call, so the echoes the module's controls send during SetParamValueLocal
    // are dropped by NotifyParamChanged.
    mApplying = descriptor;
    if (descriptor.paramID == kHardwareConfigurationNotice) {
        if (value.kind == Variant::Empty) {
            Array<Variant> devices;
            // Only an empty value on this notice rereads the device list. A failed read shows the
            // error box and then requests the exit.
            if (GetEditorEngine().GetDeviceList(devices) < 0) {
                GetApplicationServices().ShowMessageBox(GetString(u"HARDWARE_CONFIG_ERROR_MESSAGE"),
                                                        GetString(u"HARDWARE_CONFIG_ERROR_TITLE"),
                                                        MB_OK | MB_ICONERROR);
                if (RCPtr<LNotificationCenter> centre = GetMainNotificationCenter()) {
                    centre->PostNotification(u"NID_APP_EXIT_REQ", nullptr);
                }
            }
        }
    } else if (descriptor.paramID != kDeviceNameNotice && value.kind != Variant::Empty) {
        const RCPtr<LParameterizedModule> module = GetModule(descriptor.paramID);
        const auto* panel = dynamic_cast<const LControl*>(module.Get());
        // A module that is not an LControl counts as built; a control counts as built only once
        // IsCreated is true.
        if (module && (panel == nullptr || panel->IsCreated())) {
            // A value held for the id is older than this one.
            std::erase_if(mHeldValues,
                          [&](const ParamValue& held) { return IsSameParam(held.descriptor, descriptor); });
            module->SetParamValueLocal(mApplying, value, true);
        } else if (ParamIDOffset(descriptor.paramID, GetFirstParamID()) <
                   static_cast<uint32_t>(kDeviceParameterCount)) {
            Hold(descriptor, value);
        }
    }
    // Reset on every path, so later edits of this parameter reach the engine again.
    mApplying = ParamDescriptor();
    return 0;
}

void LMainControl::Hold(const ParamDescriptor& descriptor, const Variant& value) {
    for (ParamValue& held : mHeldValues) {
        if (IsSameParam(held.descriptor, descriptor)) {
            // A later value replaces the held one in place, so the entry keeps the position of the
            // first arrival.
            held.value = value;
            return;
        }
    }
    mHeldValues.emplace_back(descriptor.paramID, descriptor.qualifier, value);
}

void LMainControl::ApplyHeldValues() {
    const RCPtr<LMainControl> hold(this);
    std::vector<ParamValue> held;
    // Swapping the list out first means ApplyParamValue's erase and Hold change a fresh
    // mHeldValues, not the vector being iterated. Values that still find no built panel end up
    // held again there.
    held.swap(mHeldValues);
    // What still finds no built panel is held again.
    for (const ParamValue& value : held) {
        ApplyParamValue(value.descriptor, value.value);
    }
}

}  // namespace QV
