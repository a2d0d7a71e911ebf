/*
 * Checks LFileDialog against a scripted desktop shell and test application services. The shell
 * records each chooser request (mode, owner, title, folder, filters, proposed name, overwrite
 * flag) and returns scripted answers. The services record message boxes and return scripted
 * answers to them. The dialog's folder moves to the folder of each accepted choice and is used as
 * the next request's starting folder. Tests cover filter parsing, single and multiple open, the
 * fixed file buffer, save with a default extension, a name length limit, an extra replace prompt,
 * and ShellOpen.
 */
#include "RIZozivirod/Application/Desktop/FileDialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "UITestSupport/ScriptedDesktopShell.h"
#include "UITestSupport/TestApplicationServices.h"

namespace QV {
namespace {

using Platform::FileChooserRequest;

// Converts WString results to UTF-8 so they compare with std::string literals.
std::string FileDialogUtf8(const WString& text) {
    return text.ToUTF8().GetString();
}

std::vector<std::string> FileDialogUtf8(const Array<WString>& texts) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < texts.GetCount(); ++i) {
        out.push_back(FileDialogUtf8(texts.GetAt(i)));
    }
    return out;
}

class FileDialogTest : public testing::Test {
protected:
    const WString kFilter = u"Skylet Preset (*.skp)|*.skp|All Files (*.*)|*.*|";

    ::TestSupport::ScriptedDesktopShell mShell;
    ScopedTestApplicationServices mServices;
    // Starts at the given folder with owner handle 0x1234, which reaches every request as
    // request.owner.
    RCPtr<LFileDialog> mDialog{new LFileDialog(u"/home/ann/Presets", 0x1234)};
};

TEST_F(FileDialogTest, OpenAsksWithFiltersTitleAndFolderAndTheNextOpenStartsWhereTheChoiceWas) {
    mShell.ScriptChooser({"/home/ann/Bänke/Lead pad.skp"});
    ASSERT_EQ(mDialog->ShowOpenDialog(kFilter, u"skp", u"Select Preset File", false), S_OK);
    EXPECT_EQ(FileDialogUtf8(mDialog->GetFilePath()), "/home/ann/Bänke/Lead pad.skp");
    EXPECT_EQ(FileDialogUtf8(mDialog->GetFolderPath()), "/home/ann/Bänke");
    // A single open leaves the multiple-selection list empty.
    EXPECT_TRUE(mDialog->GetFilePaths().GetCount() == 0);

    ASSERT_EQ(mShell.chooserRequests.size(), 1u);
    const FileChooserRequest& request = mShell.chooserRequests[0];
    EXPECT_EQ(request.mode, FileChooserRequest::Mode::kOpen);
    EXPECT_EQ(request.owner, 0x1234);
    EXPECT_EQ(request.title, "Select Preset File");
    EXPECT_EQ(request.folder, "/home/ann/Presets");
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(request.filters[0].description, "Skylet Preset (*.skp)");
    EXPECT_EQ(request.filters[0].patterns, std::vector<std::string>{"*.skp"});
    EXPECT_EQ(request.filters[1].description, "All Files (*.*)");
    EXPECT_EQ(request.filters[1].patterns, std::vector<std::string>{"*.*"});

    // Cancelled: the folder stays where the last choice was.
    EXPECT_EQ(mDialog->ShowOpenDialog(u"Banks|*.skb;*.syx", u"", u"", false), E_FAIL);
    ASSERT_EQ(mShell.chooserRequests.size(), 2u);
    EXPECT_EQ(mShell.chooserRequests[1].folder, "/home/ann/Bänke");
    EXPECT_EQ(mShell.chooserRequests[1].title, "");
    ASSERT_EQ(mShell.chooserRequests[1].filters.size(), 1u);
    EXPECT_EQ(mShell.chooserRequests[1].filters[0].patterns, (std::vector<std::string>{"*.skb", "*.syx"}));
    EXPECT_EQ(FileDialogUtf8(mDialog->GetFolderPath()), "/home/ann/Bänke");
}

