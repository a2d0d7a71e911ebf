// Writes "Skylet Editor - User Guide - v1.0.pdf": the editor's user guide, with pictures of the
// pages and dialogs as the program paints them and every choice and range read from the
// program's own controls and string tables, so the guide says what the editor does.
//
//   SkyletUserGuide OUTPUT.pdf

#include <cstdio>
#include <string>
#include <vector>

#include "RIZozivirod/Controls/ComboBox.h"
#include "RIZozivirod/Controls/ListBox.h"
#include "RIZozivirod/Controls/NumericUpDown.h"
#include "UserGuide/EditorPictures.h"
#include "UserGuide/GuideDocument.h"

namespace {

using UserGuide::EditorPictures;
using UserGuide::GuideDocument;
using UserGuide::Picture;

// Converts the editor's wide string to a std::string of UTF-8 bytes, the encoding GuideDocument
// expects for all of its text.
std::string Utf8(const QV::WString& text) {
    return text.ToUTF8().GetString();
}

// A label without the colon and blanks it ends with.
std::string Trimmed(std::string text) {
    // Strips any mix of trailing spaces and colons, so "MIDI CHANNEL: " becomes "MIDI CHANNEL"; an
    // empty string, or one made only of spaces and colons, comes back empty.
    while (!text.empty() && (text.back() == ' ' || text.back() == ':')) {
        text.pop_back();
    }
    return text;
}

// What the guide reads from the editor's controls; a control that is missing is a fault of the
// guide, reported once the guide is written, so the build fails instead of shipping a wrong guide.
class Reader {
public:
    // Keeps a reference to the editor, so the EditorPictures object must outlive the Reader; every
    // lookup goes through mEditor.At with a slash-separated control path.
    explicit Reader(EditorPictures& editor) : mEditor(editor) {}

    // The label a labelled control shows.
    std::string Label(const std::u16string& path) {
        // A labelled control keeps its visible name in a child named "controlNameLabel"; the
        // label's text is trimmed of its colon so it reads well inside a sentence or a table cell.
        const QV::RCPtr<QV::LControl> label = mEditor.At(path + u"/controlNameLabel");
        // A missing label is recorded and "?" goes into the guide in its place, so writing goes on
        // and main can later list every missing path at once.
        if (!label) {
            Missing(path + u"/controlNameLabel");
            return "?";
        }
        return Trimmed(Utf8(label->GetText()));
    }
    std::string Text(const std::u16string& path) {
        // Reads a control's text unchanged, with no trimming, unlike Label; a missing control is
        // recorded and gives "?".
        const QV::RCPtr<QV::LControl> control = mEditor.At(path);
        if (!control) {
            Missing(path);
            return "?";
        }
        return Utf8(control->GetText());
    }
    // The items of the combo box of a labelled control.
    // A tab's label on one line: "PITCH WHEEL / VOLUME / SUSTAIN".
    std::string TabTitle(const std::u16string& tab) {
        // Tab buttons show their titles over several lines; each newline becomes " / ", so "PITCH
        // WHEEL\nVOLUME\nSUSTAIN" becomes "PITCH WHEEL / VOLUME / SUSTAIN". The search restarts at
        // the front each time, which ends because " / " holds no newline.
        std::string title = Text(u"tabControl/buttonHolder/" + tab);
        for (size_t at = title.find('\n'); at != std::string::npos; at = title.find('\n')) {
            title.replace(at, 1, " / ");
        }
        return title;
    }
    // Returns the item texts of the "comboBox" child in list order; on any failure it records the
    // path and returns an empty vector.
    std::vector<std::string> Items(const std::u16string& path) {
        std::vector<std::string> items;
        // The dynamic_cast yields null both when no control is at the path and when the control
        // there is not a combo box, so both cases are recorded as missing.
        auto* combo = dynamic_cast<QV::LComboBox*>(mEditor.At(path + u"/comboBox").Get());
        if (combo == nullptr || !combo->GetList()) {
            Missing(path + u"/comboBox");
            return items;
        }
        // The item count is read once before the loop; every item is then read by index from the
        // same list.
        const int32_t count = combo->GetList()->GetItemCount();
        for (int32_t i = 0; i < count; ++i) {
            items.push_back(Utf8(combo->GetList()->GetItemText(i)));
        }
        return items;
    }
    // The items as a phrase: "A, B or C"; a numbered run ("CHANNEL 1" ... "CHANNEL 16") as
    // "CHANNEL 1 to CHANNEL 16".
    std::string Choices(const std::u16string& path) {
        // An empty result gives "?", both when the combo box is missing and when it exists but has
        // no items; only the first case adds to the missing list.
        const std::vector<std::string> items = Items(path);
        if (items.empty()) {
            return "?";
        }
        // A run is only shortened when it has four or more items, so three numbered items are
        // still listed one by one. Sixteen items "CHANNEL 1" to "CHANNEL 16" give "**CHANNEL 1**
        // to **CHANNEL 16**".
        if (items.size() > 3 && IsNumberedRun(items)) {
            return "**" + items.front() + "** to **" + items.back() + "**";
        }
        // Builds the phrase with ", " between items and " or " before the last one: A, B, C gives
        // "**A**, **B** or **C**"; two items give "**A** or **B**"; one item stands alone.
        std::string phrase;
        for (size_t i = 0; i < items.size(); ++i) {
            if (i > 0) {
                phrase += i + 1 == items.size() ? " or " : ", ";
            }
            phrase += "**" + items[i] + "**";
        }
        return phrase;
    }
    // The range of the number box of a labelled control: "0 to 127".
    std::string Range(const std::u16string& path) {
        // The "numericUpDown" child must be an LNumericUpDown; a missing control or one of another
        // type is recorded and gives "?".
        auto* box = dynamic_cast<QV::LNumericUpDown*>(mEditor.At(path + u"/numericUpDown").Get());
        if (box == nullptr) {
            Missing(path + u"/numericUpDown");
            return "?";
        }
        // The ends of the range are the values at normalized positions 0.0 and 1.0, so low 0.0 and
        // high 127.0 give "0 to 127". The cast to int drops any fraction toward zero, so -24.0
        // prints as -24.
        const double low = box->ValueFromNormalized(0.0);
        const double high = box->ValueFromNormalized(1.0);
        return std::to_string(static_cast<int>(low)) + " to " + std::to_string(static_cast<int>(high));
    }
    // Chooses an item of a labelled control's combo box, as a click on it would.
    void Choose(const std::u16string& path, int32_t index) {
        // The same lookup and cast as Items, but a combo box without a list is not checked here.
        auto* combo = dynamic_cast<QV::LComboBox*>(mEditor.At(path + u"/comboBox").Get());
        if (combo == nullptr) {
            Missing(path + u"/comboBox");
            return;
        }
        // Sets the selected index as a user's click would; the index is not checked against the
        // number of items.
        combo->SetSelectedIndex(index);
        // The main window is painted after each choice and the picture is thrown away; Shown,
        // Label and Range called after Choose run after that paint.
        mEditor.PaintMainWindow();
    }
    // A missing control reports false here without being recorded as missing. The pad type table
    // relies on this, because the data boxes that do not apply to a type are absent or hidden.
    bool Shown(const std::u16string& path) {
        const QV::RCPtr<QV::LControl> control = mEditor.At(path);
        return control && control->IsVisible();
    }

