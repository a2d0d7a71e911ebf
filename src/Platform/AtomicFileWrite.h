#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

namespace Platform {

// Where the new bytes wait until they replace the file: an unnamed file of the folder where
// its file system has them (nothing to leave behind), else a hidden file of the folder. Tests
// choose the hidden file to try that way on any file system.
enum class SaveTemporary { kUnnamedWhereAvailable, kHidden };

namespace AtomicFileWriteDetail {

// A hidden temporary's name: "." + (the start of) the target's name + "." + six letters or
// digits + this suffix. Only names of exactly this shape are ever removed as leftovers.
inline constexpr std::string_view kSuffix = ".saving";
inline constexpr size_t kRandomLength = 6;
// Keeps a hidden name within the 255 bytes a file name may have.
inline constexpr size_t kMaxNameStart = 200;

inline bool IsLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

inline bool IsLeftoverName(std::string_view name) {
    const size_t tail = 1 + kRandomLength + kSuffix.size();
    if (name.size() < 2 + tail || name[0] != '.' || name.substr(name.size() - kSuffix.size()) != kSuffix) {
        return false;
    }
    const std::string_view random = name.substr(name.size() - kSuffix.size() - kRandomLength, kRandomLength);
    if (name[name.size() - tail] != '.') {
        return false;
    }
    for (const char c : random) {
        if (!IsLetterOrDigit(c)) {
            return false;
        }
    }
    return true;
}

inline std::string HiddenName(const std::string& folder, const std::string& name) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[kRandomLength] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        // Without the kernel's randomness the clock, the process and a count stand in: a clash
        // only costs another try (the file is created exclusively).
        static thread_local uint64_t count = 0;
        uint64_t seed =
            static_cast<uint64_t>(::clock()) ^ (static_cast<uint64_t>(::getpid()) << 32) ^ ++count;
        for (unsigned char& byte : random) {
            seed = seed * 6364136223846793005u + 1442695040888963407u;
            byte = static_cast<unsigned char>(seed >> 33);
        }
    }
    std::string hidden = folder + "/." + name.substr(0, kMaxNameStart) + ".";
    for (const unsigned char byte : random) {
        hidden += kLetters[byte % (sizeof kLetters - 1)];
    }
    hidden += kSuffix;
    return hidden;
}

// True when the name (in the folder open as folder, or a path with AT_FDCWD) still is the file
// open as descriptor.
inline bool NameIsDescriptor(int folder, const char* name, int descriptor) {
    struct stat named {};
    struct stat open {};
    return ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(descriptor, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Removes the hidden temporaries that saves into the folder left when they were ended before
// they could remove them (a kill, a crash, a power cut). A save holds a lock on its temporary
// from its creation to its end, so one that is still running (another thread or program) keeps
// it; nothing but a regular file of the temporaries' exact name shape is touched.
inline void RemoveLeftovers(const std::string& folder) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        return;
    }
    const int descriptor = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        if (!IsLeftoverName(entry->d_name)) {
            continue;
        }
        const int leftover =
            ::openat(descriptor, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (leftover < 0) {
            continue;
        }
        struct stat status {};
        if (::fstat(leftover, &status) == 0 && S_ISREG(status.st_mode) &&
            ::flock(leftover, LOCK_EX | LOCK_NB) == 0 &&
            NameIsDescriptor(descriptor, entry->d_name, leftover)) {
            ::unlinkat(descriptor, entry->d_name, 0);
        }
        ::close(leftover);
    }
    ::closedir(listing);
}

// Creates a hidden temporary in the folder, locked for the whole save: its descriptor and name,
// or -1 with errno set.
inline int CreateHidden(const std::string& folder, const std::string& name, std::string& hidden) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        hidden = HiddenName(folder, name);
        // Created like any new file (0666 less the umask); a replaced file's mode is set later.
        const int descriptor =
            ::open(hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return -1;
        }
        // Between the creation and the lock another save's clean-up may have taken the name
        // for a leftover: then it is given up for another.
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
            NameIsDescriptor(AT_FDCWD, hidden.c_str(), descriptor)) {
            return descriptor;
        }
        ::close(descriptor);
    }
    errno = EEXIST;
    return -1;
}

