#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Panel/Application.h"
#include "RIZozivirod/ControlBase/Control.h"
#include "RIZozivirod/Controls/TabControl.h"
#include "UI/EditorTestSupport.h"

namespace TestSupport {

// The editor's whole main tree (the program's skin, strings and classes, over an engine that
// records what it is asked) in a root window of the program's size that nothing shows, painted by
// the program's renderer into a picture kept from frame to frame, as the program's window paints:
// each frame repaints what was invalidated since the last one over the last one and presents it.
// Input goes through the root window as the desktop's events do. The window has no popup windows
// of its own, so open lists and menus are painted inside it. One at a time, on the thread that
// made it; the fonts are the tests' own (UseTestFonts).
class EditorFrames {
public:
    EditorFrames();
    ~EditorFrames();
    EditorFrames(const EditorFrames&) = delete;
    EditorFrames& operator=(const EditorFrames&) = delete;

    // Empty when the tree was built; else what failed.
    const std::string& Error() const { return mError; }

    // Delivers the queued notifications (the engine's values, the controls' own posts), then
    // paints and presents what is due; false when nothing was. The first frame paints everything.
    bool NextFrame();
    // The window asked to repaint all of itself, as when it is uncovered, and that frame painted.
    void RepaintAll();
    // The picture as last presented: Cairo's ARGB32, rows without padding; Width and Height are
    // its size once read.
    const std::vector<uint32_t>& Pixels();
    int32_t Width() const { return mWidth; }
    int32_t Height() const { return mHeight; }

    // Input through the root window.
    void MoveTo(int32_t x, int32_t y);
    void Click(int32_t x, int32_t y);
    // A click in the middle of a control; false when it is not shown.
    bool Click(const QV::RCPtr<QV::LControl>& control);
    // The pointer leaves the window and the window loses the keyboard: nothing hovered or focused.
    void Leave();

    // The control at a path of child names ("/"-separated) below the main control.
    QV::RCPtr<QV::LControl> At(const std::u16string& path) const;
    // The editor's tab control (its six pages).
    QV::LTabControl& Tabs() const;
    EditorTestSupport::FakeEditorEngine& Engine() { return mEngine; }

private:
    class Window;

    void Drain();

    std::string mError;
    EditorTestSupport::FakeEditorEngine mEngine;
    QV::RCPtr<QV::LControlFactory> mFactory;
    QV::RCPtr<LApplication> mApp;
    QV::IApplicationServices* mPreviousServices = nullptr;
    bool mServicesSet = false;
    std::unique_ptr<Window> mWindow;
    QV::RCPtr<QV::LControl> mMain;
    QV::RCPtr<QV::LRenderContextInfo> mTarget;
    std::vector<uint32_t> mPixels;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
};

}  // namespace TestSupport