TEST_F(FileDialogTest, MultipleSelectionGivesFullPathsAndIsAskedOnlyWhenWanted) {
    struct Step {
        bool multiple;
        std::vector<std::string> answer;
        FileChooserRequest::Mode mode;
        std::string filePath;
        std::string folder;
        std::vector<std::string> paths;
    };
    // In multiple mode, the folder is the deepest common parent of all answers, and the file path
    // is that folder unless only one file came back. In the last step, "/srv/banks/a.skp" and
    // "/srv/b.skp" share "/srv". In single mode only the first answer counts.
    const std::vector<Step> steps = {
        {true,
         {"/srv/banks/a.skp", "/srv/banks/b c.skp", "/srv/banks/ü.skp"},
         FileChooserRequest::Mode::kOpenMultiple,
         "/srv/banks",
         "/srv/banks",
         {"/srv/banks/a.skp", "/srv/banks/b c.skp", "/srv/banks/ü.skp"}},
        // One file picked in a multiple selection is that file, not an empty list.
        {true,
         {"/srv/other/only.skp"},
         FileChooserRequest::Mode::kOpenMultiple,
         "/srv/other/only.skp",
         "/srv/other",
         {"/srv/other/only.skp"}},
        // A single open after a multiple one asks for one file and gives no list.
        {false, {"/srv/x.skp"}, FileChooserRequest::Mode::kOpen, "/srv/x.skp", "/srv", {}},
        {false, {"/srv/y.skp", "/srv/z.skp"}, FileChooserRequest::Mode::kOpen, "/srv/y.skp", "/srv", {}},
        {true, {"/a.skp", "/b.skp"}, FileChooserRequest::Mode::kOpenMultiple, "/", "/", {"/a.skp", "/b.skp"}},
        {true,
         {"/srv/banks/a.skp", "/srv/b.skp"},
         FileChooserRequest::Mode::kOpenMultiple,
         "/srv",
         "/srv",
         {"/srv/banks/a.skp", "/srv/b.skp"}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const Step& step = steps[i];
        mShell.ScriptChooser(step.answer);
        ASSERT_EQ(mDialog->ShowOpenDialog(kFilter, u"skp", u"Load", step.multiple), S_OK);
        EXPECT_EQ(mShell.chooserRequests.back().mode, step.mode);
        EXPECT_EQ(FileDialogUtf8(mDialog->GetFilePath()), step.filePath);
        EXPECT_EQ(FileDialogUtf8(mDialog->GetFolderPath()), step.folder);
        EXPECT_EQ(FileDialogUtf8(mDialog->GetFilePaths()), step.paths);
    }
    // An empty answer fails and also clears the list left by the previous step.
    mShell.ScriptChooser({});
    EXPECT_EQ(mDialog->ShowOpenDialog(kFilter, u"skp", u"Load", true), E_FAIL);
    EXPECT_TRUE(mDialog->GetFilePaths().GetCount() == 0);
}

TEST_F(FileDialogTest, AnswersMustFitTheFileBufferWithTheirZeros) {
    // A slash followed by 2001 characters, so 2002 in all.
    const std::string folder = "/" + std::string(2001, 'f');
    struct Case {
        std::vector<std::string> answer;
        bool multiple;
        int32_t result;
    };
    const std::vector<Case> cases = {
        {{"/" + std::string(LFileDialog::kBufferLength - 2, 'n')}, false, S_OK},  // path and zero: 2600
        {{"/" + std::string(LFileDialog::kBufferLength - 1, 'n')}, false, E_FAIL},
        {{"/" + std::string(LFileDialog::kBufferLength - 3, 'n')}, true, S_OK},  // path, zero, end of list
        {{"/" + std::string(LFileDialog::kBufferLength - 2, 'n')}, true, E_FAIL},
        // folder (2002 + 1), two names (297 + 1 each) and the end of the list: 2600
        {{folder + "/" + std::string(297, 'a'), folder + "/" + std::string(297, 'b')}, true, S_OK},
        {{folder + "/" + std::string(297, 'a'), folder + "/" + std::string(298, 'b')}, true, E_FAIL},
    };
    // A refused answer logs "does not fit" and returns E_FAIL. On success a multiple open lists
    // every answer, and a single open lists none.
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        mShell.ScriptChooser(cases[i].answer);
        testing::internal::CaptureStderr();
        EXPECT_EQ(mDialog->ShowOpenDialog(kFilter, u"", u"", cases[i].multiple), cases[i].result);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.find("does not fit") != std::string::npos, cases[i].result != S_OK);
        if (cases[i].result == S_OK) {
            EXPECT_EQ(mDialog->GetFilePaths().GetCount(), cases[i].multiple ? cases[i].answer.size() : 0u);
        }
    }
}