    // The paths are in the order they were first asked for; a path asked for more than once
    // appears once for each request.
    const std::vector<std::string>& GetMissing() const { return mMissing; }

private:
    // The stem is the first item up to and including its last space. Every item at index i must
    // equal the stem plus i + 1, so the run must start at 1 and go up by one: "NOTE 1", "NOTE 2",
    // "NOTE 3", "NOTE 4" matches. A first item with no space never matches.
    static bool IsNumberedRun(const std::vector<std::string>& items) {
        const size_t space = items.front().rfind(' ');
        if (space == std::string::npos) {
            return false;
        }
        const std::string stem = items.front().substr(0, space + 1);
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i] != stem + std::to_string(i + 1)) {
                return false;
            }
        }
        return true;
    }
    // Each char16_t of the path becomes one char, which keeps the ASCII control paths used in this
    // file as they are.
    void Missing(const std::u16string& path) { mMissing.push_back(std::string(path.begin(), path.end())); }

    EditorPictures& mEditor;
    std::vector<std::string> mMissing;
};

// "Shift+Ctrl+VKEY_S" as a person reads it: "Shift+Ctrl+S".
std::string KeyChord(std::string chord) {
    // Removes every "VKEY_" wherever it appears, not only at the front; a chord without it is
    // returned unchanged, and an empty chord stays empty.
    const std::string prefix = "VKEY_";
    for (size_t at = chord.find(prefix); at != std::string::npos; at = chord.find(prefix)) {
        chord.erase(at, prefix.size());
    }
    return chord;
}

// The table name passed to editor.Text for the program's own strings: file dialog titles, message
// texts and the GHK key chords.
constexpr const char16_t* kApp = u"|PresetEditor";

// Fixed text only: nothing in this chapter is read from the editor, so any change to the editor's
// parts must be made here by hand.
void WriteIntroduction(GuideDocument& guide) {
    guide.Chapter("Introduction");
    guide.Paragraph(
        "The Skylet Preset Editor is the computer program for the presets of your Skylet wireless MIDI "
        "keyboard "
        "controller. A preset decides what every part of the keyboard sends: the keys, the pads, the faders, "
        "the "
        "touch ribbon, the tilt sensor, the pitch wheel, the volume slider and the sustain input. With the "
        "editor "
        "you set all of it on one screen, keep presets as files on your computer, and move them into and out "
        "of "
        "the keyboard's preset memories.");
    guide.Section("What a preset holds");
    guide.Paragraph("One preset holds these settings. Each part has its own page in the editor (chapter 3).");
    // The three column widths add up to 1.0, the whole text width; the last column names each page
    // by the title its tab shows.
    guide.Table(
        {{"Part of the keyboard", "What the preset sets", "Page"},
         {"Preset name", "A name of up to 16 characters", "Always shown, above the pages"},
         {"Program change", "Whether a program change is sent when the preset is loaded, and which",
          "PROGRAM CHANGE / KEYBED"},
         {"Keybed", "Velocity curve, split on or off, split key", "PROGRAM CHANGE / KEYBED"},
         {"Upper and lower zone", "Transpose, MIDI to DIN, MIDI channel of each zone",
          "PROGRAM CHANGE / KEYBED"},
         {"Sustain", "MIDI channel of the sustain input", "PITCH WHEEL / VOLUME / SUSTAIN"},
         {"Pitch wheel", "MIDI channel and direction", "PITCH WHEEL / VOLUME / SUSTAIN"},
         {"Volume slider", "MIDI channel, controller number, lowest and highest value",
          "PITCH WHEEL / VOLUME / SUSTAIN"},
         {"Touch ribbon", "Default bank and release mode; for each of its three banks what it sends",
          "TOUCH RIBBON"},
         {"Tilt sensor", "What tilting the keyboard sends", "TILT"},
         {"Eight faders", "For each fader: MIDI channel, controller number, lowest and highest value",
          "FADERS"},
         {"Eight pads", "For each pad: what it sends, its MIDI channel, and its four colours", "PADS"}},
        {0.24, 0.46, 0.30});
    guide.Paragraph(
        "The keyboard keeps 25 presets in its memory. The editor works on one preset at a time: the preset "
        "shown in "
        "its window. You can save that preset to a file, load it from a file, send it into one of the "
        "keyboard's 25 "
        "memories, or fetch one of them from the keyboard.");
    guide.Section("What you need");
    guide.Bullets(
        {"A computer running Linux with a graphical desktop.",
         "Your Skylet, connected to the computer by USB, to send presets to the keyboard or to fetch "
         "them. Editing and preset files work without the keyboard.",
         "To open this guide from the editor's Help menu, the desktop's PDF viewer."});
}

