#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Desktop/MessageBoxStyle.h"

// What the desktop does for the program outside its own windows: message boxes, the file
// chooser and opening documents. Everything above goes through the one process-wide shell, so
// tests replace it with a scripted one and no dialog or program ever shows up while they run.
// Texts and paths are UTF-8.
namespace Platform {

// The buttons of a style (its low four bits), left to right; the first one is the default.
struct MessageBoxButtons {
    int count;
    int32_t ids[3];
};
MessageBoxButtons GetMessageBoxButtons(uint32_t style);
// What Escape answers, as the desktop's boxes do: Cancel where there is one, else No, else the
// OK of a box with no other button; 0 where Escape answers nothing (Abort, Retry, Ignore).
int32_t GetMessageBoxEscapeAnswer(uint32_t style);
// What a box answers that no button ended (its close box, the program ending): Escape's answer,
// else the first button's. Never Yes or OK next to a No or a Cancel.
int32_t GetMessageBoxClosedAnswer(uint32_t style);

struct FileFilter {
    std::string description;
    std::vector<std::string> patterns;  // "*.skp"
};

struct FileChooserRequest {
    enum class Mode { kOpen, kOpenMultiple, kSave };

    Mode mode = Mode::kOpen;
    intptr_t owner = 0;  // the owner window's SDL window, or 0
    std::string title;   // empty: the chooser's own title
    std::vector<FileFilter> filters;
    std::string folder;    // where the chooser starts; empty: its own choice
    std::string fileName;  // the proposed name of a save
    bool confirmOverwrite = false;
};

struct FileChooserAnswer {
    bool chosen = false;             // false: cancelled, or the chooser failed
    std::vector<std::string> paths;  // absolute paths; one unless several were asked for
};

class IDesktopShell {
public:
    virtual ~IDesktopShell() = default;

    // Shows a modal message box (the application's message boxes end here once it has found
    // their owner); the pressed button's id, 0 when no box could be shown.
    virtual int32_t ShowMessageBox(intptr_t owner, const std::string& text, const std::string& caption,
                                   uint32_t style) = 0;
    // Runs the file chooser until the user is done with it.
    virtual FileChooserAnswer ChooseFiles(const FileChooserRequest& request) = 0;
    // Opens an existing file with the desktop's application for it. True when it was handed
    // over.
    virtual bool OpenDocument(const std::string& path) = 0;
};

// Message boxes drawn by the program in its own windows: the desktop's own shell shows a box that
// has an owner window through them once the program has installed them (an owner-less box, shown
// before any window exists, is the desktop's).
class IOwnedMessageBoxes {
public:
    // Runs a box over the owner window until it is answered: the pressed button's id, 0 when
    // no box could be made there (the desktop's box is shown instead).
    virtual int32_t ShowOwnedMessageBox(intptr_t owner, const std::string& text, const std::string& caption,
                                        uint32_t style) = 0;

protected:
    ~IOwnedMessageBoxes() = default;
};

// The installed message boxes, null when none; SetOwnedMessageBoxes returns the ones before.
// User-interface thread.
IOwnedMessageBoxes* GetOwnedMessageBoxes();
IOwnedMessageBoxes* SetOwnedMessageBoxes(IOwnedMessageBoxes* boxes);

// The process's shell: the desktop's own unless one was installed. User-interface thread.
IDesktopShell& GetDesktopShell();
// Installs shell (not owned) in place of the desktop's own, null puts the desktop's own back;
// returns the shell installed before (null for the desktop's own).
IDesktopShell* SetDesktopShell(IDesktopShell* shell);

}  // namespace Platform