TEST_F(FileDialogTest, SaveProposesUntitledAsksBeforeOverwritingAndAddsTheDefaultExtension) {
    mShell.ScriptChooser({"/home/ann/Saved/bright"});
    // A limit of -1 means no limit. "bright" has no extension, so ".skp" is added. The request
    // proposes "Untitled", starts in the dialog's folder and asks the chooser to confirm
    // overwriting.
    ASSERT_EQ(mDialog->ShowSaveDialog(kFilter, u"skp", u"Select Save Location", -1), S_OK);
    EXPECT_EQ(FileDialogUtf8(mDialog->GetFilePath()), "/home/ann/Saved/bright.skp");
    EXPECT_EQ(FileDialogUtf8(mDialog->GetFolderPath()), "/home/ann/Saved");
    ASSERT_EQ(mShell.chooserRequests.size(), 1u);
    const FileChooserRequest& request = mShell.chooserRequests[0];
    EXPECT_EQ(request.mode, FileChooserRequest::Mode::kSave);
    EXPECT_EQ(request.fileName, "Untitled");
    EXPECT_EQ(request.folder, "/home/ann/Presets");
    EXPECT_TRUE(request.confirmOverwrite);
    EXPECT_EQ(request.title, "Select Save Location");

    mShell.ScriptChooser({"/tmp/with.ext"});
    // The name already has an extension, so none is added even though it is not ".skp"; a leading
    // "*." on the default is accepted.
    ASSERT_EQ(mDialog->ShowSaveDialog(kFilter, u"*.skp", u"", -1), S_OK);
    EXPECT_EQ(FileDialogUtf8(mDialog->GetFilePath()), "/tmp/with.ext");

    // A zero limit is refused before anything is shown.
    EXPECT_EQ(mDialog->ShowSaveDialog(kFilter, u"skp", u"", 0), E_INVALIDARG);
    // The request count stays at 2, so the zero limit was refused before the chooser was asked.
    EXPECT_EQ(mShell.chooserRequests.size(), 2u);
    mShell.ScriptChooser({});
    EXPECT_EQ(mDialog->ShowSaveDialog(kFilter, u"skp", u"", -1), E_FAIL);
    // A cancelled save gives E_FAIL with no message box.
    EXPECT_TRUE(mServices->messageBoxes.empty());
}

