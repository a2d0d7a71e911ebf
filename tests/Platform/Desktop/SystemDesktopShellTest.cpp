/*
 * Tests the desktop shell's file choosers, document opening, message boxes and child-process runs
 * against scripted programs that the tests write into a temporary folder, which the fixture makes
 * the whole PATH. The constructor creates that folder and swaps PATH; the destructor restores PATH
 * and deletes the folder. WriteProgram writes a shell script that records its own name and
 * arguments in name.args, prints name.out and exits with a chosen status, and Arguments reads that
 * record back. CountingWaiter goes into RunProcess, either directly or through SetProcessWaiter,
 * to count the caller's passes while a child runs and to give up after a limit, which drives the
 * shell's stop path. Each test writes the programs it needs before calling the shell, so a program
 * it did not write is one that is not found.
 */
#include "Platform/Desktop/SystemDesktopShell.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Desktop/ChildProcess.h"
#include "Platform/DynamicLibrary.h"

namespace Platform {
namespace {

// A folder that is the whole PATH while the test runs, where the test writes stand-ins of the
// desktop's programs. Each stand-in records its arguments and answers as scripted (only
// programs named by their full path run inside the stand-ins).
class FakeProgramsTest : public testing::Test {
protected:
    FakeProgramsTest() {
        // mkdtemp fills in the XXXXXX inside pattern's own buffer, so pattern names the created
        // folder afterwards; without a folder no test can run, so the process stops.
        std::string pattern = std::filesystem::temp_directory_path().string() + "/skylet-programs-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        mFolder = pattern;
        // PATH is saved only when it is set, and an empty mSavedPath tells the destructor to unset
        // it rather than set it empty; from here on PATH holds only the test folder, so scripts
        // must name system tools such as /bin/cat by full path.
        if (const char* path = std::getenv("PATH")) {
            mSavedPath = path;
        }
        ::setenv("PATH", mFolder.c_str(), 1);
    }

