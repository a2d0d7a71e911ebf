/*
 * Carries out desktop requests by running outside programs through RunProcess and reading back
 * their exit status and output. A message box goes first to the owned-message-box handler when
 * there is an owner; otherwise a helper program shows it and exits with the chosen button's id. A
 * file chooser runs zenity, or kdialog when zenity is not found, with arguments built from the
 * request, and its output is split into one path a line. A document is opened by xdg-open, waited
 * for at most kOpenDocumentWaitMs. When a program cannot be found or run, this is said on the
 * debug output and the caller gets 0, an answer with no paths, or false.
 */
#include "Platform/Desktop/SystemDesktopShell.h"

#include <sys/stat.h>

#include <algorithm>
#include <ostream>
#include <utility>
#include <vector>

#include "Platform/DebugOutput.h"
#include "Platform/Desktop/ChildProcess.h"
#include "Platform/Desktop/Desktop.h"
#include "Platform/DynamicLibrary.h"

namespace Platform {

namespace {

// Patterns joined by single spaces: {"*.png", "*.jpg"} gives "*.png *.jpg", and no patterns give
// an empty string.
std::string JoinPatterns(const FileFilter& filter) {
    std::string joined;
    for (const std::string& pattern : filter.patterns) {
        joined += (joined.empty() ? "" : " ") + pattern;
    }
    return joined;
}

// Where the chooser starts: inside the folder, on the proposed name of a save.
std::string StartPath(const FileChooserRequest& request) {
    // Outside a save, or with no proposed name, only the folder is given, with a trailing slash so
    // the chooser opens inside it: folder "/home/a" gives "/home/a/". No folder gives an empty
    // start, which the callers handle on their own.
    if (request.mode != FileChooserRequest::Mode::kSave || request.fileName.empty()) {
        return request.folder.empty() ? std::string() : request.folder + "/";
    }
    // An absolute name stands on its own: with folder "/home/a", "x.txt" becomes "/home/a/x.txt"
    // while "/tmp/y" stays "/tmp/y".
    if (request.fileName[0] == '/' || request.folder.empty()) {
        return request.fileName;
    }
    return request.folder + "/" + request.fileName;
}

std::vector<std::string> ZenityArguments(const FileChooserRequest& request) {
    std::vector<std::string> arguments = {"zenity", "--file-selection"};
    if (!request.title.empty()) {
        arguments.push_back("--title=" + request.title);
    }
    if (request.mode == FileChooserRequest::Mode::kSave) {
        arguments.push_back("--save");
        if (request.confirmOverwrite) {
            arguments.push_back("--confirm-overwrite");
        }
    }
    if (request.mode == FileChooserRequest::Mode::kOpenMultiple) {
        arguments.push_back("--multiple");
        // A newline between paths lets OutputPaths split the answer the same way for both
        // choosers.
        arguments.push_back("--separator=\n");
    }
    const std::string start = StartPath(request);
    if (!start.empty()) {
        arguments.push_back("--filename=" + start);
    }
    for (const FileFilter& filter : request.filters) {
        // Each filter reads as description, " | ", then its patterns, e.g. "Images | *.png *.jpg".
        arguments.push_back("--file-filter=" + filter.description + " | " + JoinPatterns(filter));
    }
    return arguments;
}

// kdialog asks before a save overwrites a file on its own.
std::vector<std::string> KdialogArguments(const FileChooserRequest& request) {
    std::vector<std::string> arguments = {"kdialog"};
    if (!request.title.empty()) {
        arguments.push_back("--title");
        arguments.push_back(request.title);
    }
    arguments.push_back(request.mode == FileChooserRequest::Mode::kSave ? "--getsavefilename"
                                                                        : "--getopenfilename");
    const std::string start = StartPath(request);
    // The start always comes before the filter argument, so "." (the current folder) is given when
    // StartPath has none.
    arguments.push_back(start.empty() ? "." : start);
    std::string filters;
    for (const FileFilter& filter : request.filters) {
        // One filter a line, patterns before "|" and the description after, e.g. "*.png
        // *.jpg|Images". The argument is pushed even when there are no filters.
        filters += (filters.empty() ? "" : "\n") + JoinPatterns(filter) + "|" + filter.description;
    }
    arguments.push_back(filters);
    if (request.mode == FileChooserRequest::Mode::kOpenMultiple) {
        arguments.push_back("--multiple");
        // --separate-output puts each chosen path on its own line, as OutputPaths expects.
        arguments.push_back("--separate-output");
    }
    return arguments;
}

// One chosen path a line.
std::vector<std::string> OutputPaths(const std::string& output) {
    // Empty lines are skipped: "a\n\nb\n" gives "a" (0 to 1), skips the empty run at 2, gives "b"
    // (3 to 4), and stops at 5, the size.
    std::vector<std::string> paths;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) {
            end = output.size();
        }
        if (end > start) {
            paths.push_back(output.substr(start, end - start));
        }
        start = end + 1;
    }
    return paths;
}

const char* ButtonText(int32_t id) {
    switch (id) {
        case IDCANCEL:
            return "Cancel";
        case IDABORT:
            return "Abort";
        case IDRETRY:
            return "Retry";
        case IDIGNORE:
            return "Ignore";
        case IDYES:
            return "Yes";
        case IDNO:
            return "No";
        default:
            // IDOK, and any id not listed above, is labelled "OK".
            return "OK";
    }
}

}  // namespace

