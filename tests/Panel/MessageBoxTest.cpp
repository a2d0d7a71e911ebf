#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Panel/Application.h"
#include "Platform/Desktop/DesktopShell.h"
#include "RIZozivirod/Application/Windows/OSWindow.h"
#include "RIZozivirod/Controls/MessageBox.h"
#include "UITestSupport/SdlOffscreen.h"
#include "UITestSupport/TestFonts.h"

namespace {

using Platform::IDABORT;
using Platform::IDCANCEL;
using Platform::IDNO;
using Platform::IDOK;
using Platform::IDRETRY;
using Platform::IDYES;
using QV::RCPtr;
using QV::WString;

constexpr uint32_t kBoxAccent = 0xFF3FA7D6;
constexpr uint32_t kBoxRaised = 0xFF2F333A;
constexpr int32_t kBoxReturnKey = 0x0D;
constexpr int32_t kBoxEscapeKey = 0x1B;

std::string Narrow(const WString& text) {
    return QV::NString(text.GetString()).GetString();
}

// The program's application with the product's skin and strings and its main window, on a real X
// display when there is one (the box's place is then the display's), else on SDL's offscreen
// driver. Message boxes go to the desktop's own shell, which shows them over the main window.
class MessageBoxWindowTest : public ::testing::Test {
protected:
    MessageBoxWindowTest() : mSdl(HasXDisplay() ? "x11" : "offscreen") {}

    static bool HasXDisplay() {
        const char* display = std::getenv("DISPLAY");
        return display != nullptr && *display != '\0';
    }

    void SetUp() override {
        if (!mSdl.Ok()) {
            GTEST_SKIP() << "SDL's video driver is not available: " << SDL_GetError();
        }
        TestSupport::UseTestFonts();
        mFactory->SetResourceBasePath(u"::");
        ASSERT_EQ(mFactory->LoadStringTables(u"::APP_STRINGS", u"::FRAMEWORK_STRINGS", 0x0409), QV::S_OK);
        ASSERT_EQ(mFactory->LoadSkins(u"::APP_SKINS"), QV::S_OK);
        mApp = LApplication::Create(mFactory, mFactory->GetFrameworkStringTable(), "editor");
        ASSERT_EQ(mApp->RunApplicationStartup(), QV::S_OK);
        mPrevious = QV::SetApplicationServices(mApp.Get());
        mInstalledShell = Platform::SetDesktopShell(nullptr);
        ASSERT_EQ(mApp->CreateMainWindow(1), QV::S_OK);
        ASSERT_EQ(mApp->CreateMainControl(), QV::S_OK);
        mApp->ShowMainWindow();
        // The desktop's answers to the showing (its place) are in before any box opens.
        while (mApp->GetMessageLoop().GetSource().DispatchNext()) {
        }
    }
    void TearDown() override {
        if (mApp) {
            Platform::SetDesktopShell(mInstalledShell);
            QV::SetApplicationServices(mPrevious);
            mApp->RunApplicationShutdown();
            mApp = nullptr;
        }
    }

    // The box's window while one is open (the application's second window), else null.
    QV::OSWindow* BoxWindow() {
        return mApp->GetRootWindowCount() == 2 ? QV::OSWindow::FromWindowId(WindowIdOf(1)) : nullptr;
    }
    uint32_t WindowIdOf(uint32_t index) {
        auto* os = dynamic_cast<QV::OSWindow*>(mApp->GetRootWindow(index)->GetOSServices());
        return os != nullptr ? os->GetWindowId() : 0;
    }
    QV::LMessageBox* Box() {
        QV::OSWindow* window = BoxWindow();
        return window != nullptr
                   ? dynamic_cast<QV::LMessageBox*>(window->GetRootWindow()->GetRootControl().Get())
                   : nullptr;
    }