    // Runs after the test body, so PATH is restored even when an assertion has failed.
    ~FakeProgramsTest() override {
        if (mSavedPath) {
            ::setenv("PATH", mSavedPath->c_str(), 1);
        } else {
            ::unsetenv("PATH");
        }
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

    void WriteProgram(const std::string& name, const std::string& output, int exitCode) {
        const std::filesystem::path folder = mFolder;
        // The output lives in its own file so that text with quotes, newlines or $ reaches the
        // caller byte for byte, with no shell quoting.
        std::ofstream(folder / (name + ".out"), std::ios::binary) << output;
        const std::filesystem::path program = folder / name;
        std::ofstream(program) << "#!/bin/sh\n"
                               << "for a in \"${0##*/}\" \"$@\"; do printf '%s\\0' \"$a\"; done > '"
                               << (folder / name).string() << ".args'\n"
                               << "/bin/cat '" << (folder / name).string() << ".out'\n"
                               << "exit " << exitCode << "\n";
        ::chmod(program.c_str(), 0755);
    }

    // The arguments the stand-in was run with; none when it was not run.
    std::optional<std::vector<std::string>> Arguments(const std::string& name) const {
        std::ifstream in(std::filesystem::path(mFolder) / (name + ".args"), std::ios::binary);
        // A missing .args file means the script never ran since this test folder was made.
        if (!in) {
            return std::nullopt;
        }
        std::vector<std::string> arguments;
        std::string argument;
        // Splits at the NULs the script wrote; the last NUL adds no empty entry, so
        // "zenity\0--save\0" reads back as {"zenity", "--save"}.
        while (std::getline(in, argument, '\0')) {
            arguments.push_back(argument);
        }
        return arguments;
    }

    std::string mFolder;
    std::optional<std::string> mSavedPath;
    SystemDesktopShell mShell;
};

// The title mixes a non-ASCII dash, quotes, an umlaut and $HOME, so the cases show it reaches the
// program literally, with no expansion.
FileChooserRequest OpenRequest(FileChooserRequest::Mode mode) {
    FileChooserRequest request;
    request.mode = mode;
    request.title = "Presets – \"Bänke\" $HOME";
    request.folder = "/home/ann/My Presets";
    request.filters = {{"Skylet Preset (*.skp)", {"*.skp"}}, {"Banks", {"*.skb", "*.syx"}}};
    return request;
}

TEST_F(FakeProgramsTest, ZenityGetsItsArgumentsAsTheyStandAndAnswersOnePathALine) {
    struct Case {
        FileChooserRequest request;
        std::string output;
        std::vector<std::string> arguments;
        std::vector<std::string> paths;
    };
    FileChooserRequest save = OpenRequest(FileChooserRequest::Mode::kSave);
    save.fileName = "Untitled";
    save.confirmOverwrite = true;
    // Expected zenity form: the folder gains a trailing slash and, in save mode, the file name;
    // each filter becomes "label | patterns" with its patterns joined by spaces; multiple
    // selection adds --multiple and a newline separator.
    const std::vector<Case> cases = {
        {OpenRequest(FileChooserRequest::Mode::kOpen),
         "/home/ann/My Presets/a b.skp\n",
         {"zenity", "--file-selection", "--title=Presets – \"Bänke\" $HOME",
          "--filename=/home/ann/My Presets/", "--file-filter=Skylet Preset (*.skp) | *.skp",
          "--file-filter=Banks | *.skb *.syx"},
         {"/home/ann/My Presets/a b.skp"}},
        {OpenRequest(FileChooserRequest::Mode::kOpenMultiple),
         "/p/a.skp\n/p/ü.skp\n",
         {"zenity", "--file-selection", "--title=Presets – \"Bänke\" $HOME", "--multiple", "--separator=\n",
          "--filename=/home/ann/My Presets/", "--file-filter=Skylet Preset (*.skp) | *.skp",
          "--file-filter=Banks | *.skb *.syx"},
         {"/p/a.skp", "/p/ü.skp"}},
        {save,
         "/home/ann/x.skp\n",
         {"zenity", "--file-selection", "--title=Presets – \"Bänke\" $HOME", "--save", "--confirm-overwrite",
          "--filename=/home/ann/My Presets/Untitled", "--file-filter=Skylet Preset (*.skp) | *.skp",
          "--file-filter=Banks | *.skb *.syx"},
         {"/home/ann/x.skp"}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // Both programs are rewritten each round and kdialog would answer /never, so a path from
        // kdialog or any record of its run would show that it was used instead of zenity.
        WriteProgram("zenity", cases[i].output, 0);
        WriteProgram("kdialog", "/never\n", 0);
        const FileChooserAnswer answer = mShell.ChooseFiles(cases[i].request);
        EXPECT_TRUE(answer.chosen);
        EXPECT_EQ(answer.paths, cases[i].paths);
        EXPECT_EQ(Arguments("zenity"), cases[i].arguments);
        EXPECT_FALSE(Arguments("kdialog").has_value());
    }
}

// Only kdialog exists here; its arguments put the title and folder as separate words, join the
// filters by newlines as "patterns|label", and add the multiple-selection flags last.
TEST_F(FakeProgramsTest, KdialogStandsInWhenThereIsNoZenity) {
    WriteProgram("kdialog", "/p/a.skp\n/p/b.skp\n", 0);
    const FileChooserAnswer answer = mShell.ChooseFiles(OpenRequest(FileChooserRequest::Mode::kOpenMultiple));
    EXPECT_TRUE(answer.chosen);
    EXPECT_EQ(answer.paths, (std::vector<std::string>{"/p/a.skp", "/p/b.skp"}));
    EXPECT_EQ(
        Arguments("kdialog"),
        (std::vector<std::string>{"kdialog", "--title", "Presets – \"Bänke\" $HOME", "--getopenfilename",
                                  "/home/ann/My Presets/", "*.skp|Skylet Preset (*.skp)\n*.skb *.syx|Banks",
                                  "--multiple", "--separate-output"}));
}

TEST_F(FakeProgramsTest, CancelAndFailureChooseNothingAndOnlyFailureIsLogged) {
    struct Case {
        std::string output;
        int exitCode;
        bool logged;
    };
    // Exit 1 with no output is a cancel; exit 5 is a failure even though it printed a path; exit 0
    // with empty output chooses nothing and is not logged.
    const std::vector<Case> cases = {
        {"", 1, false},       // the user cancelled
        {"/p/a\n", 5, true},  // the chooser failed
        {"", 0, false},       // nothing chosen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exitCode);
        WriteProgram("zenity", c.output, c.exitCode);
        testing::internal::CaptureStderr();
        const FileChooserAnswer answer = mShell.ChooseFiles(OpenRequest(FileChooserRequest::Mode::kOpen));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(answer.chosen);
        EXPECT_EQ(log.find("file chooser failed") != std::string::npos, c.logged) << log;
    }
}

// No program is written, so the PATH folder is empty; two calls yield exactly one line, so the
// unavailability is reported only once for this shell.
TEST_F(FakeProgramsTest, WithoutAChooserDialogsAreCancelledAndTheDebugOutputSaysSoOnce) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(mShell.ChooseFiles(OpenRequest(FileChooserRequest::Mode::kOpen)).chosen);
    EXPECT_FALSE(mShell.ChooseFiles(OpenRequest(FileChooserRequest::Mode::kSave)).chosen);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "File dialogs are not available: neither zenity nor kdialog was found\n");
}

TEST_F(FakeProgramsTest, OpenDocumentRunsXdgOpenForExistingFilesOnly) {
    const std::string document = mFolder + "/User Guide ü.pdf";
    std::ofstream(document) << "%PDF";
    WriteProgram("xdg-open", "", 0);
    // A file that does not exist is refused before xdg-open is run, as the absent record shows.
    EXPECT_FALSE(mShell.OpenDocument(mFolder + "/missing.pdf"));
    EXPECT_FALSE(Arguments("xdg-open").has_value());
    EXPECT_TRUE(mShell.OpenDocument(document));
    EXPECT_EQ(Arguments("xdg-open"), (std::vector<std::string>{"xdg-open", document}));
    // A non-zero exit from xdg-open turns into false; after the program is removed the call fails
    // and logs that it was not found.
    WriteProgram("xdg-open", "", 4);
    EXPECT_FALSE(mShell.OpenDocument(document));
    std::filesystem::remove(std::filesystem::path(mFolder) / "xdg-open");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(mShell.OpenDocument(document));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("xdg-open was not found"), std::string::npos);
}

TEST_F(FakeProgramsTest, RunProcessCollectsOutputAndStopsWaitingAtItsTimeOut) {
    // FindProgram searches PATH, which here is only the test folder: an empty string when nothing
    // matches, the full path otherwise.
    EXPECT_EQ(FindProgram("no-such-program"), "");
    WriteProgram("answer", "42", 3);
    EXPECT_EQ(FindProgram("answer"), mFolder + "/answer");
    const ProcessResult answer = RunProcess(FindProgram("answer"), {"answer"});
    EXPECT_TRUE(answer.started && answer.exited);
    EXPECT_EQ(answer.exitCode, 3);
    EXPECT_EQ(answer.output, "42");

    // started stays false when the program file does not exist.
    EXPECT_FALSE(RunProcess(mFolder + "/missing", {"missing"}).started);

    // The child writes 3,000,000 bytes and runs to its end, but the collected output stops at
    // kMaxProcessOutput bytes.
    const ProcessResult big = RunProcess("/bin/sh", {"sh", "-c", "/usr/bin/head -c 3000000 /dev/zero"});
    EXPECT_TRUE(big.exited);
    EXPECT_EQ(big.output.size(), kMaxProcessOutput);

    // Not waited for to its end (which would make it exited), however slow the machine.
    const ProcessResult slow = RunProcess("/bin/sh", {"sh", "-c", "/bin/sleep 12"}, 50);
    EXPECT_TRUE(slow.started);
    EXPECT_FALSE(slow.exited);
}

// A descriptor the caller keeps open (here a copy of the error output) does not reach the child,
// which could keep it open long after the call.
TEST_F(FakeProgramsTest, TheChildGetsNoDescriptorButItsStandardOnes) {
    // F_DUPFD duplicates standard error onto the lowest free descriptor of at least 100, a number
    // that cannot be mistaken for 0 to 2 in the child's listing.
    const int kept = ::fcntl(2, F_DUPFD, 100);
    ASSERT_GE(kept, 100);
    // exec makes ls the child itself, so /proc/self/fd lists the descriptors that the child
    // received.
    const ProcessResult listed = RunProcess("/bin/sh", {"sh", "-c", "exec /bin/ls /proc/self/fd"});
    ::close(kept);
    EXPECT_TRUE(listed.exited);
    // 2 in the listing shows that standard error reached the child; the next check shows the kept
    // copy did not.
    EXPECT_NE(listed.output.find("2\n"), std::string::npos) << listed.output;
    EXPECT_EQ(listed.output.find(std::to_string(kept)), std::string::npos) << listed.output;
}

// Does the caller's own work (counting its passes) while the child runs; gives up after giveUpMs
// when that is not negative.
class CountingWaiter : public IProcessWaiter {
public:
    // A negative giveUpMs, the default, never gives up.
    explicit CountingWaiter(int32_t giveUpMs = -1) : mGiveUpMs(giveUpMs) {}
    // Each pass counts itself, calls onPass, checks the give-up limit measured from the first
    // call, then sleeps 1 ms; it returns true once ended() reports the child's end and false once
    // the limit has passed.
    bool WaitBeside(const std::function<bool()>& ended) override {
        const auto start = std::chrono::steady_clock::now();
        while (!ended()) {
            ++passes;
            if (onPass) {
                onPass(passes);
            }
            if (mGiveUpMs >= 0 &&
                std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(mGiveUpMs)) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Only counted; the first test expects exactly one call for a run that ended by itself.
    void Wake() override { ++wakes; }

    int32_t passes = 0;
    std::atomic<int32_t> wakes{0};
    std::function<void(int32_t passes)> onPass;

private:
    int32_t mGiveUpMs;
};

TEST_F(FakeProgramsTest, WithAWaiterTheCallerWorksWhileTheChildRunsAndAGiveUpEndsTheChild) {
    // The child answers once the caller has made its eleventh pass (or after half a minute).
    const std::string answered = mFolder + "/answered";
    // The child loops up to 3000 times at 10 ms, about 30 s, until the file exists; onPass creates
    // it on pass 11, so the answer "chosen" can come only while the caller's passes run beside the
    // child.
    CountingWaiter patient;
    patient.onPass = [&](int32_t passes) {
        if (passes == 11) {
            std::ofstream created(answered);
        }
    };
    // With -1 as the time-out the run lasts until the child ends or the waiter gives up.
    const ProcessResult answer =
        RunProcess("/bin/sh",
                   {"sh", "-c",
                    "i=0; while [ ! -e '" + answered +
                        "' ] && [ $i -lt 3000 ]; do /bin/sleep 0.01; i=$((i+1)); done; echo chosen"},
                   -1, &patient);
    // stopped is false because the waiter never gave up; passes above 10 confirm the file came
    // from onPass.
    EXPECT_TRUE(answer.exited && !answer.stopped);
    EXPECT_EQ(answer.output, "chosen\n");
    EXPECT_GT(patient.passes, 10);
    EXPECT_EQ(patient.wakes.load(), 1);

    // A child that ends when asked, and one that ignores the request and is killed after the grace
    // time; neither is waited for to its own end (which would give its own exit status).
    for (const char* script : {"/bin/sleep 30", "trap '' TERM; /bin/sleep 30"}) {
        SCOPED_TRACE(script);
        // Gives up after 20 ms; the second script traps TERM, yet both runs report stopped and
        // exited with exitCode -1 rather than the sleep's own status.
        CountingWaiter leaving(20);
        const ProcessResult stopped = RunProcess("/bin/sh", {"sh", "-c", script}, -1, &leaving);
        EXPECT_TRUE(stopped.stopped && stopped.exited);
        EXPECT_EQ(stopped.exitCode, -1);
    }
}

TEST_F(FakeProgramsTest, AChooserEndedBecauseTheProgramEndsIsACancelAndNoFailure) {
    // This zenity sleeps 30 s before answering, so only the waiter's 20 ms give-up ends the
    // chooser.
    const std::string slow = mFolder + "/zenity";
    std::ofstream(slow) << "#!/bin/sh\n/bin/sleep 30\necho /never\n";
    ::chmod(slow.c_str(), 0755);
    CountingWaiter leaving(20);
    // SetProcessWaiter replaces the waiter used by the shell's own runs and returns the one before
    // it, which is put back after capturing so later tests do not get this waiter.
    IProcessWaiter* previous = SetProcessWaiter(&leaving);
    testing::internal::CaptureStderr();
    const FileChooserAnswer answer = mShell.ChooseFiles(OpenRequest(FileChooserRequest::Mode::kOpen));
    const std::string said = testing::internal::GetCapturedStderr();
    SetProcessWaiter(previous);
    EXPECT_FALSE(answer.chosen);
    EXPECT_TRUE(answer.paths.empty());
    EXPECT_EQ(said.find("failed"), std::string::npos) << said;
}

// The message box's program gets the box as arguments (icon, owner, caption, text, the answers of
// a close and of Escape, then the buttons) and answers with the pressed button's id.
TEST_F(FakeProgramsTest, AMessageBoxIsShownByItsProgramAndAnswersWithThePressedButton) {
    struct Case {
        uint32_t style;
        int exitCode;
        std::vector<std::string> arguments;  // from the icon on
    };
    // Arguments after the name: icon, owner, caption, text, the answer to closing, the answer to
    // Escape, then one id=label per button; for example MB_OKCANCEL gives 2 for both closing and
    // Escape, and an icon of MB_ICONQUESTION is shown as information.
    const std::vector<Case> cases = {
        {MB_OK, IDOK, {"", "0", "Caption", "Text", "1", "1", "1=OK"}},
        {MB_OKCANCEL | MB_ICONWARNING,
         IDCANCEL,
         {"warning", "0", "Caption", "Text", "2", "2", "1=OK", "2=Cancel"}},
        {MB_YESNOCANCEL | MB_ICONQUESTION,
         IDNO,
         {"information", "0", "Caption", "Text", "2", "2", "6=Yes", "7=No", "2=Cancel"}},
        // No Cancel: Escape and closing answer No, never Yes.
        {MB_YESNO | MB_ICONINFORMATION,
         IDYES,
         {"information", "0", "Caption", "Text", "7", "7", "6=Yes", "7=No"}},
        // Neither Cancel nor No: Escape does nothing and closing answers the first.
        {MB_ABORTRETRYIGNORE | MB_ICONERROR,
         IDIGNORE,
         {"error", "0", "Caption", "Text", "3", "0", "3=Abort", "4=Retry", "5=Ignore"}},
        {MB_RETRYCANCEL, IDRETRY, {"", "0", "Caption", "Text", "2", "2", "4=Retry", "2=Cancel"}},
    };
    // This shell runs the given path as its message box program; mShell uses the one installed
    // beside the running program.
    SystemDesktopShell shell(mFolder + "/box");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        WriteProgram("box", "", c.exitCode);
        // The script's exit status is the box's answer, returned unchanged, for example IDNO.
        EXPECT_EQ(shell.ShowMessageBox(0, "Text", "Caption", c.style), c.exitCode);
        std::vector<std::string> expected = {"box"};  // the stand-in records its own name
        expected.insert(expected.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(Arguments("box"), expected);
    }
}

// A box that could not be shown answers 0 and the debug output says why; one ended because the
// program is ending answers as closing it would, and is no failure.
TEST_F(FakeProgramsTest, AMessageBoxNotShownAnswersZeroAndOneEndedByTheProgramsEndIsClosed) {
    struct Case {
        std::string output;
        int exitCode;
        std::string said;
    };
    // The program's printed text, when there is any, becomes the reason in parentheses, otherwise
    // its exit status; neither 0 nor 9 is a button of MB_OKCANCEL, so both answer 0 and log
    // "reason : caption : text".
    const std::vector<Case> cases = {
        {"No available video device", 0, "Message box not shown (No available video device) : C : T\n"},
        {"", 9, "Message box not shown (exit status 9) : C : T\n"},  // no button of the box
    };
    SystemDesktopShell shell(mFolder + "/box");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exitCode);
        WriteProgram("box", c.output, c.exitCode);
        testing::internal::CaptureStderr();
        EXPECT_EQ(shell.ShowMessageBox(0, "T", "C", MB_OKCANCEL), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
    }
    // A program path with no file behind it logs that it could not be run.
    SystemDesktopShell missing(mFolder + "/missing");
    testing::internal::CaptureStderr();
    EXPECT_EQ(missing.ShowMessageBox(0, "T", "C", MB_OK), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Message box not shown (" + mFolder + "/missing could not be run) : C : T\n");

    const std::string slow = mFolder + "/box";
    // exec makes the sleep the child itself; the 20 ms give-up then ends each box with its closing
    // answer, IDCANCEL for MB_YESNOCANCEL and IDOK for MB_OK, and logs nothing.
    std::ofstream(slow) << "#!/bin/sh\nexec /bin/sleep 30\n";
    ::chmod(slow.c_str(), 0755);
    CountingWaiter leaving(20);
    IProcessWaiter* previous = SetProcessWaiter(&leaving);
    testing::internal::CaptureStderr();
    const int32_t yesNoCancel = shell.ShowMessageBox(0, "T", "C", MB_YESNOCANCEL);
    const int32_t ok = shell.ShowMessageBox(0, "T", "C", MB_OK);
    const std::string said = testing::internal::GetCapturedStderr();
    SetProcessWaiter(previous);
    EXPECT_EQ(yesNoCancel, IDCANCEL);
    EXPECT_EQ(ok, IDOK);
    EXPECT_EQ(said, "");
}

// The real program, found beside the running one: arguments it cannot take and a desktop without
// a display show nothing, and it says why.
TEST_F(FakeProgramsTest, TheMessageBoxProgramSaysWhyItShowedNothing) {
    // The message box program is looked for in the same folder as the running test program.
    const std::string self = QV::NString(DynamicLibrary::GetProgramPath().GetString()).GetString();
    const std::string program =
        self.substr(0, self.rfind('/') + 1) + SystemDesktopShell::kMessageBoxProgramName;
    // Six box arguments and no button draw the usage text, with exit status 0, which is no button
    // id.
    const ProcessResult usage = RunProcess(program, {"skylet-message-box", "error", "0", "C", "T", "1", "1"});
    EXPECT_TRUE(usage.exited);
    EXPECT_EQ(usage.exitCode, 0);
    EXPECT_EQ(usage.output.rfind("usage: ", 0), 0u) << usage.output;
    // A button without the id= form is named in the output, again with status 0.
    const ProcessResult unnumbered =
        RunProcess(program, {"skylet-message-box", "error", "0", "C", "T", "1", "1", "OK"});
    EXPECT_EQ(unnumbered.exitCode, 0);
    EXPECT_EQ(unnumbered.output, "a button is not ID=LABEL: OK");

    // DISPLAY is saved and cleared so the real program finds no display, then restored before the
    // checks, so a failing check does not leave it unset.
    const char* display = std::getenv("DISPLAY");
    const std::optional<std::string> savedDisplay =
        display != nullptr ? std::optional<std::string>(display) : std::nullopt;
    ::unsetenv("DISPLAY");
    testing::internal::CaptureStderr();
    EXPECT_EQ(mShell.ShowMessageBox(0, "T", "C", MB_OK), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    if (savedDisplay) {
        ::setenv("DISPLAY", savedDisplay->c_str(), 1);
    }
    // The text must be the program's own reason: it ran, so this is not the could-not-be-run case.
    EXPECT_EQ(said.rfind("Message box not shown (", 0), 0u) << said;
    EXPECT_EQ(said.find("could not be run"), std::string::npos) << said;
}

}  // namespace
}  // namespace Platform
