/*
 * Routes edit commands to the focused control's edit target. Both the query and the action go
 * through FindEditTarget, so an edit runs only where CanPerformEdit accepts its kind.
 */
#include "RIZozivirod/Application/Desktop/Clipboard.h"
#include "RIZozivirod/ControlBase/Control.h"
#include "RIZozivirod/Utilities/Storage/Result.h"

namespace QV {

RCPtr<LControl> LClipboard::FindEditTarget(int32_t kind) {
    const RCPtr<LControl> focus = mFocusSource ? mFocusSource() : RCPtr<LControl>();
    if (!focus) {
        return nullptr;
    }
    RCPtr<LControl> target = focus->GetEditTarget();
    // No focus source, no focus, or an unwilling target all give null.
    if (!target || !target->IsEditTarget() || !target->CanPerformEdit(kind)) {
        return nullptr;
    }
    return target;
}

bool LClipboard::CanEditFocusedControl(int32_t kind) {
    return static_cast<bool>(FindEditTarget(kind));
}

int32_t LClipboard::PerformEdit(int32_t kind) {
    const RCPtr<LControl> target = FindEditTarget(kind);
    return target ? target->PerformEdit(kind) : S_FALSE;
}

}  // namespace QV