// The window picture is the one main painted with the PADS tab chosen; the marks are placed on
// that picture, so the rectangles read below must come from the same layout.
void WriteGettingStarted(GuideDocument& guide, EditorPictures& editor, Reader& reader,
                         const Picture& window) {
    guide.Chapter("The editor's window");
    // The rectangles are in window pixels, which are the picture's pixels, the same units Figure
    // expects for its markers.
    const QV::RectT<int32_t> name = editor.RectInWindow(u"presetNamePanel");
    const QV::RectT<int32_t> tab = editor.RectInWindow(u"tabControl/buttonHolder/pads");
    const QV::RectT<int32_t> page = editor.RectInWindow(u"tabControl/pageHolder/pads");
    // Mark 1 sits at a fixed point in the menu bar. Marks 2 to 4 are offset from their controls:
    // 22 pixels left of the name panel, 22 pixels into the PADS tab button, and 24 pixels in from
    // the page's top left corner.
    guide.Figure(window, "The editor's window with the PADS page chosen.", 1.0,
                 {{117, 29, "1"},
                  {name.x - 22, name.y + name.height / 2, "2"},
                  {tab.x + 22, tab.y + tab.height / 2, "3"},
                  {page.x + 24, page.y + 24, "4"}});
    // The four steps are numbered in the same order as the four marks on the figure, so step n
    // explains mark n.
    guide.Steps({"The **File** and **Help** menus.",
                 "The **" + reader.Text(u"presetNamePanel/controlNameLabel") + "** box: the preset's name.",
                 "The six tabs. Click one to show its page.",
                 "The page: the settings of one group of the keyboard's controls."});
    guide.Section("Changing a setting");
    guide.Paragraph(
        "Settings are changed with two kinds of controls. Every change takes effect in the preset at once; "
        "there is "
        "nothing to confirm.");
    guide.Term(
        "Choice boxes. ",
        "Click the box to open its list, then click the choice you want. With the keyboard: Down opens the "
        "list and moves down it, Up moves up, Return takes the highlighted choice and Escape closes the list "
        "without a change.");
    guide.Term(
        "Number boxes. ",
        "Type a number into the box, or click the small arrows at its right to step the value up or down. A "
        "number box only takes whole numbers in its range; the ranges are given with each page in chapter "
        "3.");
    guide.Section("The preset's name");
    guide.Paragraph("Type the name in the **" + reader.Text(u"presetNamePanel/controlNameLabel") +
                    "** box. A name has up to 16 characters. The keyboard shows names in capitals, so small "
                    "letters you type "
                    "become capitals. A right click in the box gives Cut, Copy, Paste and Delete.");
    guide.Section("Menus and keys");
    // The header has four columns, one for each of the four widths passed to Table below.
    std::vector<std::vector<std::string>> rows = {{"Menu", "Command", "Keys", "What it does"}};
    // Maps each menu command id to what it does. A command the editor has but this list lacks gets
    // "?" in the table and is not reported as missing.
    const std::vector<std::pair<std::string, std::string>> what = {
        {"NID_MENU_FILE_NEW_PRESET", "Sets every setting of the preset back to its default, after asking."},
        {"NID_MENU_FILE_SEND_PRESET_TO_DEVICE", "Sends the preset into one of the keyboard's 25 memories."},
        {"NID_MENU_FILE_LOAD_PRESET_FROM_DEVICE", "Fetches a preset from one of the keyboard's memories."},
        {"NID_MENU_FILE_LOAD_PRESET_FROM_FILE", "Opens a preset file."},
        {"NID_MENU_FILE_SAVE_PRESET_TO_FILE", "Saves the preset to a file."},
        {"NID_MENU_FILE_PROGRAM_SERIAL_REQ", "Pairs the keyboard with another USB receiver."},
        {"NID_MENU_FILE_EXIT_REQ", "Closes the editor."},
        {"NID_MENU_HELP_OPEN_USERGUIDE_REQ", "Opens this guide."},
        {"NID_MENU_HELP_ABOUT_REQ", "Shows the editor's version."},
    };
    const std::u16string menuTable = u"PresetEditor.MainControl|mainMenu";
    // Menu 0 is read with MENU_LABEL.00 and the CONTEXT_MENU0. entries, menu 1 with MENU_LABEL.01
    // and CONTEXT_MENU1., so the rows follow the editor's own menu order.
    for (int menu = 0; menu < 2; ++menu) {
        const std::string title = editor.Text(menuTable, menu == 0 ? u"MENU_LABEL.00" : u"MENU_LABEL.01");
        for (const auto& [id, text] :
             editor.Entries(menuTable, menu == 0 ? u"CONTEXT_MENU0." : u"CONTEXT_MENU1.")) {
            // The command is whatever follows the second dot of the entry id, so an id A.B.C gives
            // C. With fewer than two dots the search gives npos, npos + 1 wraps to 0, and the
            // whole id is used.
            const std::string command = id.substr(id.find('.', id.find('.') + 1) + 1);
            // Entries whose command is "-" are separators and get no row.
            if (command == "-") {
                continue;
            }
            std::string purpose = "?";
            // The search does not stop at a match, so if an id appeared twice the last description
            // would win.
            for (const auto& [name, description] : what) {
                if (name == command) {
                    purpose = description;
                }
            }
            // The key chord is looked up under "GHK." plus the command id, widened byte by byte;
            // the command ids used here are ASCII.
            const std::u16string key = u"GHK." + std::u16string(command.begin(), command.end());
            rows.push_back(
                {title, text.substr(0, text.find('|')), KeyChord(editor.Text(kApp, key)), purpose});
        }
    }
    guide.Table(rows, {0.12, 0.30, 0.16, 0.42});
    guide.Paragraph(
        "Only one copy of the editor runs at a time: starting it again brings the open window to the front. "
        "The "
        "window opens where you left it the last time.");
}