TEST_F(FileDialogTest, SaveRefusesANameOverTheLimitWithAnErrorBox) {
    struct Case {
        const char* chosen;
        int32_t limit;
        int32_t result;
    };
    // The limit applies to the file name without its folder, counted in characters: "twelve1.skp"
    // is 11 and is refused.
    const std::vector<Case> cases = {
        {"/d/twelve.skp", 10, S_OK},  // "twelve.skp" is 10 long
        {"/d/twelve1.skp", 10, E_FAIL},
        {"/d/ääääää.skp", 10, S_OK},  // counted in characters, not bytes
        {"/d/much longer name.skp", -1, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        mServices->messageBoxes.clear();
        const WString folderBefore = mDialog->GetFolderPath();
        mShell.ScriptChooser({c.chosen});
        EXPECT_EQ(mDialog->ShowSaveDialog(kFilter, u"skp", u"", c.limit), c.result);
        if (c.result == S_OK) {
            EXPECT_TRUE(mServices->messageBoxes.empty());
            EXPECT_EQ(FileDialogUtf8(mDialog->GetFolderPath()), "/d");
            continue;
        }
        // A refusal shows exactly one error box and leaves the folder where it was.
        ASSERT_EQ(mServices->messageBoxes.size(), 1u);
        EXPECT_EQ(FileDialogUtf8(mServices->messageBoxes[0].caption), "File Save Error");
        EXPECT_EQ(FileDialogUtf8(mServices->messageBoxes[0].text),
                  "The file length is larger than the maximum limit of 10 characters ");
        EXPECT_EQ(mServices->messageBoxes[0].style, 0x10u);
        EXPECT_EQ(mDialog->GetFolderPath(), folderBefore);
    }
}

// The chooser's overwrite question saw the name as typed; when the added extension names a file
// that exists, only a Yes lets it be replaced, and the folder stays as it was otherwise.
TEST_F(FileDialogTest, SaveAsksBeforeReplacingAFileTheChooserNeverAskedAbout) {
    // mkdtemp replaces the XXXXXX in place, which is why a writable string is passed.
    std::string folder = (std::filesystem::temp_directory_path() / "FileDialogTest.XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    // Both files exist, so choosing "victim" turns into victim.skp after the extension is added, a
    // file the chooser never asked about.
    std::ofstream(folder + "/victim.skp") << "kept";
    std::ofstream(folder + "/victim") << "typed";
    struct Case {
        const char* what;
        std::string chosen;
        std::vector<int32_t> answers;
        int32_t result;
        bool asked;
    };
    // A box answer of 0, meaning the box could not be shown, is handled like No.
    const Case cases[] = {
        {"Yes replaces", folder + "/victim", {Platform::IDYES}, S_OK, true},
        {"No saves nothing", folder + "/victim", {Platform::IDNO}, E_FAIL, true},
        {"a box that could not be shown saves nothing", folder + "/victim", {0}, E_FAIL, true},
        {"the name the chooser confirmed", folder + "/victim.skp", {}, S_OK, false},
        {"an added extension naming no file", folder + "/fresh", {}, S_OK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mServices->messageBoxes.clear();
        mServices->messageBoxAnswers = c.answers;
        const WString folderBefore = mDialog->GetFolderPath();
        mShell.ScriptChooser({c.chosen});
        EXPECT_EQ(mDialog->ShowSaveDialog(kFilter, u"skp", u"", -1), c.result);
        ASSERT_EQ(mServices->messageBoxes.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(FileDialogUtf8(mServices->messageBoxes[0].text),
                      "victim.skp already exists.\nDo you want to replace it?");
            EXPECT_EQ(FileDialogUtf8(mServices->messageBoxes[0].caption), "Confirm Save As");
            EXPECT_EQ(mServices->messageBoxes[0].style, Platform::MB_YESNO | Platform::MB_ICONWARNING);
        }
        // The folder moves to the temporary folder only when the save succeeds.
        EXPECT_EQ(FileDialogUtf8(mDialog->GetFolderPath()),
                  c.result == S_OK ? folder : FileDialogUtf8(folderBefore));
    }
    std::filesystem::remove_all(folder);
}

TEST_F(FileDialogTest, ShellOpenHandsThePathToTheDesktop) {
    // The scripted results are used in order: the first open succeeds and the second fails.
    mShell.ScriptOpenDocument(true);
    mShell.ScriptOpenDocument(false);
    EXPECT_EQ(LFileDialog::ShellOpen(u"/opt/Skylet/Skylet Editor - User Guide - v1.0.pdf"), S_OK);
    EXPECT_EQ(LFileDialog::ShellOpen(u"/opt/Skylet/Guide ü.pdf"), E_FAIL);
    // Both paths reach the desktop as UTF-8, including the one that failed.
    EXPECT_EQ(mShell.documents, (std::vector<std::string>{"/opt/Skylet/Skylet Editor - User Guide - v1.0.pdf",
                                                          "/opt/Skylet/Guide ü.pdf"}));
}

// No scripted shell exists here. A missing file and an empty path both give E_FAIL.
TEST(FileDialogShellOpenTest, AMissingFileIsAFailure) {
    EXPECT_EQ(LFileDialog::ShellOpen(u"/nonexistent-skylet-folder/User Guide.pdf"), E_FAIL);
    EXPECT_EQ(LFileDialog::ShellOpen(u""), E_FAIL);
}

}  // namespace
}  // namespace QV