// Gives the unnamed file open as descriptor the name path (atomically replacing what is there):
// true, or false with errno set and nothing changed.
inline bool LinkUnnamed(int descriptor, const std::string& folder, const std::string& name,
                        const std::string& path, bool replace) {
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    const auto link = [&](const std::string& to) {
        // Through /proc any user may name the file; without /proc only a privileged one can.
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
               (errno == ENOENT && ::linkat(descriptor, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH) == 0);
    };
    if (!replace) {
        if (link(path)) {
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
        // The file appeared meanwhile: it is replaced like one that was there.
    }
    // A link cannot replace a file, so the new one gets a hidden name first and is renamed over
    // the old one. The lock held on the descriptor keeps other saves from taking it for a
    // leftover meanwhile.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string hidden = HiddenName(folder, name);
        if (!link(hidden)) {
            if (errno == EEXIST) {
                continue;
            }
            return false;
        }
        if (::rename(hidden.c_str(), path.c_str()) == 0) {
            return true;
        }
        const int error = errno;
        ::unlink(hidden.c_str());
        errno = error;
        return false;
    }
    errno = EEXIST;
    return false;
}

// Writes all bytes, then flushes them to the disk: true, or false with errno set.
inline bool WriteAndFlush(int descriptor, std::string_view bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t count = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (count > 0) {
            done += static_cast<size_t>(count);
        } else if (count == 0) {
            errno = EIO;
            return false;
        } else if (errno != EINTR) {
            return false;
        }
    }
    return ::fsync(descriptor) == 0;
}

}  // namespace AtomicFileWriteDetail

// The one way every file the user cares about is saved (profile, settings, through
// QV::File::WriteAtomically the documents): replaces the file at path with bytes. The bytes are
// written to a temporary file in the same folder, flushed to the disk and then given the file's
// name in one step, so the file is either the old one or the new one whole. On failure the old
// file stays as it was. A new file gets the mode any new file gets (0666 less the umask); a
// replaced file keeps its mode. A file its user may not write (such as one of mode 0444) is not
// replaced (EACCES), nor is anything but a regular file. No temporary ever has a visible name:
// where the file system allows it the temporary has no name until it is complete; elsewhere it
// is a hidden file, and should the process be ended before removing it, the next save into that
// folder removes it. On failure errno holds the cause (of the first step that failed).
// Header-only, because the settings library, which links no framework, saves through it too.
inline bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                                SaveTemporary temporary = SaveTemporary::kUnnamedWhereAvailable) {
    using namespace AtomicFileWriteDetail;
    // Only a regular file is ever replaced: renamed over a device (/dev/full, a terminal), a
    // pipe or a socket the new file would take its place instead of being written to it.
    struct stat target {};
    const bool exists = ::stat(path.c_str(), &target) == 0;
    if (exists && !S_ISREG(target.st_mode)) {
        errno = S_ISDIR(target.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    // A file made read-only is kept, as the user asked for; the mode bits count even for a user
    // the system lets write anything.
    if (exists && ((target.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0)) {
        errno = EACCES;
        return false;
    }
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) {
        errno = EISDIR;
        return false;
    }
    RemoveLeftovers(folder);

    int error = 0;
    const auto failed = [&error](int cause) {
        if (error == 0) {
            error = cause;
        }
        return false;
    };
    if (temporary == SaveTemporary::kUnnamedWhereAvailable) {
        // 0666 less the umask, as for any new file.
        const int descriptor = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            const bool linked =
                (!exists || ::fchmod(descriptor, target.st_mode & 07777) == 0 || failed(errno)) &&
                (WriteAndFlush(descriptor, bytes) || failed(errno)) &&
                (::flock(descriptor, LOCK_EX) == 0 || failed(errno)) &&
                (LinkUnnamed(descriptor, folder, name, path, exists) || failed(errno));
            ::close(descriptor);
            if (linked) {
                return true;
            }
            // Only a file system that cannot name the unnamed file is tried again the other way.
            if (error != ENOENT && error != EPERM && error != EXDEV && error != EOPNOTSUPP) {
                errno = error;
                return false;
            }
            error = 0;
        }
    }
    std::string hidden;
    const int descriptor = CreateHidden(folder, name, hidden);
    if (descriptor < 0) {
        return false;
    }
    bool written = (!exists || ::fchmod(descriptor, target.st_mode & 07777) == 0 || failed(errno)) &&
                   (WriteAndFlush(descriptor, bytes) || failed(errno));
    written = written && (::rename(hidden.c_str(), path.c_str()) == 0 || failed(errno));
    if (!written) {
        ::unlink(hidden.c_str());
    }
    // Closing ends the lock once the temporary has its final name or is gone. The bytes were
    // flushed before, so an error of the close changes nothing on the disk.
    ::close(descriptor);
    if (!written) {
        errno = error;
    }
    return written;
}

}  // namespace Platform
