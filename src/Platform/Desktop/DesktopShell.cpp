/*
 * Holds the process-wide desktop shell and owned-message-box hooks, and works out a message-box
 * style's buttons, Escape answer and closed answer. GetDesktopShell returns the shell installed
 * through SetDesktopShell, or else a system shell made on first use. The owned-boxes pointer is a
 * plain global that is swapped the same way but with no atomic.
 */
#include "Platform/Desktop/DesktopShell.h"

#include <atomic>

#include "Platform/Desktop/SystemDesktopShell.h"

namespace Platform {

namespace {

std::atomic<IDesktopShell*> gInstalledShell{nullptr};
IOwnedMessageBoxes* gOwnedMessageBoxes = nullptr;

// Made on first use, never destroyed.
IDesktopShell& SystemShell() {
    static SystemDesktopShell* const shell = new SystemDesktopShell();
    return *shell;
}

}  // namespace

MessageBoxButtons GetMessageBoxButtons(uint32_t style) {
    // Only the low four bits pick the buttons, so icon bits such as MB_ICONERROR (0x10) leave them
    // unchanged. MB_OK and any unknown value fall to a single OK.
    switch (style & 0xF) {
        case MB_OKCANCEL:
            return {2, {IDOK, IDCANCEL, 0}};
        case MB_ABORTRETRYIGNORE:
            return {3, {IDABORT, IDRETRY, IDIGNORE}};
        case MB_YESNOCANCEL:
            return {3, {IDYES, IDNO, IDCANCEL}};
        case MB_YESNO:
            return {2, {IDYES, IDNO, 0}};
        case MB_RETRYCANCEL:
            return {2, {IDRETRY, IDCANCEL, 0}};
        default:
            return {1, {IDOK, 0, 0}};
    }
}

int32_t GetMessageBoxEscapeAnswer(uint32_t style) {
    const MessageBoxButtons buttons = GetMessageBoxButtons(style);
    // A lone button is its own Escape answer. With several buttons the answer stays 0 unless a
    // Cancel or a No is found: MB_YESNO scans Yes, then No, and gives IDNO, while
    // MB_ABORTRETRYIGNORE finds neither and gives 0.
    int32_t answer = buttons.count == 1 ? buttons.ids[0] : 0;
    for (int i = 0; i < buttons.count; ++i) {
        if (buttons.ids[i] == IDCANCEL) {
            return IDCANCEL;
        }
        if (buttons.ids[i] == IDNO) {
            answer = IDNO;
        }
    }
    return answer;
}

int32_t GetMessageBoxClosedAnswer(uint32_t style) {
    const int32_t escape = GetMessageBoxEscapeAnswer(style);
    // Only Abort/Retry/Ignore has no Escape answer, so a closed box of that style answers its
    // first button, IDABORT.
    return escape != 0 ? escape : GetMessageBoxButtons(style).ids[0];
}

IOwnedMessageBoxes* GetOwnedMessageBoxes() {
    return gOwnedMessageBoxes;
}

IOwnedMessageBoxes* SetOwnedMessageBoxes(IOwnedMessageBoxes* boxes) {
    IOwnedMessageBoxes* previous = gOwnedMessageBoxes;
    gOwnedMessageBoxes = boxes;
    return previous;
}

IDesktopShell& GetDesktopShell() {
    IDesktopShell* installed = gInstalledShell.load();
    // The atomic load lets SetDesktopShell swap shells while this reads. The installed shell is
    // not owned here.
    return installed != nullptr ? *installed : SystemShell();
}

IDesktopShell* SetDesktopShell(IDesktopShell* shell) {
    return gInstalledShell.exchange(shell);
}

}  // namespace Platform