// Each part first clicks its tab, so the page is laid out and its controls can be read and
// painted; the end clicks PADS again so later pictures start from the same page.
void WritePages(GuideDocument& guide, EditorPictures& editor, Reader& r) {
    const std::u16string page = u"tabControl/pageHolder/";
    guide.Chapter("The pages");
    guide.Paragraph(
        "This chapter goes through the six pages in the order of their tabs. Each setting is listed with the "
        "name "
        "the editor shows for it and its choices or range.");

    // PADS.
    const std::u16string pads = page + u"pads/";
    // The pad settings are read from pad 1 only; the text takes the other seven pads to have the
    // same controls.
    const std::u16string midi = pads + u"pad1/tabControl/pageHolder/midiSettings/";
    const std::u16string colours = pads + u"pad1/tabControl/pageHolder/colorSettings/";
    editor.Click(u"tabControl/buttonHolder/pads");
    guide.Section(r.TabTitle(u"pads"));
    guide.Figure(editor.PaintMainWindow(), "The " + r.TabTitle(u"pads") + " page, pads 1 to 4.");
    guide.Paragraph(
        "The keyboard has eight pads. The page shows four of them at a time: the arrows at the left and "
        "right of "
        "the page switch between pads 1 to 4 and pads 5 to 8. Each pad has two tabs: **MIDI**, what the pad "
        "sends, "
        "and **COLORS**, how it lights.");
    guide.Table(
        {{"Setting", "Choices or range", "What it does"},
         {r.Label(midi + u"type"), r.Choices(midi + u"type"),
          "What the pad sends when you strike it. The settings under it change with the type (below)."},
         {r.Label(midi + u"midiChannel"), r.Choices(midi + u"midiChannel"),
          "The MIDI channel the pad sends on."},
         {r.Label(midi + u"padCurve"), r.Choices(midi + u"padCurve"),
          "For notes: how the force of your strike becomes the note's velocity."}},
        {0.22, 0.36, 0.42});
    // The labels of the data boxes follow the type; read them by choosing each type.
    const std::vector<std::string> types = r.Items(midi + u"type");
    std::vector<std::vector<std::string>> typeRows = {{"Type", "First box", "Second box", "Third setting"}};
    // The meanings are matched to the types by index, so their order must follow the editor's type
    // list; the loop that prints them stops at whichever list is shorter.
    const std::vector<std::string> meaning = {
        "Plays a note: the note number (60 is middle C), its velocity and the velocity curve.",
        "Sends a controller: the first strike sends the ON value, the next the OFF value.",
        "Sends a controller: the PRESS value while held, the RELEASE value when let go.",
        "Sends a program change, with the bank's LSB and MSB.",
        "Sends a panic message, to silence notes that hang."};
    // For each type the type box is set, then each data box is read: a shown box gives its label
    // and range, such as "NOTE (0 to 127)", a hidden or absent one gives "-".
    for (size_t t = 0; t < types.size(); ++t) {
        r.Choose(midi + u"type", static_cast<int32_t>(t));
        const auto cell = [&](const std::u16string& name) {
            return r.Shown(midi + name) ? r.Label(midi + name) + " (" + r.Range(midi + name) + ")"
                                        : std::string("-");
        };
        // The third column shows the velocity curve's label when that box is shown for the type;
        // otherwise it shows the third data box, or "-".
        std::string third = r.Shown(midi + u"padCurve") ? r.Label(midi + u"padCurve") : cell(u"data3Value");
        typeRows.push_back({"**" + types[t] + "**", cell(u"data1Value"), cell(u"data2Value"), third});
    }
    guide.Paragraph("The boxes under **MIDI CHANNEL** take their names from the pad's type:");
    guide.Table(typeRows, {0.28, 0.24, 0.24, 0.24});
    for (size_t t = 0; t < types.size() && t < meaning.size(); ++t) {
        guide.Term(types[t] + ": ", meaning[t]);
    }
    // Show the four kinds of settings side by side: pads 1 to 4 set to the first four types.
    for (int32_t pad = 0; pad < 4; ++pad) {
        // The pad digit is made as u'1' + pad, which gives pad1 to pad4 for pad 0 to 3; it only
        // works for single-digit pad numbers.
        const std::u16string path =
            pads + u"pad" + std::u16string(1, u'1' + pad) + u"/tabControl/pageHolder/midiSettings/type";
        // Pad n + 1 gets type index n, so the picture shows the first four types; the caption's
        // type names assume that order of the list.
        r.Choose(path, pad);
    }
    const QV::RectT<int32_t> padsArea = editor.RectInWindow(page + u"pads");
    // The crop keeps the full width of the pads page but only its top 365 pixels, measured from
    // the page's top edge.
    const Picture types4 = editor.PaintMainWindow().Crop(padsArea.x, padsArea.y, padsArea.width, 365);
    guide.Figure(types4, "Pads 1 to 4 set to the types NOTE, CC TOGGLE, CC MOMENTARY and PROGRAM CHANGE.",
                 1.0);
    // Every one of the four pads goes back to type index 0, so the pictures painted later show the
    // pads in their first type again.
    for (int32_t pad = 0; pad < 4; ++pad) {
        const std::u16string path =
            pads + u"pad" + std::u16string(1, u'1' + pad) + u"/tabControl/pageHolder/midiSettings/type";
        r.Choose(path, 0);
    }
    // The COLORS tab of pad 1 is opened only to paint it; the picture is cropped to pad 1's
    // rectangle, and the MIDI tab is clicked again before the figure is added, since the picture
    // is already taken.
    editor.Click(pads + u"pad1/tabControl/buttonHolder/colorSettings");
    const QV::RectT<int32_t> pad1 = editor.RectInWindow(pads + u"pad1");
    const Picture colourTab = editor.PaintMainWindow().Crop(pad1.x, pad1.y, pad1.width, pad1.height);
    editor.Click(pads + u"pad1/tabControl/buttonHolder/midiSettings");
    guide.Figure(colourTab, "A pad's COLORS tab.", 0.42);
    guide.Paragraph("On the **COLORS** tab each pad has four colours, each chosen from the same list: " +
                    r.Choices(colours + u"padColor1") + ". The four settings are named " +
                    r.Label(colours + u"padColor1") + " to " + r.Label(colours + u"padColor4") + ".");

    // FADERS.
    editor.Click(u"tabControl/buttonHolder/faders");
    const std::u16string fader = page + u"faders/fader1/";
    // From FADERS on, each page's section starts on a new page of the guide; PADS follows the
    // chapter start and does not force one.
    guide.Section(r.TabTitle(u"faders"), true);
    guide.Figure(editor.PaintMainWindow(), "The " + r.TabTitle(u"faders") + " page, faders 1 to 4.");
    guide.Paragraph(
        "The keyboard has eight faders, each sending a MIDI controller (CC). The page shows four at a time; "
        "the "
        "arrows at its sides switch between faders 1 to 4 and faders 5 to 8. Each fader has:");
    guide.Table(
        {{"Setting", "Choices or range", "What it does"},
         {r.Label(fader + u"midiChannel"), r.Choices(fader + u"midiChannel"),
          "The MIDI channel it sends on."},
         {r.Label(fader + u"data1Value"), r.Range(fader + u"data1Value"), "The controller number it sends."},
         {r.Label(fader + u"data2Value"), r.Range(fader + u"data2Value"),
          "The value sent at the bottom of the fader's travel."},
         {r.Label(fader + u"data3Value"), r.Range(fader + u"data3Value"),
          "The value sent at the top of the fader's travel."}},
        {0.22, 0.36, 0.42});

    // TOUCH RIBBON.
    editor.Click(u"tabControl/buttonHolder/ribbonControllers");
    const std::u16string ribbon = page + u"ribbonControllers/";
    const std::u16string bank = ribbon + u"ribbonController1/";
    guide.Section(r.TabTitle(u"ribbonControllers"), true);
    guide.Figure(editor.PaintMainWindow(), "The " + r.TabTitle(u"ribbonControllers") + " page.");
    guide.Paragraph(
        "The touch ribbon has three banks, each with its own settings; you switch banks on the keyboard. "
        "Under " +
        r.Text(ribbon + u"settingsPanel/headerLabel") + " are the settings of the ribbon itself:");
    // The settings of the ribbon itself are read from its settingsPanel, not from a bank.
    guide.Table(
        {{"Setting", "Choices", "What it does"},
         {r.Label(ribbon + u"settingsPanel/defaultController"),
          r.Choices(ribbon + u"settingsPanel/defaultController"),
          "The bank the ribbon uses when the preset is loaded."},
         {r.Label(ribbon + u"settingsPanel/returnMode"), r.Choices(ribbon + u"settingsPanel/returnMode"),
          "RETURN: when you lift your finger the value goes back to where it started. LATCH: the value "
          "stays where you left it."}},
        {0.22, 0.36, 0.42});
    // The bank names come from the header labels of the first and third banks; the rows below are
    // read from bank 1 only.
    guide.Paragraph("Each bank (" + r.Text(ribbon + u"ribbonController1/headerLabel") + " to " +
                    r.Text(ribbon + u"ribbonController3/headerLabel") + ") has:");
    guide.Table(
        {{"Setting", "Choices or range", "What it does"},
         {r.Label(bank + u"type"), r.Choices(bank + u"type"),
          "CC sends a MIDI controller; PITCH BEND bends the pitch like the pitch wheel."},
         {r.Label(bank + u"midiChannel"), r.Choices(bank + u"midiChannel"), "The MIDI channel it sends on."},
         {r.Label(bank + u"data1Value"), r.Range(bank + u"data1Value"), "The controller number (for CC)."},
         {r.Label(bank + u"data2Value"), r.Range(bank + u"data2Value"),
          "The value at the start of the ribbon."},
         {r.Label(bank + u"data3Value"), r.Range(bank + u"data3Value"), "The value at its end."}},
        {0.22, 0.36, 0.42});

    // TILT.
    editor.Click(u"tabControl/buttonHolder/accellerometer");
    // The control names are used exactly as the editor spells them, so "accellerometer" must match
    // the tab and page names.
    const std::u16string tilt = page + u"accellerometer/absoluteController/";
    guide.Section(r.TabTitle(u"accellerometer"), true);
    guide.Figure(editor.PaintMainWindow(), "The " + r.TabTitle(u"accellerometer") + " page.");
    guide.Paragraph(
        "The keyboard senses how you tilt it. Tilting works like a bank of the touch ribbon, with the same "
        "settings: " +
        r.Label(tilt + u"type") + " (" + r.Choices(tilt + u"type") + "), " + r.Label(tilt + u"midiChannel") +
        ", " + r.Label(tilt + u"data1Value") + " (" + r.Range(tilt + u"data1Value") + "), " +
        r.Label(tilt + u"data2Value") + " and " + r.Label(tilt + u"data3Value") + " (" +
        r.Range(tilt + u"data3Value") + "): the values sent at the two ends of the tilt.");

    // PITCH WHEEL / VOLUME / SUSTAIN.
    editor.Click(u"tabControl/buttonHolder/sustainPitchVolume");
    const std::u16string wheels = page + u"sustainPitchVolume/";
    const std::u16string volume = wheels + u"volumePanel/";
    guide.Section(r.TabTitle(u"sustainPitchVolume"), true);
    guide.Figure(editor.PaintMainWindow(), "The " + r.TabTitle(u"sustainPitchVolume") + " page.");
    // Row names join a panel's header with a control's label, such as a header followed by ": "
    // and "MIDI CHANNEL", because several panels on this page use the same labels.
    guide.Table(
        {{"Setting", "Choices or range", "What it does"},
         {r.Text(wheels + u"pitchWheel/headerLabel") + ": " + r.Label(wheels + u"pitchWheel/midiChannel"),
          r.Choices(wheels + u"pitchWheel/midiChannel"), "The channel the pitch wheel bends."},
         {r.Text(wheels + u"pitchWheel/headerLabel") + ": " +
              r.Label(wheels + u"pitchWheel/directionComboBox"),
          r.Choices(wheels + u"pitchWheel/directionComboBox"),
          "REVERSE turns the wheel round: pushing it away bends down."},
         {r.Text(volume + u"headerLabel") + ": " + r.Label(volume + u"midiChannel"),
          r.Choices(volume + u"midiChannel"), "The channel the volume slider sends on."},
         {r.Label(volume + u"data1Value"), r.Range(volume + u"data1Value"),
          "The controller number the slider sends."},
         {r.Label(volume + u"data2Value") + ", " + r.Label(volume + u"data3Value"),
          r.Range(volume + u"data2Value"), "The values at the bottom and the top of the slider."},
         {r.Text(wheels + u"sustainPanel/headerLabel") + ": " + r.Label(wheels + u"sustainPanel/midiChannel"),
          r.Choices(wheels + u"sustainPanel/midiChannel"),
          "The channel a sustain pedal plugged into the keyboard sends on."}},
        {0.30, 0.30, 0.40});

    // PROGRAM CHANGE / KEYBED.
    editor.Click(u"tabControl/buttonHolder/keybed");
    const std::u16string keybed = page + u"keybed/";
    const std::u16string program = keybed + u"programChange/";
    const std::u16string split = keybed + u"keybedPanel/settings/";
    // The zone rows are read from the upper zone only and stand for both zones.
    const std::u16string zone = keybed + u"keybedPanel/upperZone/";
    guide.Section(r.TabTitle(u"keybed"), true);
    guide.Figure(editor.PaintMainWindow(), "The " + r.TabTitle(u"keybed") + " page.");
    guide.Paragraph(
        "Under **" + r.Text(program + u"headerLabel") +
        "** you decide whether loading the preset on the keyboard also selects a sound on your instrument or "
        "software:");
    guide.Table({{"Setting", "Choices or range", "What it does"},
                 {r.Label(program + u"sendOnLoad"), r.Choices(program + u"sendOnLoad"),
                  "YES sends the program change below when the preset is loaded."},
                 {r.Label(program + u"programChange"), r.Range(program + u"programChange"),
                  "The program (sound) number."},
                 {r.Label(program + u"programLSB") + ", " + r.Label(program + u"programMSB"),
                  r.Range(program + u"programLSB"), "The bank select values sent with it."}},
                {0.22, 0.36, 0.42});
    guide.Paragraph(
        "The keybed can play as one keyboard or be split in two zones, each with its own channel and "
        "transpose. "
        "Under **" +
        r.Text(split + u"headerLabel") + "**:");
    guide.Table({{"Setting", "Choices or range", "What it does"},
                 {r.Label(split + u"keybedCurve"), r.Choices(split + u"keybedCurve"),
                  "How the force of your playing becomes velocity."},
                 {r.Label(split + u"splitMode"), r.Choices(split + u"splitMode"),
                  "SPLIT ON divides the keys into the lower and the upper zone."},
                 {r.Label(split + u"splitPoint"), r.Range(split + u"splitPoint"),
                  "The key where the zones meet, counted from the lowest key."}},
                {0.22, 0.36, 0.42});
    guide.Paragraph("Each zone, **" + r.Text(keybed + u"keybedPanel/upperZone/headerLabel") + "** and **" +
                    r.Text(keybed + u"keybedPanel/lowerZone/headerLabel") + "**, has:");
    guide.Table(
        {{"Setting", "Choices or range", "What it does"},
         {r.Label(zone + u"transpose"), r.Range(zone + u"transpose"),
          "Moves the zone's notes up or down by semitones (12 is an octave)."},
         {r.Label(zone + u"midiToDin"), r.Choices(zone + u"midiToDin"),
          "Whether the zone also plays through the 5-pin MIDI (DIN) output."},
         {r.Label(zone + u"midiChannel"), r.Choices(zone + u"midiChannel"), "The zone's MIDI channel."}},
        {0.22, 0.36, 0.42});
    // Goes back to the PADS page, the page main painted first, so the editor is left as it
    // started.
    editor.Click(u"tabControl/buttonHolder/pads");
}