SystemDesktopShell::SystemDesktopShell(std::string messageBoxProgram)
    : mMessageBoxProgram(std::move(messageBoxProgram)) {
    // For "/opt/app/bin/prog" the helper is looked for as "/opt/app/bin/" followed by
    // kMessageBoxProgramName.
    if (mMessageBoxProgram.empty()) {
        const std::string self = QV::NString(DynamicLibrary::GetProgramPath().GetString()).GetString();
        const size_t slash = self.rfind('/');
        // Where the running program is not known, it is looked for on PATH.
        mMessageBoxProgram = slash != std::string::npos ? self.substr(0, slash + 1) + kMessageBoxProgramName
                                                        : std::string(kMessageBoxProgramName);
    }
}

int32_t SystemDesktopShell::ShowMessageBox(intptr_t owner, const std::string& text,
                                           const std::string& caption, uint32_t style) {
    // An owned box that answers 0 was not shown, so the helper program is tried instead.
    if (owner != 0 && GetOwnedMessageBoxes() != nullptr) {
        const int32_t answer = GetOwnedMessageBoxes()->ShowOwnedMessageBox(owner, text, caption, style);
        if (answer != 0) {
            return answer;
        }
    }
    const MessageBoxButtons set = GetMessageBoxButtons(style);
    const int32_t escapeId = GetMessageBoxEscapeAnswer(style);
    const int32_t closedId = GetMessageBoxClosedAnswer(style);
    const char* icon = "";
    // Only the icon bits of style pick the icon name. A question shows as information, and a style
    // with no icon passes an empty argument.
    switch (style & 0xF0) {
        case MB_ICONERROR:
            icon = "error";
            break;
        case MB_ICONWARNING:
            icon = "warning";
            break;
        case MB_ICONQUESTION:
        case MB_ICONINFORMATION:
            icon = "information";
            break;
        default:
            break;
    }
    std::vector<std::string> arguments = {kMessageBoxProgramName,
                                          icon,
                                          std::to_string(GetX11WindowId(owner)),
                                          caption,
                                          text,
                                          std::to_string(closedId),
                                          std::to_string(escapeId)};
    for (int i = 0; i < set.count; ++i) {
        // One argument per button, its id and label joined by "=", e.g. "<id>=Yes" for IDYES.
        arguments.push_back(std::to_string(set.ids[i]) + "=" + ButtonText(set.ids[i]));
    }
    const std::string program = FindProgram(mMessageBoxProgram);
    const ProcessResult run =
        program.empty() ? ProcessResult{} : RunProcess(program, arguments, -1, GetProcessWaiter());
    // A helper that was ended because the program is ending counts as the box being closed.
    if (run.stopped) {
        return closedId;
    }
    // The exit status is taken as the answer only when it is one of the box's button ids; any
    // other status is treated as the helper failing.
    const bool known = std::find(set.ids, set.ids + set.count, run.exitCode) != set.ids + set.count;
    if (!run.started || !run.exited || !known) {
        // The reason given is the helper's own output when it wrote any, else its exit status.
        const std::string why = !run.started         ? mMessageBoxProgram + " could not be run"
                                : run.output.empty() ? "exit status " + std::to_string(run.exitCode)
                                                     : run.output;
        DebugOutput::Get().GetNarrowStream()
            << "Message box not shown (" << why << ") : " << caption << " : " << text << std::endl;
        return 0;
    }
    return run.exitCode;
}

FileChooserAnswer SystemDesktopShell::ChooseFiles(const FileChooserRequest& request) {
    FileChooserAnswer answer;
    std::vector<std::string> arguments;
    std::string program = FindProgram("zenity");
    if (!program.empty()) {
        arguments = ZenityArguments(request);
    } else if (!(program = FindProgram("kdialog")).empty()) {
        arguments = KdialogArguments(request);
    } else {
        // Said once per shell, so repeated requests without a chooser do not fill the debug
        // output.
        if (!mToldNoChooser) {
            mToldNoChooser = true;
            DebugOutput::Get().GetNarrowStream()
                << "File dialogs are not available: neither zenity nor kdialog was found" << std::endl;
        }
        return answer;
    }
    const ProcessResult run = RunProcess(program, arguments, -1, GetProcessWaiter());
    if (!run.started) {
        DebugOutput::Get().GetNarrowStream()
            << "The file chooser could not be started : " << program << std::endl;
        return answer;
    }
    // Exit status 1 is the user's cancel; anything else but 0 is the chooser failing. A chooser
    // ended because the program is ending is a cancel.
    if (run.stopped || !run.exited || run.exitCode != 0) {
        if (!run.stopped && run.exitCode != 1) {
            DebugOutput::Get().GetNarrowStream()
                << "The file chooser failed : " << program << " : exit status " << run.exitCode << std::endl;
        }
        return answer;
    }
    answer.paths = OutputPaths(run.output);
    // Outside multiple selection only the first path is kept.
    if (request.mode != FileChooserRequest::Mode::kOpenMultiple && answer.paths.size() > 1) {
        answer.paths.resize(1);
    }
    // chosen is true only when at least one non-empty line came back.
    answer.chosen = !answer.paths.empty();
    return answer;
}

bool SystemDesktopShell::OpenDocument(const std::string& path) {
    struct stat info {};
    // An empty path, or one whose status cannot be read, fails here before xdg-open is started.
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        return false;
    }
    const std::string program = FindProgram("xdg-open");
    if (program.empty()) {
        DebugOutput::Get().GetNarrowStream()
            << "Documents cannot be opened: xdg-open was not found" << std::endl;
        return false;
    }
    const ProcessResult run =
        RunProcess(program, {"xdg-open", path}, kOpenDocumentWaitMs, GetProcessWaiter());
    // A program that is still busy after the wait has taken the document.
    return run.started && (!run.exited || run.exitCode == 0);
}

}  // namespace Platform
