/*
 * Holds a single process-wide root window list pointer in an atomic slot that is allocated once
 * and never deleted, and gives IRootWindow no saved focus by default.
 */
#include "RIZozivirod/ControlBase/RootWindowInterface.h"

#include <atomic>

#include "RIZozivirod/ControlBase/Control.h"

namespace QV {

namespace {

std::atomic<IRootWindowList*>& RootWindowListSlot() {
    static std::atomic<IRootWindowList*>* const slot = new std::atomic<IRootWindowList*>(nullptr);
    return *slot;
}

}  // namespace

RCPtr<LControl> IRootWindow::GetSavedFocus() {
    return nullptr;
}

IRootWindowList* SetRootWindowList(IRootWindowList* list) {
    // Returns the list it replaces, so a caller can put it back.
    return RootWindowListSlot().exchange(list);
}

IRootWindowList* GetRootWindowList() {
    return RootWindowListSlot().load();
}

}  // namespace QV
