#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Panel/Application.h"
#include "RIZozivirod/ControlBase/Control.h"

namespace UserGuide {

// A picture in Cairo's ARGB32 layout (premultiplied, native byte order), rows without padding.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    // The part of the picture inside the rectangle (clipped to the picture).
    Picture Crop(int32_t x, int32_t y, int32_t cropWidth, int32_t cropHeight) const;
};

// The editor as the program builds it, without a display: the application object with the
// program's embedded skin and string tables, its main tree in a window of the program's size,
// and the dialogs, each painted by the program's own renderer into a picture. The engine works on
// its own cache (the keyboard's defaults). One per process, on the thread that made it.
class EditorPictures {
public:
    EditorPictures();
    ~EditorPictures();
    EditorPictures(const EditorPictures&) = delete;
    EditorPictures& operator=(const EditorPictures&) = delete;

    // False when the application could not be started; Error says why.
    bool Ok() const { return mError.empty(); }
    const std::string& Error() const { return mError; }

    // The main window as it is now.
    Picture PaintMainWindow();
    // Chooses a tab of the tab control at a path below the device view ("tabControl", or
    // "tabControl/pageHolder/pads/pad1/tabControl").
    bool SelectTab(const std::u16string& tabControlPath, const std::u16string& tab);
    // Clicks a button below the device view (a page's arrow).
    bool Click(const std::u16string& path);
    // A dialog of the program, by the name the program creates it with, painted at its size.
    Picture PaintDialog(const std::u16string& name);

    // The text of an entry of one of the program's string tables ("|PresetEditor" is the
    // application's own); empty when there is none.
    std::string Text(const std::u16string& table, const std::u16string& id) const;
    // The entries of a string table whose ids start with the prefix, by id: (id, text) in UTF-8.
    std::vector<std::pair<std::string, std::string>> Entries(const std::u16string& table,
                                                             const std::u16string& prefix) const;

    // The control at a path of child names below the device view; null when there is none.
    QV::RCPtr<QV::LControl> At(const std::u16string& path) const;
    // The rectangle of a control in the main window.
    QV::RectT<int32_t> RectInWindow(const std::u16string& path) const;

private:
    class Window;

    void Drain();
    Picture Paint(Window& window);

    std::string mError;
    QV::RCPtr<QV::LControlFactory> mFactory;
    QV::RCPtr<LApplication> mApp;
    QV::IApplicationServices* mPreviousServices = nullptr;
    std::unique_ptr<Window> mMain;
    QV::RCPtr<QV::LControl> mMainControl;
};

}  // namespace UserGuide