// Only the two dialog titles are read from the string tables; the menu names and key chords in the
// steps are fixed text.
void WriteFiles(GuideDocument& guide, EditorPictures& editor) {
    guide.Chapter("Preset files");
    guide.Paragraph(
        "A preset file keeps one whole preset on your computer. Preset files end in **.kyp**. They can be "
        "copied, "
        "sent to others and loaded again at any time.");
    guide.Section("Saving a preset");
    guide.Steps(
        {"Choose **File > Save Preset** (Ctrl+S).",
         "In the window \"" + editor.Text(kApp, u"SAVE_PRESET_DIALOG_TITLE") +
             "\", choose a folder and type a name. If you leave out the .kyp ending, the editor adds it.",
         "Click Save. If a file of that name is there already, you are asked before it is replaced."});
    guide.Section("Loading a preset");
    guide.Steps(
        {"Choose **File > Load Preset** (Ctrl+O).",
         "In the window \"" + editor.Text(kApp, u"LOAD_PRESET_DIALOG_TITLE") +
             "\", choose the file. The list shows preset files; choose \"All Files\" to see every file.",
         "The preset's settings show at once on the pages."});
    guide.Paragraph(
        "The editor checks the whole file before it uses any of it. A file that is damaged, or that was made "
        "by "
        "another version of the editor or for another device, is refused with a message, and the preset in "
        "the "
        "editor stays as it was.");
    guide.Paragraph(
        "Both windows open in the folder of the preset file you last loaded or saved; the first time, in "
        "your "
        "Documents folder.");
    guide.Section("Starting a new preset");
    guide.Paragraph(
        "**File > New Preset** (Ctrl+N) sets every setting back to its default. The editor asks first, since "
        "the "
        "settings you have not saved are lost.");
}

