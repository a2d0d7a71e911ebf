/*
 * Keeps one running copy of the program per lock folder. The first copy takes an exclusive flock
 * on a lock file and listens on a Unix socket beside it. A later copy that finds the lock held
 * sends its command line over that socket instead. A hand-over is a FrameHeader (tag and byte
 * count) followed by the text with its zero, and the running copy answers with one byte once it
 * has read it. The running copy takes hand-overs either by calling Poll from its own loop or
 * through the reader thread that StartListening starts and a stop pipe ends; the destructor joins
 * that thread before closing the socket and the lock.
 */
#include "Platform/Desktop/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <vector>

#include "Platform/DebugOutput.h"
#include "Platform/UserFolders.h"

namespace Platform {

namespace {

using Clock = std::chrono::steady_clock;

// Written and read as raw bytes, so both ends must share its layout and byte order.
struct FrameHeader {
    uint32_t tag;
    uint32_t byteCount;
};

int32_t RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A deadline that has passed gives 0, so poll only checks readiness. A negative value would
    // make poll block with no limit.
    return left > 0 ? static_cast<int32_t>(left) : 0;
}

// Waits until fd is ready for events or the deadline passes.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd wait{fd, events, 0};
        const int ready = ::poll(&wait, 1, RemainingMs(deadline));
        if (ready > 0) {
            return true;
        }
        // EINTR retries with the time that is left; a timeout or any other error ends the wait.
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

// Reads count bytes, waiting for them until the deadline. With a silence limit, every byte that
// arrives moves the deadline to that long after it, so a peer is given up when it falls silent,
// not when a long text takes a while on a busy machine.
bool ReadExactly(int fd, void* data, size_t count, Clock::time_point deadline,
                 std::chrono::milliseconds silence = std::chrono::milliseconds(0)) {
    auto* bytes = static_cast<char*>(data);
    while (count > 0) {
        // The sockets are non-blocking, so an empty read returns EAGAIN and the wait goes through
        // WaitFor with the deadline. A result of 0 means the peer closed before all the bytes
        // came.
        const ssize_t got = ::read(fd, bytes, count);
        if (got > 0) {
            bytes += got;
            count -= static_cast<size_t>(got);
            if (silence.count() > 0) {
                // With a 2000 ms silence, a header whose 8 bytes come in two reads 1500 ms apart
                // still succeeds, because the second wait ends 2000 ms after the first bytes came.
                deadline = Clock::now() + silence;
            }
        } else if (got == 0) {
            return false;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!WaitFor(fd, POLLIN, deadline)) {
                return false;
            }
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool WriteExactly(int fd, const void* data, size_t count, Clock::time_point deadline) {
    const auto* bytes = static_cast<const char*>(data);
    while (count > 0) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error and a false return instead of
        // SIGPIPE. MSG_DONTWAIT keeps the send itself from blocking past the deadline.
        const ssize_t sent = ::send(fd, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            bytes += sent;
            count -= static_cast<size_t>(sent);
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(fd, POLLOUT, deadline)) {
                return false;
            }
        } else if (sent < 0 && errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path and its zero must fit in sun_path. An empty path, as when no folder was given,
    // fails here too.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

void ReportSingleInstance(const std::string& what) {
    DebugOutput::Get().GetNarrowStream() << "Single instance : " << what << std::endl;
}

}  // namespace

std::string SingleInstance::GetDefaultFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    // XDG_RUNTIME_DIR is used only when it is absolute and an existing folder. Trailing slashes
    // are cut, so "/run/x/" becomes "/run/x".
    if (runtime != nullptr && runtime[0] == '/' && std::filesystem::is_directory(runtime, error)) {
        std::string folder = runtime;
        while (folder.size() > 1 && folder.back() == '/') {
            folder.pop_back();
        }
        return folder;
    }
    // Next comes the user state folder, made when missing. Last comes a private folder under
    // TMPDIR or /tmp, which GetPrivateFolder checks because that parent is shared by all users.
    const std::string state = QV::NString(GetUserStateFolder()).GetString();
    if (!state.empty()) {
        std::filesystem::create_directories(state, error);
        if (std::filesystem::is_directory(state, error)) {
            return state;
        }
    }
    const char* temporary = std::getenv("TMPDIR");
    return GetPrivateFolder(temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp");
}

std::string SingleInstance::GetPrivateFolder(const std::string& parent) {
    std::string folder = parent;
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    // Appends "skylet-" and the effective user id, so each user gets a folder of their own; the
    // root is not doubled, so "/" gives "/skylet-" and the uid.
    folder += (folder == "/" ? "" : "/") + std::string("skylet-") + std::to_string(::geteuid());
    // EEXIST is accepted because the folder may remain from an earlier run; the lstat check below
    // decides whether it can be used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        ReportSingleInstance("no private folder for the lock file : " + folder + " : " +
                             std::strerror(errno));
        return {};
    }
    struct stat info {};
    // lstat does not follow symbolic links, so a link at that path fails S_ISDIR. The folder must
    // also belong to this user and give no rights to its group or to others.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & 077) != 0) {
        ReportSingleInstance("the folder for the lock file is not a private folder of this user : " + folder);
        return {};
    }
    return folder;
}

