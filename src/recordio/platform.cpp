// The host side of the seam: POSIX calls, and the one table that turns errno into a reason.
#include "recordio/platform.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace recordio::platform {
namespace {

// errno -> reason. An errno not named here takes the fallback of its operation:
// access_refused for an open, write_refused for a write, read_refused for a read.
struct ErrnoReason {
    int number;
    Reason reason;
};
constexpr ErrnoReason errno_table[] = {
    {ENOENT, Reason::not_found},       {ENOTDIR, Reason::not_found},
    {ENAMETOOLONG, Reason::not_found}, {ELOOP, Reason::not_found},
    {EACCES, Reason::access_refused},  {EPERM, Reason::access_refused},
    {EROFS, Reason::access_refused},   {EISDIR, Reason::access_refused},
    {ETXTBSY, Reason::access_refused}, {EEXIST, Reason::exists},
    {EINVAL, Reason::invalid},         {EMFILE, Reason::no_handle},
    {ENFILE, Reason::no_handle},       {ENOSPC, Reason::no_space},
    {EDQUOT, Reason::no_space},        {EFBIG, Reason::no_space},
    {ENXIO, Reason::no_reader},
};

Reason reason_of(int number, Reason fallback) {
    for (const auto& e : errno_table)
        if (e.number == number) return e.reason;
    return fallback;
}

// A write to a pipe whose reader has gone, or past the limit of a file's size, fails with an
// error like any other refused write, so that it is reported; the host would otherwise end the
// process with a signal and no report.
void refuse_writes_instead_of_signals() {
    static const bool ignored = [] {
        std::signal(SIGPIPE, SIG_IGN);
        std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    static_cast<void>(ignored);
}

// The handles of opened files start above the standard five, so that a device name can never
// reach a file that the program itself opened when descriptors 3 and 4 were not inherited.
constexpr int first_file_handle = 5;

// Moves a new handle above the standard ones. -1 when none is free there.
int above_standard_handles(int fd) {
    if (fd < 0 || fd >= first_file_handle) return fd;
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, first_file_handle);
    ::close(fd);
    return moved;
}

// The replacements being written: their handles and names, in static storage so that a signal
// handler can remove them.
struct Replacement {
    Handle handle = -1;
    char temporary[PATH_MAX];
    char target[PATH_MAX];
};
Replacement replacements[21];

// A replacement being made, listed before its file exists.
constexpr Handle being_made = -2;

extern "C" void remove_replacements_and_end(int signal_number) {
    for (const Replacement& r : replacements)
        if (r.handle != -1) ::unlink(r.temporary);
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

void remove_replacements_at_signals() {
    static const bool installed = [] {
        for (int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
            struct sigaction action {};
            action.sa_handler = remove_replacements_and_end;
            sigemptyset(&action.sa_mask);
            // A signal ignored when the program started stays ignored.
            struct sigaction old {};
            if (::sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
            ::sigaction(signal_number, &action, nullptr);
        }
        return true;
    }();
    static_cast<void>(installed);
}

Replacement* replacement_of(Handle h) {
    for (Replacement& r : replacements)
        if (r.handle == h) return &r;
    return nullptr;
}

}  // namespace

Handle open(const char* name, bool create_new, Access access, Reason& why) {
    int flags = access == Access::read_write  ? O_RDWR
                : access == Access::read_only ? O_RDONLY
                                              : O_WRONLY;
    flags |= O_CLOEXEC | O_NOCTTY;
    if (create_new) flags |= O_CREAT | O_EXCL;
    int fd;
    do fd = ::open(name, flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        why = reason_of(errno, Reason::access_refused);
        return -1;
    }
    // A directory holds no records: it is refused as the host refuses to open it for writing.
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        why = Reason::access_refused;
        return -1;
    }
    if (fd >= first_file_handle) return fd;
    int moved = above_standard_handles(fd);
    if (moved < 0) {
        // No handle above the standard ones is free (EMFILE, or EINVAL when the limit of open
        // handles is at most first_file_handle). A file that this opening created is removed
        // again, so that the failed opening leaves nothing behind and the next attempt of the
        // access-mode fallback meets the same reason.
        if (create_new) ::unlink(name);
        why = Reason::no_handle;
    }
    return moved;
}

Handle open_for_writing_now(const char* name, Reason& why) {
    int fd;
    do fd = ::open(name, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        why = reason_of(errno, Reason::access_refused);
        return -1;
    }
    // Once open, the writes wait for the reader as writes to a pipe do.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd = above_standard_handles(fd);
    if (fd < 0) why = Reason::no_handle;
    return fd;
}

Handle duplicate_auxiliary(Reason& why) {
    int fd = ::fcntl(auxiliary, F_DUPFD_CLOEXEC, first_file_handle);
    if (fd < 0) why = errno == EBADF ? Reason::not_found : Reason::no_handle;
    return fd;
}

Entry entry_of(const char* name) {
    struct stat st;
    if (::stat(name, &st) == 0) return S_ISREG(st.st_mode) ? Entry::regular : Entry::special;
    return errno == ENOENT || errno == ENOTDIR ? Entry::missing : Entry::special;
}

bool is_same_regular_file(const char* name, Handle h) {
    struct stat named, open;
    return ::stat(name, &named) == 0 && ::fstat(h, &open) == 0 && S_ISREG(named.st_mode) &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

Handle begin_replacement(const char* name, Handle h, Reason& why) {
    why = Reason::access_refused;
    Replacement* r = replacement_of(-1);
    struct stat st;
    if (!r || ::fstat(h, &st) != 0) return -1;
    char* target = ::realpath(name, nullptr);
    if (!target) return -1;
    const std::size_t length = std::strlen(target);
    const char* slash = std::strrchr(target, '/');
    const int made = std::snprintf(r->temporary, sizeof r->temporary, "%.*s.%s.XXXXXX",
                                   static_cast<int>(slash + 1 - target), target, slash + 1);
    const bool fits = length < sizeof r->target && made > 0 &&
                      static_cast<std::size_t>(made) < sizeof r->temporary;
    if (fits) std::memcpy(r->target, target, length + 1);
    std::free(target);
    if (!fits) return -1;
    remove_replacements_at_signals();
    // Subtle: the replacement is listed before its file exists, so that a signal from here on
    // removes it; the name is complete before the file is made.
    r->handle = being_made;
    int fd = ::mkostemp(r->temporary, O_CLOEXEC);
    if (fd < 0) {
        r->handle = -1;
        why = reason_of(errno, Reason::access_refused);
        return -1;
    }
    ::fchmod(fd, st.st_mode & 07777);
    fd = above_standard_handles(fd);
    if (fd < 0) {
        ::unlink(r->temporary);
        r->handle = -1;
        why = Reason::no_handle;
        return -1;
    }
    r->handle = fd;
    return fd;
}

bool end_replacement(Handle h, bool keep, Reason& why) {
    Replacement* r = replacement_of(h);
    if (!r) return true;
    bool renamed = keep && ::rename(r->temporary, r->target) == 0;
    if (keep && !renamed) why = reason_of(errno, Reason::write_refused);
    if (!renamed) ::unlink(r->temporary);
    r->handle = -1;
    return renamed || !keep;
}

bool close(Handle h) { return ::close(h) == 0; }

long read(Handle h, unsigned char* buffer, long n, Reason& why) {
    for (;;) {
        ssize_t r = ::read(h, buffer, static_cast<std::size_t>(n));
        if (r >= 0) return static_cast<long>(r);
        if (errno == EINTR) continue;
        why = Reason::read_refused;
        return -1;
    }
}

bool write(Handle h, const unsigned char* bytes, long n, Reason& why) {
    refuse_writes_instead_of_signals();
    while (n > 0) {
        ssize_t r = ::write(h, bytes, static_cast<std::size_t>(n));
        if (r < 0) {
            if (errno == EINTR) continue;
            why = reason_of(errno, Reason::write_refused);
            if (why != Reason::no_space) why = Reason::write_refused;
            return false;
        }
        bytes += r;
        n -= r;
    }
    return true;
}

bool seek(Handle h, std::int64_t offset) {
    return ::lseek(h, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool truncate(Handle h, std::int64_t offset, Reason& why) {
    struct stat st;
    if (::fstat(h, &st) != 0 || !S_ISREG(st.st_mode)) return true;
    if (::ftruncate(h, static_cast<off_t>(offset)) == 0) return true;
    why = reason_of(errno, Reason::write_refused);
    if (why != Reason::no_space) why = Reason::write_refused;
    return false;
}

bool is_character_device(Handle h) {
    struct stat st;
    return ::fstat(h, &st) == 0 && S_ISCHR(st.st_mode);
}

bool is_terminal(Handle h) { return ::isatty(h) == 1; }

const char* null_device_name() { return "/dev/null"; }

void exit(int status) { std::exit(status); }

}  // namespace recordio::platform