// The dialogs are painted on their own with PaintDialog, and their titles come from each dialog's
// LABEL string.
void WriteKeyboard(GuideDocument& guide, EditorPictures& editor) {
    guide.Chapter("Presets and the keyboard");
    guide.Paragraph(
        "The keyboard keeps 25 presets in its memory. Connect the keyboard to the computer by USB and switch "
        "it on "
        "before you send or fetch a preset.");
    guide.Section("Sending a preset to the keyboard");
    const Picture send = editor.PaintDialog(u"dialogSendPreset");
    guide.Figure(send, "The window \"" + editor.Text(u"PresetEditor|dialogSendPreset", u"LABEL") + "\".",
                 0.4);
    // The first and last memories are the items ITEM.00 and ITEM.24 of the slot combo box's string
    // table, the 25 memories the text names.
    guide.Steps(
        {"Choose **File > Send Preset** (Shift+Ctrl+S).",
         "Under **" +
             Trimmed(editor.Text(u"PresetEditor.Control.PresetSlotCombobox|controlNameLabel", u"LABEL")) +
             "** choose the memory to write: **" +
             editor.Text(u"PresetEditor.Control.PresetSlotCombobox|comboBox", u"ITEM.00") + "** to **" +
             editor.Text(u"PresetEditor.Control.PresetSlotCombobox|comboBox", u"ITEM.24") + "**.",
         "Click **SEND**. The preset replaces what that memory held, and a message says how it went.",
         "Send to other memories if you like, then click **CANCEL** to close the window."});
    guide.Section("Fetching a preset from the keyboard");
    const Picture get = editor.PaintDialog(u"dialogRetrievePresetFromHardware");
    guide.Figure(
        get,
        "The window \"" + editor.Text(u"PresetEditor|dialogRetrievePresetFromHardware", u"LABEL") + "\".",
        0.4);
    guide.Steps(
        {"Choose **File > Retrieve Preset** (Shift+Ctrl+R).",
         "Choose the memory to fetch under **" +
             Trimmed(editor.Text(u"PresetEditor.Control.PresetSlotCombobox|controlNameLabel", u"LABEL")) +
             "**.",
         "Click **GET**. The fetched preset replaces the one in the editor and shows on the pages.",
         "Click **CANCEL** to close the window."});
    guide.Note(
        "Fetching a preset replaces the editor's preset. Save it to a file first if you want to keep it.");
}

