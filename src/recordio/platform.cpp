// The host side of the seam: POSIX calls, and the one table that turns errno into a reason.
#include "recordio/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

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
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, first_file_handle);
    ::close(fd);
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

bool exists(const char* name) {
    struct stat st;
    return ::stat(name, &st) == 0;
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
const char* auxiliary_device_name() { return "/dev/fd/3"; }

void exit(int status) { std::exit(status); }

}  // namespace recordio::platform
