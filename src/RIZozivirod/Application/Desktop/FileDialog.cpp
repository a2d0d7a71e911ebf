/*
 * Runs the platform's open and save choosers through one record kept for the object's life.
 * BeginDialog points the record at the locked buffers of mFilePath and mFileTitle and at member
 * copies of the filter, extension and title. EndDialog unlocks those buffers and clears every
 * pointer. Each Show call therefore brackets the chooser call with the two, and it reads the
 * results of a multiple choice before EndDialog. The folder of each accepted choice becomes
 * mFolder, where the next dialog starts.
 */
#include "RIZozivirod/Application/Desktop/FileDialog.h"

#include "Platform/Desktop/DesktopShell.h"
#include "RIZozivirod/Utilities/Services/ApplicationServices.h"
#include "RIZozivirod/Utilities/Storage/File.h"

namespace QV {

namespace {

WString DialogFolderOf(const WString& path) {
    // Example: "/a/b.txt" gives "/a", "/b.txt" gives File::kSeparator, and a path without a slash
    // gives an empty folder.
    const int32_t slash = path.ReverseFind('/');
    if (slash < 0) {
        return WString();
    }
    return slash == 0 ? WString(File::kSeparator) : path.Left(slash);
}

WString DialogNameOf(const WString& path) {
    // Without a slash, ReverseFind's -1 plus 1 is 0, so the whole path is the name.
    return path.Mid(path.ReverseFind('/') + 1);
}

// Every "|" becomes a zero, and one more zero ends the list.
std::u16string FilterList(const WString& filter) {
    std::u16string list(filter.GetString(), static_cast<size_t>(filter.GetLength()));
    for (char16_t& unit : list) {
        if (unit == u'|') {
            unit = 0;
        }
    }
    // Example: "A|*.a" becomes "A", zero, "*.a", zero, zero.
    list.push_back(0);
    list.push_back(0);
    return list;
}

}  // namespace

LFileDialog::LFileDialog(const WString& initialFolder, intptr_t owner) : mFolder(initialFolder) {
    mRecord.owner = owner;
    mRecord.flags = Platform::OFN_EXPLORER | Platform::OFN_ENABLESIZING;
    mRecord.maxFile = kBufferLength;
    mRecord.maxFileTitle = kBufferLength;
}

void LFileDialog::BeginDialog(const WString& filter, const WString& defaultExtension, const WString& title) {
    // The chooser writes its results into these kBufferLength-unit buffers.
    mRecord.file = mFilePath.Lock(kBufferLength);
    mRecord.fileTitle = mFileTitle.Lock(kBufferLength);
    mFilter = FilterList(filter);
    mDefaultExtension = defaultExtension;
    mTitle = title;
    mRecord.filter = mFilter.c_str();
    // An empty extension, title or folder is passed as null.
    mRecord.defaultExtension = mDefaultExtension.IsEmpty() ? nullptr : mDefaultExtension.GetString();
    mRecord.title = mTitle.IsEmpty() ? nullptr : mTitle.GetString();
    mRecord.initialFolder = mFolder.IsEmpty() ? nullptr : mFolder.GetString();
}

void LFileDialog::EndDialog() {
    mFilePath.Unlock();
    mFileTitle.Unlock();
    mRecord.file = nullptr;
    mRecord.fileTitle = nullptr;
    mRecord.filter = nullptr;
    mRecord.defaultExtension = nullptr;
    mRecord.title = nullptr;
    mRecord.initialFolder = nullptr;
}

int32_t LFileDialog::ShowOpenDialog(const WString& filter, const WString& defaultExtension,
                                    const WString& title, bool multiple) {
    mFilePaths.RemoveAll();
    BeginDialog(filter, defaultExtension, title);
    // An open starts with an empty name; a save keeps the "Untitled" it put in.
    mRecord.file[0] = 0;
    mRecord.fileTitle[0] = 0;
    mRecord.flags |= Platform::OFN_READONLY | Platform::OFN_HIDEREADONLY | Platform::OFN_FILEMUSTEXIST;
    // Multiple selection only when asked for: a later single open must not get a list back.
    if (multiple) {
        mRecord.flags |= Platform::OFN_ALLOWMULTISELECT;
    } else {
        mRecord.flags &= ~Platform::OFN_ALLOWMULTISELECT;
    }
    const bool chosen = Platform::GetOpenFileName(mRecord);
    if (chosen && multiple) {
        // Read before EndDialog, which clears mRecord.file.
        TakeMultipleSelection(mRecord.file);
    }
    EndDialog();
    if (!chosen) {
        return E_FAIL;
    }
    if (!multiple) {
        // A multiple choice has already set the folder in TakeMultipleSelection.
        mFolder = DialogFolderOf(mFilePath);
    }
    return S_OK;
}

void LFileDialog::TakeMultipleSelection(const WChar* buffer) {
    const WChar* end = buffer + kBufferLength;
    // Layout of a multiple choice: the folder, a zero, each name followed by a zero, then one more
    // zero. Example: "/home/u", "a.txt", "b.txt" gives "/home/u/a.txt" and "/home/u/b.txt", and
    // mFolder becomes "/home/u".
    const WString first(buffer);
    const WChar* name = buffer + first.GetLength() + 1;
    // One file chosen: its path stands alone before the terminator.
    if (name >= end || *name == 0) {
        mFolder = DialogFolderOf(first);
        mFilePaths.Add(first);
        return;
    }
    mFolder = first;
    // A root folder already ends in the separator, so none is added between it and the name.
    const bool rootFolder = first == WString(File::kSeparator);
    while (name < end && *name != 0) {
        WString file;
        file.Assign(name, static_cast<int32_t>(end - name));
        mFilePaths.Add(rootFolder ? first + file : first + WString(File::kSeparator) + file);
        name += file.GetLength() + 1;
    }
}

int32_t LFileDialog::ShowSaveDialog(const WString& filter, const WString& defaultExtension,
                                    const WString& title, int32_t maximumNameLength) {
    // Rejected before any dialog is shown.
    if (maximumNameLength == 0) {
        return E_INVALIDARG;
    }
    // Set before BeginDialog locks the buffers, so the chooser opens with this name.
    mFilePath = u"Untitled";
    mFileTitle = u"Untitled";
    BeginDialog(filter, defaultExtension, title);
    // Assigns rather than adds: the constructor's flags and any earlier open bits are replaced,
    // for this dialog and the ones after it.
    mRecord.flags = Platform::OFN_OVERWRITEPROMPT;
    const bool chosen = Platform::GetSaveFileName(mRecord);
    EndDialog();
    if (!chosen) {
        return E_FAIL;
    }
    // Only the part after the last '/' counts. Example: a limit of 8 with "/d/report12.skp" gives
    // a 12-unit name, so the error box is shown.
    if (maximumNameLength > 0 && DialogNameOf(mFilePath).GetLength() > maximumNameLength) {
        const WString text = WString::Format(
            u"The file length is larger than the maximum limit of %d characters ", maximumNameLength);
        GetApplicationServices().ShowMessageBox(text, u"File Save Error", Platform::MB_ICONERROR);
        return E_FAIL;
    }
    // The chooser asked about the name as typed; a file of the name with the extension added
    // is replaced only once the user says so here. Any answer but Yes (a box that could not be
    // shown included) saves nothing.
    if (mRecord.extensionAdded && File::FileExists(mFilePath)) {
        const WString text = WString::Format(u"%s already exists.\nDo you want to replace it?",
                                             DialogNameOf(mFilePath).GetString());
        if (GetApplicationServices().ShowMessageBox(
                text, u"Confirm Save As", Platform::MB_YESNO | Platform::MB_ICONWARNING) != Platform::IDYES) {
            return E_FAIL;
        }
    }
    // Reached only after every check has passed; a refused name leaves the previous folder in
    // place.
    mFolder = DialogFolderOf(mFilePath);
    return S_OK;
}

int32_t LFileDialog::ShellOpen(const WString& path) {
    // The shell takes the path as UTF-8.
    return Platform::GetDesktopShell().OpenDocument(path.ToUTF8().GetString()) ? S_OK : E_FAIL;
}

}  // namespace QV