// The figure and its title come from the pairing dialog; the button names and the six digits are
// fixed text.
void WritePairing(GuideDocument& guide, EditorPictures& editor) {
    guide.Chapter("Pairing a USB receiver");
    guide.Paragraph(
        "The keyboard talks to the computer wirelessly through its USB receiver, with which it is paired. "
        "Pair it "
        "again only when you use another receiver, for example a replacement.");
    const Picture pairing = editor.PaintDialog(u"dialogProgramSerialNumber");
    guide.Figure(pairing,
                 "The window \"" + editor.Text(u"PresetEditor|dialogProgramSerialNumber", u"LABEL") + "\".",
                 0.62);
    guide.Steps(
        {"Connect the keyboard to the computer by USB and switch it on.",
         "Choose **File > Update USB Receiver Pairing**.",
         "Find the serial number printed on the new receiver and type its last 6 digits under **SERIAL "
         "NUMBER**. The box takes digits only, and the PROGRAM button does nothing until all six are typed.",
         "Click **PROGRAM** and confirm with OK.",
         "When the editor reports success, switch the keyboard off and on again. It now works with the new "
         "receiver."});
}

// The message titles and texts are read from the string tables where the editor has them there;
// rows whose first cell is a literal give the text as fixed strings.
void WriteMessages(GuideDocument& guide, EditorPictures& editor) {
    guide.Chapter("Messages");
    guide.Paragraph(
        "The editor tells you in a message window when something needs your attention. The window's title is "
        "shown in bold, then its text and what to do.");
    // The lambda reads the program's own string table under kApp; it holds the editor by reference
    // and is used only inside this function.
    const auto text = [&](const char16_t* id) { return editor.Text(kApp, id); };
    const std::string load = text(u"SETTINGS_FILE_LOAD_CAPTION");
    std::vector<std::vector<std::string>> rows = {
        {"Message", "What it means and what to do"},
        {"**New Preset**\nAre you sure you want create a new preset? You will lose all unsaved work.",
         "OK sets every setting back to its default; Cancel keeps the preset. Save the preset first if you "
         "want "
         "to keep it."},
        {"**" + load + "**\n" + text(u"SETTINGS_FILE_LOAD_NEWER_MESSAGE"),
         "The file was made by a newer version of the editor. Update the editor, then load the file again."},
        {"**" + load + "**\n" + text(u"SETTINGS_FILE_LOAD_CORRUPT_MESSAGE"),
         "The file could not be read, is not a preset file (or not a file at all, such as a folder), is "
         "damaged, or was made by an older version of the editor or for another device. Nothing was changed. "
         "Choose another file."},
        {"**" + text(u"SETTINGS_FILE_SAVE_CAPTION") + "**\n" + text(u"SETTINGS_FILE_SAVE_FAILED_MESSAGE"),
         "The folder cannot be written to or is full, the name is that of a folder, or the file is "
         "read-only. "
         "Nothing was saved and any file of that name is as it was. Save to another folder or under another "
         "name."},
        {"**Confirm Save As**\nMy Preset.kyp already exists.\nDo you want to replace it?",
         "You typed a name without the .kyp ending, and a preset file of that name with the ending is "
         "already "
         "there. Yes replaces it; No saves nothing and keeps the file as it was."},
        {"**" + text(u"LABEL_SEND_PRESET_SUCEESS_MSGBOX_CAPTION") + "**\n" +
             text(u"LABEL_SEND_PRESET_SUCEESS_MSGBOX_TEXT"),
         "The preset is in the chosen memory of the keyboard."},
        {"**" + text(u"LABEL_SEND_PRESET_FAILED_MSGBOX_CAPTION") + "**\n" +
             text(u"LABEL_SEND_PRESET_FAILED_MIDI_ERROR_MSGBOX_TEXT"),
         "The keyboard could not be reached. Check that the keyboard is connected by USB and switched on, "
         "then "
         "send again."},
        {"**" + text(u"LABEL_GET_PRESET_SUCEESS_MSGBOX_CAPTION") + "**\n" +
             text(u"LABEL_GET_PRESET_SUCEESS_MSGBOX_TEXT"),
         "The fetched preset is now shown in the editor."},
        {"**" + text(u"LABEL_GET_PRESET_FAILED_MSGBOX_CAPTION") + "**\n" +
             text(u"LABEL_GET_PRESET_FAILED_MIDI_ERROR_MSGBOX_TEXT"),
         "No preset, or no readable one, came from the keyboard. Check that the keyboard is connected by USB "
         "and switched on, then try again. The editor's preset is unchanged."},
        {"**" + text(u"LABEL_SEND_PRESET_FAILED_MSGBOX_CAPTION") + "** or **" +
             text(u"LABEL_GET_PRESET_FAILED_MSGBOX_CAPTION") + "**\n" +
             text(u"LABEL_SEND_PRESET_FAILED_FW_COMPATIBILITY_ERROR_MSGBOX_TEXT"),
         "The keyboard's firmware does not work with this editor. Update the keyboard or the editor as the "
         "message says."},
        {"**Program USB Receiver**\nAre you sure you want to pair Skylet to a new USB receiver?",
         "OK pairs the keyboard with the receiver whose digits you typed; Cancel sends nothing."},
        {"**Program Serial Success**\nYour Skylet is now paired with your new USB receiver. Power your "
         "Skylet off "
         "and then on again to start using it.",
         "Switch the keyboard off and on again."},
        {"**Program Serial Error**\nWe encountered a problem in the pairing process. Make sure your Skylet "
         "is "
         "connected to your computer and try again.",
         "The keyboard could not be reached. Check that it is connected by USB and switched on, then try "
         "again."},
        {"**" + text(u"LABEL_OPEN_USERGUIDE_FILE_FAILED_MSGBOX_CAPTION") + "**\n" +
             text(u"LABEL_OPEN_USERGUIDE_FILE_FAILED_MSGBOX_TEXT"),
         "The guide is missing from the editor's folder, or the desktop has no program to open PDF files. "
         "Install "
         "a PDF viewer, or open the file \"Skylet Editor - User Guide - v1.0.pdf\" in the editor's folder "
         "yourself."},
        {"**" + editor.Text(u"PresetEditor|mainControl", u"HARDWARE_CONFIG_ERROR_TITLE") + "**\n" +
             editor.Text(u"PresetEditor|mainControl", u"HARDWARE_CONFIG_ERROR_MESSAGE"),
         "The editor could not ask the computer for its MIDI devices. Unplug the keyboard's USB connection, "
         "plug "
         "it in again, then start the editor again."},
    };
    // Two columns: the message as the window shows it, with its title on the first line, and what
    // the user should do.
    guide.Table(rows, {0.55, 0.45});
}

}  // namespace