    // Shows a box through the application as the editor does; once it is open, look runs with
    // it (at the loop's next pass) and then whatever the test sends to its window.
    int32_t Show(uint32_t style, const std::function<void(QV::OSWindow&, QV::LMessageBox&)>& look,
                 const char16_t* text = u"Are you sure you want to reset every setting?") {
        bool looked = false;
        std::function<void()> poll = [&] {
            QV::LMessageBox* box = Box();
            if (box == nullptr) {
                mApp->GetMessageLoop().PostDelayed(poll, 1);
                return;
            }
            looked = true;
            look(*BoxWindow(), *box);
        };
        mApp->GetMessageLoop().Post(poll);
        const int32_t answer = mApp->ShowMessageBox(WString(text), WString(u"New Preset"), style);
        EXPECT_TRUE(looked) << "no box was shown";
        EXPECT_EQ(mApp->GetRootWindowCount(), 1);
        EXPECT_TRUE(mApp->GetMainWindow()->IsEnabled());
        return answer;
    }
    static void Send(QV::OSWindow& window, Platform::WindowEvent event) {
        event.windowId = window.GetWindowId();
        QV::OSWindow::DispatchEvent(event);
    }
    static void Key(QV::OSWindow& window, int32_t virtualKey) {
        Platform::WindowEvent event;
        event.type = Platform::WindowEvent::kKeyDown;
        event.virtualKey = static_cast<uint32_t>(virtualKey);
        Send(window, event);
        event.type = Platform::WindowEvent::kKeyUp;
        Send(window, event);
    }
    static void Click(QV::OSWindow& window, const QV::LControl& control) {
        const QV::PointT<double> at = control.GetRectInWindow();
        Platform::WindowEvent event;
        event.x = static_cast<int32_t>(at.x + control.GetFrame().width / 2);
        event.y = static_cast<int32_t>(at.y + control.GetFrame().height / 2);
        event.button = 1;
        event.clicks = 1;
        for (auto type : {Platform::WindowEvent::kPointerMoved, Platform::WindowEvent::kButtonDown,
                          Platform::WindowEvent::kButtonUp}) {
            event.type = type;
            Send(window, event);
        }
    }