SingleInstance::SingleInstance(const std::string& name, const std::string& folder) {
    if (!folder.empty()) {
        // Name "App" gives "<folder>/AppPrevent" and "<folder>/AppPrevent.socket". An empty folder
        // leaves both paths empty, and Start then runs alongside with no lock.
        mLockPath = folder + "/" + name + "Prevent";
        mSocketPath = mLockPath + ".socket";
    }
}

SingleInstance::~SingleInstance() {
    // The reader thread uses mListener, so it is joined before the listener is closed.
    StopListening();
    if (mListener >= 0) {
        ::close(mListener);
        // Still holding the lock, so the socket is ours to remove.
        ::unlink(mSocketPath.c_str());
    }
    if (mLock >= 0) {
        ::close(mLock);
    }
}

SingleInstance::Role SingleInstance::Start(const std::string& commandLine, int32_t handOverWaitMs) {
    // A repeated Start on the copy that holds the lock gives the same answer without opening the
    // file again.
    if (mLock >= 0) {
        return Role::kFirstInstance;
    }
    if (mLockPath.empty()) {
        ReportSingleInstance("no folder for the lock file; starting without one");
        return Role::kRunAlongside;
    }
    // The descriptor stays open for the life of the object. The flock on it, not the file's
    // existence, marks the running copy, and the lock ends with the descriptor, including when the
    // process dies.
    mLock = ::open(mLockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (mLock < 0) {
        ReportSingleInstance("the lock file cannot be opened : " + mLockPath + " : " + std::strerror(errno));
        return Role::kRunAlongside;
    }
    int locked;
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting; only EINTR is
    // retried.
    while ((locked = ::flock(mLock, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked == 0) {
        // The lock is kept even when listening fails: this copy still runs as the first, but later
        // copies cannot connect and so run alongside.
        if (!Listen()) {
            ReportSingleInstance("later copies cannot reach this one : " + mSocketPath + " : " +
                                 std::strerror(errno));
        }
        return Role::kFirstInstance;
    }
    const int lockError = errno;
    ::close(mLock);
    mLock = -1;
    if (lockError != EWOULDBLOCK) {
        ReportSingleInstance("the lock file cannot be locked : " + mLockPath + " : " +
                             std::strerror(lockError));
        return Role::kRunAlongside;
    }
    // This copy ends only when its command line was sent; a running copy that cannot be reached
    // leaves two copies running.
    return HandOver(commandLine, handOverWaitMs) ? Role::kAlreadyRunning : Role::kRunAlongside;
}

bool SingleInstance::Listen() {
    sockaddr_un address;
    if (!FillAddress(mSocketPath, address)) {
        errno = ENAMETOOLONG;
        return false;
    }
    // A socket left by a copy that did not end cleanly; the lock says that copy is gone.
    ::unlink(mSocketPath.c_str());
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        return false;
    }
    // chmod 0600 right after bind limits connecting to this user. Any failure closes the socket
    // but keeps errno from the call that failed, for the report in Start.
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(mSocketPath.c_str(), 0600) != 0 || ::listen(listener, 8) != 0) {
        const int error = errno;
        ::close(listener);
        errno = error;
        return false;
    }
    mListener = listener;
    return true;
}

bool SingleInstance::HandOver(const std::string& commandLine, int32_t waitMs) {
    // strlen stops at the first zero, so a command line with an embedded zero is sent only up to
    // it. The count includes the closing zero.
    size_t byteCount = std::strlen(commandLine.c_str()) + 1;
    if (byteCount > kMaxCommandLineBytes) {
        ReportSingleInstance(
            "the command line is too long to hand over; the running copy is called without it");
        // A one-byte frame carries only the zero, so the running copy is still called and gets an
        // empty command line.
        byteCount = 1;
    }
    sockaddr_un address;
    if (!FillAddress(mSocketPath, address)) {
        return false;
    }
    const int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (connection < 0) {
        return false;
    }
    // The running copy may not listen (yet), or not keep up: then this copy starts on its own.
    if (::connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(connection);
        return false;
    }
    // A negative wait counts as 0: the sends and the answer then succeed only if the socket is
    // ready at once.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs < 0 ? 0 : waitMs);
    const FrameHeader header{kHandOverTag, static_cast<uint32_t>(byteCount)};
    const bool sent =
        WriteExactly(connection, &header, sizeof header, deadline) &&
        WriteExactly(connection, byteCount == 1 ? "" : commandLine.c_str(), byteCount, deadline);
    if (sent) {
        char answer = 0;
        // Waiting for the answer byte lets the running copy take the text before this copy exits.
        // A missing answer is only reported, because the text was already sent.
        if (!ReadExactly(connection, &answer, 1, deadline)) {
            ReportSingleInstance("the running copy has not taken the command line yet");
        }
    }
    ::close(connection);
    return sent;
}

int32_t SingleInstance::Poll(const CommandLineHandler& handler) {
    int32_t delivered = 0;
    while (mListener >= 0) {
        // The listener is non-blocking, so accept4 ends the loop with EAGAIN once no connection
        // waits. ECONNABORTED only skips a client that left.
        const int connection = ::accept4(mListener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (connection < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            break;
        }
        // Only copies run by the same user hand over.
        ucred peer{};
        socklen_t peerSize = sizeof peer;
        std::string commandLine;
        // SO_PEERCRED gives the connecting process's credentials as the kernel recorded them. A
        // connection from another uid is closed without being read.
        const bool taken = ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) == 0 &&
                           peer.uid == ::geteuid() && ReadHandOver(connection, commandLine);
        if (taken) {
            // The answer is sent before the handler runs, so the later copy can exit while its
            // command line is still being handled.
            const char answer = 1;
            ::send(connection, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        ::close(connection);
        if (taken) {
            ++delivered;
            if (handler) {
                // When called from the reader thread, the handler runs on that thread.
                handler(commandLine);
            }
        }
    }
    return delivered;
}

bool SingleInstance::StartListening(CommandLineHandler handler) {
    StopListening();
    // Needs the listener of a first-instance Start. The pipe lets StopListening wake the thread's
    // poll.
    if (mListener < 0 || ::pipe2(mStopPipe, O_CLOEXEC) != 0) {
        return false;
    }
    mReader = std::thread([this, handler = std::move(handler)] {
        for (;;) {
            pollfd waits[2] = {{mListener, POLLIN, 0}, {mStopPipe[0], POLLIN, 0}};
            // Blocks with no time limit until a connection or a byte on the stop pipe arrives.
            const int ready = ::poll(waits, 2, -1);
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            // Any event on the stop pipe ends the thread, even when connections are waiting as
            // well.
            if (ready < 0 || waits[1].revents != 0) {
                return;
            }
            // Poll takes every waiting connection before sleeping again. Each one is read with the
            // silence limit, so a silent copy can hold up the others for up to the read time-out.
            Poll(handler);
        }
    });
    return true;
}

void SingleInstance::StopListening() {
    if (mReader.joinable()) {
        const char stop = 's';
        // One byte is enough, since the thread returns at the first event on the pipe.
        while (::write(mStopPipe[1], &stop, 1) < 0 && errno == EINTR) {
        }
        // Joining before the pipe is closed keeps the thread from polling a closed descriptor.
        mReader.join();
    }
    // Reset to -1 so a later call, such as the destructor's, does not close them again.
    for (int& end : mStopPipe) {
        if (end >= 0) {
            ::close(end);
            end = -1;
        }
    }
}

bool SingleInstance::ReadHandOver(int connection, std::string& commandLine) const {
    // The later copy is given up once it has sent nothing for the read time-out.
    const std::chrono::milliseconds silence(mReadTimeoutMs);
    FrameHeader header{};
    // A wrong tag, a zero count or more than kMaxCommandLineBytes is refused, so the buffer below
    // is never sized by an unchecked count.
    if (!ReadExactly(connection, &header, sizeof header, Clock::now() + silence, silence) ||
        header.tag != kHandOverTag || header.byteCount == 0 || header.byteCount > kMaxCommandLineBytes) {
        return false;
    }
    std::vector<char> bytes(header.byteCount);
    if (!ReadExactly(connection, bytes.data(), bytes.size(), Clock::now() + silence, silence)) {
        return false;
    }
    // The text ends at its first zero, or with the bytes that came.
    size_t length = 0;
    // A sender that puts a zero early gives only the text before it; one with no zero keeps all
    // the bytes that came.
    while (length < bytes.size() && bytes[length] != 0) {
        ++length;
    }
    commandLine.assign(bytes.data(), length);
    return true;
}

}  // namespace Platform