// Exits with 2 on wrong arguments, 1 when the editor cannot start, when a control is missing or
// when the PDF cannot be written, and 0 only after a written guide.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.pdf\n", argv[0]);
        return 2;
    }
    EditorPictures editor;
    if (!editor.Ok()) {
        std::fprintf(stderr, "The user guide cannot be made: %s\n", editor.Error().c_str());
        return 1;
    }
    Reader reader(editor);
    GuideDocument guide("Skylet Preset Editor", "User Guide", "Version 1.0");
    // PADS is chosen before the first paint, so the cover and the first figure show the page the
    // first figure's caption names.
    editor.Click(u"tabControl/buttonHolder/pads");
    const Picture window = editor.PaintMainWindow();
    guide.Cover(window);
    WriteIntroduction(guide);
    WriteGettingStarted(guide, editor, reader, window);
    WritePages(guide, editor, reader);
    WriteFiles(guide, editor);
    WriteKeyboard(guide, editor);
    WritePairing(guide, editor);
    WriteMessages(guide, editor);
    // The missing controls are checked before Write, so no PDF is written when any control path
    // did not resolve; every recorded path is printed, repeats included.
    if (!reader.GetMissing().empty()) {
        for (const std::string& path : reader.GetMissing()) {
            std::fprintf(stderr, "The user guide names a control the editor does not have: %s\n",
                         path.c_str());
        }
        return 1;
    }
    std::string error;
    // The path is taken as given; the error text comes from GuideDocument::Write and is printed
    // next to it.
    if (!guide.Write(argv[1], error)) {
        std::fprintf(stderr, "The user guide could not be written to %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