    QV::ScopedSdlOffscreen mSdl;
    RCPtr<QV::LControlFactory> mFactory = QV::LControlFactory::Create(u"Skylet");
    RCPtr<LApplication> mApp;
    QV::IApplicationServices* mPrevious = nullptr;
    Platform::IDesktopShell* mInstalledShell = nullptr;
};

struct LayoutCase {
    uint32_t style;
    std::vector<std::string> buttons;  // left to right, by name
    std::vector<std::string> texts;
    const char* icon;  // the icon shown, null for none
};

// Every button set and icon: the caption as the header and the window's title, the one icon of
// the style beside the text, the buttons of the set in order and with their texts, right-aligned
// at the bottom with the dialogs' spacing, only the first in the accent, the first focused; all
// inside the box and nothing overlapping. The box is centred on the main window.
TEST_F(MessageBoxWindowTest, EachStyleShowsItsIconAndButtonsRightAlignedWithTheDefaultInTheAccent) {
    using namespace Platform;
    const LayoutCase cases[] = {
        {MB_OK, {"buttonOK"}, {"OK"}, nullptr},
        {MB_OK | MB_ICONERROR, {"buttonOK"}, {"OK"}, "iconError"},
        {MB_OK | MB_ICONINFORMATION, {"buttonOK"}, {"OK"}, "iconInformation"},
        {MB_OKCANCEL, {"buttonOK", "buttonCancel"}, {"OK", "CANCEL"}, nullptr},
        {MB_OKCANCEL | MB_ICONWARNING, {"buttonOK", "buttonCancel"}, {"OK", "CANCEL"}, "iconWarning"},
        {MB_YESNO | MB_ICONQUESTION, {"buttonYes", "buttonNo"}, {"YES", "NO"}, "iconQuestion"},
        {MB_YESNOCANCEL, {"buttonYes", "buttonNo", "buttonCancel"}, {"YES", "NO", "CANCEL"}, nullptr},
        {MB_ABORTRETRYIGNORE,
         {"buttonAbort", "buttonRetry", "buttonIgnore"},
         {"ABORT", "RETRY", "IGNORE"},
         nullptr},
        {MB_RETRYCANCEL | MB_ICONERROR, {"buttonRetry", "buttonCancel"}, {"RETRY", "CANCEL"}, "iconError"},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << c.style);
        Show(c.style, [&](QV::OSWindow& window, QV::LMessageBox& box) {
            const QV::RectT<double> frame = box.GetFrame();
            QV::RectT<int32_t> client;
            window.GetClientRect(client);
            EXPECT_EQ(client.width, static_cast<int32_t>(frame.width));
            EXPECT_EQ(client.height, static_cast<int32_t>(frame.height));
            EXPECT_EQ(Narrow(box.FindChild(u"header")->GetText()), "New Preset");
            EXPECT_EQ(Narrow(box.GetText()), "New Preset");
            // Centred on the main window.
            QV::PointT<int32_t> boxOrigin{0, 0};
            QV::PointT<int32_t> mainOrigin{0, 0};
            window.ClientToScreen(boxOrigin);
            mApp->GetMainWindow()->ClientToScreen(mainOrigin);
            EXPECT_NEAR(boxOrigin.x + client.width / 2.0, mainOrigin.x + 600, 1.0);
            EXPECT_NEAR(boxOrigin.y + client.height / 2.0, mainOrigin.y + 300, 1.0);

            std::vector<QV::RectT<double>> placed;
            for (const char* name : {"iconError", "iconWarning", "iconQuestion", "iconInformation"}) {
                const RCPtr<QV::LControl> icon = box.FindChild(WString(name));
                ASSERT_TRUE(icon) << name;
                const bool wanted = c.icon != nullptr && std::string(name) == c.icon;
                EXPECT_EQ(icon->IsVisible(), wanted) << name;
                if (wanted) {
                    placed.push_back(icon->GetFrame());
                }
            }
            placed.push_back(box.FindChild(u"header")->GetFrame());
            placed.push_back(box.FindChild(u"text")->GetFrame());
            double right = frame.width - QV::LMessageBox::kMargin;
            for (size_t i = c.buttons.size(); i-- > 0;) {
                const RCPtr<QV::LControl> button = box.FindChild(WString(c.buttons[i].c_str()));
                ASSERT_TRUE(button) << c.buttons[i];
                EXPECT_TRUE(button->IsVisible());
                EXPECT_EQ(Narrow(button->GetText()), c.texts[i]);
                const QV::RectT<double> b = button->GetFrame();
                EXPECT_DOUBLE_EQ(b.x + b.width, right) << c.buttons[i];
                EXPECT_DOUBLE_EQ(b.y + b.height, frame.height - QV::LMessageBox::kMargin) << c.buttons[i];
                EXPECT_EQ(b.height, QV::LMessageBox::kButtonHeight);
                EXPECT_GE(b.width, QV::LMessageBox::kButtonMinWidth);
                right = b.x - QV::LMessageBox::kButtonGap;
                EXPECT_EQ(button->GetLookColorAt({4, 4}, 0), i == 0 ? kBoxAccent : kBoxRaised)
                    << c.buttons[i];
                EXPECT_EQ(button->HasFocus(), i == 0) << c.buttons[i];
                placed.push_back(b);
            }
            EXPECT_GE(right, QV::LMessageBox::kMargin - QV::LMessageBox::kButtonGap);
            for (size_t i = 0; i < placed.size(); ++i) {
                const QV::RectT<double>& r = placed[i];
                EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= frame.width &&
                            r.y + r.height <= frame.height)
                    << "part " << i << " leaves the box";
                for (size_t j = i + 1; j < placed.size(); ++j) {
                    const QV::RectT<double>& s = placed[j];
                    const bool apart = r.x + r.width <= s.x || s.x + s.width <= r.x ||
                                       r.y + r.height <= s.y || s.y + s.height <= r.y;
                    EXPECT_TRUE(apart) << "parts " << i << " and " << j << " overlap";
                }
            }
            Key(window, kBoxEscapeKey);
            Key(window, kBoxReturnKey);
        });
    }
}

