/*
 * File wraps one descriptor held in a counted LHolder<int>, so Files sharing the holder share the
 * descriptor, and Close closes it only when this reference is the last, deleting the file if
 * opened with kDeleteOnClose. Open builds the path and opens through Platform, storing the holder
 * only on success. Read, Write, Seek and GetLength act on that descriptor and report failure by
 * throwing or by -1. The static helpers test, create, list and write paths, handing the system
 * calls a UTF-8 form of the wide path.
 */
#include "RIZozivirod/Utilities/Storage/File.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/AtomicFileWrite.h"
#include "Platform/FileAccess.h"
#include "RIZozivirod/Utilities/Storage/Exception.h"
#include "RIZozivirod/Utilities/Storage/TextFunctions.h"

namespace QV {

namespace {

// The byte path the system calls take.
NString ToSystemPath(const WString& path) {
    return path.ToUTF8();
}

Platform::PathKind KindOf(const WString& path) {
    return Platform::GetPathKind(ToSystemPath(path).GetString());
}

bool IsSeparator(WChar c) {
    return c == u'/' || c == u'\\';
}

// "*" matches any run of units, "?" one unit; ASCII letters match either case.
bool MatchesPattern(const char16_t* name, const char16_t* pattern) {
    const char16_t* star = nullptr;
    const char16_t* resume = nullptr;
    while (*name != 0) {
        if (*pattern == u'*') {
            star = pattern++;
            resume = name;
        } else if (*pattern != 0 && (*pattern == u'?' || Text::ToLower(*pattern) == Text::ToLower(*name))) {
            ++pattern;
            ++name;
        } else if (star != nullptr) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest; an empty pattern matches only an empty name.
    while (*pattern == u'*') {
        ++pattern;
    }
    return *pattern == 0;
}

}  // namespace

// Open's result is not kept. After a failed open there is no descriptor, so Read and Write throw
// and Seek returns -1.
File::File(const WString& pathOrFolder, const WString& name, uint32_t flags) {
    Open(pathOrFolder, name, flags);
}

File::~File() {
    File::Close();
}

// Valid only while a descriptor is held; each caller tests mDescriptor first.
int File::Descriptor() const {
    return mDescriptor->GetValue();
}

// An open File returns S_FALSE and keeps its path, flags and descriptor.
int32_t File::Open(const WString& pathOrFolder, const WString& name, uint32_t flags) {
    if (mDescriptor) {
        return S_FALSE;
    }
    // mName is set only when a separate name is given, and the path is then folder, kSeparator,
    // name. A full path alone leaves mName as it was.
    if (!name.IsEmpty()) {
        mName = name;
        mPath = pathOrFolder + WString(kSeparator) + name;
    } else if (pathOrFolder.IsEmpty()) {
        QV_THROW(std::runtime_error, "invalid pathname");
    } else {
        mPath = pathOrFolder;
    }
    mFlags = flags;

    const int descriptor = Platform::OpenFile(ToSystemPath(mPath).GetString(), (flags & kWrite) != 0,
                                              (flags & kCreate) != 0, (flags & kExclusive) != 0);
    if (descriptor < 0) {
        return E_FAIL;
    }

    // The holder is made only after the open succeeds, so a failure leaves mDescriptor empty.
    RCPtr<LHolder<int>> holder = LHolder<int>::Create();
    holder->SetValue(descriptor);
    mDescriptor = holder;
    return S_OK;
}

int32_t File::Close() {
    // A descriptor that other copies share stays open; this File keeps its reference until
    // its destructor.
    if (!mDescriptor || mDescriptor->GetRefCount() != 1) {
        return S_OK;
    }
    // The file is removed after its descriptor is closed, using the path Open stored.
    Platform::CloseFile(Descriptor());
    if ((mFlags & kDeleteOnClose) != 0) {
        Platform::RemoveFile(ToSystemPath(mPath).GetString());
    }
    mDescriptor = nullptr;
    return S_OK;
}

int32_t File::Read(void* buffer, uint32_t length, int32_t offset) {
    if (!mDescriptor) {
        QV_THROW(std::runtime_error, "read");
    }
    const int descriptor = Descriptor();
    // An offset of -1 keeps the current position. Any other offset seeks with origin 0, and the
    // call throws unless the result equals that offset.
    if (offset != -1 && Platform::SeekFile(descriptor, offset, 0) != offset) {
        QV_THROW(std::runtime_error, "lseek");
    }
    const int64_t count = Platform::ReadFile(descriptor, buffer, length);
    if (count < 0) {
        QV_THROW(std::runtime_error, "read");
    }
    // The system moves at most 0x7ffff000 bytes per call, so the count fits.
    return static_cast<int32_t>(count);
}

int32_t File::Write(const void* buffer, uint32_t length, int32_t offset) {
    // Tested before the descriptor, so a read-only File reports this even when closed.
    if ((mFlags & kWrite) == 0) {
        QV_THROW(std::runtime_error, "file is read only");
    }
    if (!mDescriptor) {
        QV_THROW(std::runtime_error, "write");
    }
    const int descriptor = Descriptor();
    if (offset != -1 && Platform::SeekFile(descriptor, offset, 0) != offset) {
        QV_THROW(std::runtime_error, "lseek");
    }
    const int64_t count = Platform::WriteFile(descriptor, buffer, length);
    if (count < 0) {
        QV_THROW(std::runtime_error, "write");
    }
    return static_cast<int32_t>(count);
}

int32_t File::Seek(int32_t offset, int32_t origin) {
    if (!mDescriptor) {
        return -1;
    }
    const int64_t position = Platform::SeekFile(Descriptor(), offset, origin);
    // A position past 32 bits cannot be reported.
    if (position < 0 || position > INT32_MAX) {
        return -1;
    }
    return static_cast<int32_t>(position);
}

int32_t File::GetLength() {
    // A length past 32 bits would be reported wrongly, so it fails like an unreadable status.
    const int64_t length = mDescriptor ? Platform::GetFileLength(Descriptor()) : -1;
    if (length < 0 || length > INT32_MAX) {
        QV_THROW(std::runtime_error, "fstat");
    }
    return static_cast<int32_t>(length);
}

bool File::FileExists(const WString& path) {
    return KindOf(path) == Platform::PathKind::kFile;
}

bool File::DirectoryExists(const WString& path) {
    WString tested = path;
    const int32_t length = path.GetLength();
    // One trailing kSeparator is dropped, so a folder path written with a final separator still
    // tests as that folder. A path of length 1 is kept whole.
    if (length > 1 && path.GetString()[length - 1] == kSeparator) {
        tested = path.Left(length - 1);
    }
    return KindOf(tested) == Platform::PathKind::kFolder;
}

int32_t File::EnsureDirectory(const WString& path) {
    const Platform::PathKind kind = KindOf(path);
    // S_FALSE means a folder is already there; anything else at the path, such as a file, gives
    // E_FAIL.
    if (kind != Platform::PathKind::kMissing) {
        return kind == Platform::PathKind::kFolder ? S_FALSE : E_FAIL;
    }
    return CreateDirectories(path, false) ? S_OK : E_FAIL;
}

// Each prefix ending at a separator is made in turn: for "a/b/c" that is "a", then "a/b", and then
// "a/b/c" itself unless pathNamesFile marks the last part as a file. Success is judged only by
// whether the final folder exists.
bool File::CreateDirectories(const WString& path, bool pathNamesFile) {
    const WChar* text = path.GetString();
    const int32_t length = path.GetLength();
    int32_t last = -1;
    // The first unit is never a split point, so a leading separator gives no empty level.
    for (int32_t i = 1; i < length; ++i) {
        if (IsSeparator(text[i])) {
            // Failures, such as a level that exists already, are found by the final test.
            Platform::MakeFolder(ToSystemPath(path.Left(i)).GetString());
            last = i;
        }
    }
    if (!pathNamesFile) {
        Platform::MakeFolder(ToSystemPath(path).GetString());
        return Platform::PathExists(ToSystemPath(path).GetString());
    }
    // A file name with no folder part needs no folder made.
    if (last < 0) {
        return true;
    }
    return Platform::PathExists(ToSystemPath(path.Left(last)).GetString());
}

WString File::GetLongPath(const WString& path) {
    return path;
}

int32_t File::ListDirectory(const WString& folder, const WString& pattern, WStringArray& files) {
    // files is emptied first, so every return leaves only what this call found.
    files.RemoveAll();
    if (!DirectoryExists(folder)) {
        // A missing folder gives E_NOTIMPL, a folder that cannot be opened gives 0 with no files,
        // and an incomplete listing gives E_FAIL with the names found so far still added.
        return E_NOTIMPL;
    }
    // A name that is not UTF-8 has no wide form that would find the file again.
    const auto wide = [](const char* bytes, WString& name) {
        RCPtr<LIBuffer> converted;
        if (WString::AssignUTF8(converted, bytes, -1) != S_OK) {
            return false;
        }
        name.Assign(static_cast<const WChar*>(converted->GetData()));
        return true;
    };
    std::vector<std::string> found;
    const Platform::FolderListing listing = Platform::ListFolderFiles(
        ToSystemPath(folder).GetString(),
        [&](const char* bytes) {
            WString name;
            return wide(bytes, name) && MatchesPattern(name.GetString(), pattern.GetString());
        },
        found);
    if (listing == Platform::FolderListing::kNotOpened) {
        return 0;
    }
    const int32_t result = listing == Platform::FolderListing::kIncomplete ? E_FAIL : 0;
    const WString prefix = folder + WString(kSeparator);
    std::vector<WString> names;
    for (const std::string& bytes : found) {
        WString name;
        // The result is not checked again, because the filter accepted only names that converted.
        wide(bytes.c_str(), name);
        names.push_back(prefix + name);
    }
    // Sorted so the list order does not depend on the order the system returned.
    std::sort(names.begin(), names.end());
    for (const WString& name : names) {
        files.Add(name);
    }
    return result < 0 ? result : static_cast<int32_t>(files.GetCount());
}

int32_t File::WriteAtomically(const WString& path, const void* data, uint32_t length) {
    // Null data is accepted only with length 0, which passes an empty view.
    if (path.IsEmpty() || (data == nullptr && length > 0)) {
        return E_FAIL;
    }
    const std::string_view bytes(static_cast<const char*>(data), data == nullptr ? 0 : length);
    return Platform::WriteFileAtomically(ToSystemPath(path).GetString(), bytes) ? S_OK : E_FAIL;
}

WString File::MakeValidFileName(const WString& text) {
    WString valid = text;
    valid.Replace(u"\\/:*?\"<>|&;,^()", u'_');
    return valid;
}

// Only kSeparator counts here, while GetFileName takes either slash. With no separator the whole
// path comes back, and a separator at index 0 gives an empty result.
WString File::GetDirectoryName(const WString& path) {
    const WChar* text = path.GetString();
    for (int32_t i = path.GetLength() - 1; i >= 0; --i) {
        if (text[i] == kSeparator) {
            return path.Left(i);
        }
    }
    return path;
}

// A path ending in a separator is returned whole, not as an empty name. Otherwise the text after
// the last separator is returned: "a\b.txt" gives "b.txt".
WString File::GetFileName(const WString& path) {
    const WChar* text = path.GetString();
    const int32_t length = path.GetLength();
    for (int32_t i = length - 1; i >= 0; --i) {
        if (IsSeparator(text[i])) {
            return i == length - 1 ? path : path.Mid(i + 1);
        }
    }
    return path;
}

}  // namespace QV