// A long text wraps inside the box's widest text, and the box grows down for it; a text of a
// few words keeps the box at its smallest width.
TEST_F(MessageBoxWindowTest, ALongTextWrapsAndTheBoxGrowsDown) {
    double shortHeight = 0;
    Show(
        Platform::MB_OK,
        [&](QV::OSWindow& window, QV::LMessageBox& box) {
            EXPECT_EQ(box.GetFrame().width, QV::LMessageBox::kMinWidth);
            shortHeight = box.GetFrame().height;
            Key(window, kBoxReturnKey);
        },
        u"Saved.");
    std::u16string text;
    for (int i = 0; i < 12; ++i) {
        text += u"The preset file could not be read because it is damaged or of another version. ";
    }
    Show(
        Platform::MB_OK | Platform::MB_ICONERROR,
        [&](QV::OSWindow& window, QV::LMessageBox& box) {
            const RCPtr<QV::LControl> body = box.FindChild(u"text");
            EXPECT_LE(body->GetFrame().width, QV::LMessageBox::kMaxTextWidth);
            EXPECT_GT(body->GetFrame().height, 4 * body->GetFont()->GetHeight());
            EXPECT_GT(box.GetFrame().height, shortHeight + 3 * body->GetFont()->GetHeight());
            Key(window, kBoxReturnKey);
        },
        text.c_str());
}

struct AnswerCase {
    uint32_t style;
    std::vector<int32_t> keys;  // sent in order; a key that answers nothing leaves the box open
    int32_t answer;
};

// Return answers with the default (first) button, Escape with Cancel, else No, else the OK of a
// box with nothing else; Escape answers nothing beside Abort, Retry and Ignore.
TEST_F(MessageBoxWindowTest, ReturnAnswersTheDefaultAndEscapeCancelsAsTheDesktopDoes) {
    using namespace Platform;
    const AnswerCase cases[] = {
        {MB_OK, {kBoxReturnKey}, IDOK},
        {MB_OK | MB_ICONERROR, {kBoxEscapeKey}, IDOK},
        {MB_OKCANCEL, {kBoxReturnKey}, IDOK},
        {MB_OKCANCEL, {kBoxEscapeKey}, IDCANCEL},
        {MB_YESNO, {kBoxReturnKey}, IDYES},
        {MB_YESNO, {kBoxEscapeKey}, IDNO},
        {MB_YESNOCANCEL, {kBoxEscapeKey}, IDCANCEL},
        {MB_RETRYCANCEL, {kBoxEscapeKey}, IDCANCEL},
        {MB_ABORTRETRYIGNORE, {kBoxEscapeKey, kBoxReturnKey}, IDABORT},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << c.style);
        EXPECT_EQ(Show(c.style,
                       [&](QV::OSWindow& window, QV::LMessageBox&) {
                           for (int32_t key : c.keys) {
                               Key(window, key);
                           }
                       }),
                  c.answer);
    }
}

// A click answers with the button under the pointer; while the box is open the main window takes
// no input.
TEST_F(MessageBoxWindowTest, AClickAnswersWithItsButtonAndTheMainWindowWaits) {
    for (int32_t answer : {IDYES, IDNO}) {
        EXPECT_EQ(Show(Platform::MB_YESNO | Platform::MB_ICONQUESTION,
                       [&](QV::OSWindow& window, QV::LMessageBox& box) {
                           EXPECT_FALSE(mApp->GetMainWindow()->IsEnabled());
                           Click(window, *box.GetButton(answer));
                       }),
                  answer);
    }
    EXPECT_EQ(
        Show(Platform::MB_RETRYCANCEL,
             [&](QV::OSWindow& window, QV::LMessageBox& box) { Click(window, *box.GetButton(IDRETRY)); }),
        IDRETRY);
}

// A box that no button ends, by its close box or by the program ending, answers as Escape does
// where Escape answers: never Yes or OK next to a No or a Cancel.
TEST_F(MessageBoxWindowTest, ABoxClosedOrEndedWithTheProgramAnswersNoOrCancel) {
    using namespace Platform;
    for (const auto& [style, answer] : {std::pair{MB_YESNO, IDNO}, std::pair{MB_OKCANCEL, IDCANCEL},
                                        std::pair{MB_OK, IDOK}, std::pair{MB_ABORTRETRYIGNORE, IDABORT}}) {
        EXPECT_EQ(Show(style,
                       [](QV::OSWindow& window, QV::LMessageBox&) {
                           Platform::WindowEvent event;
                           event.type = Platform::WindowEvent::kCloseRequest;
                           Send(window, event);
                       }),
                  answer)
            << "style " << style;
    }
    EXPECT_EQ(Show(MB_YESNO, [this](QV::OSWindow&, QV::LMessageBox&) { mApp->GetMessageLoop().Quit(0); }),
              IDNO);
}

}  // namespace
