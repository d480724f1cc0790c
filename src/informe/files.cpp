// Names, readings and writings of plovek-informe at the level of the host's calls, where the
// identity of a file, a failed write and a rename can be told apart.
#include "informe/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace informe {
namespace {

namespace fs = std::filesystem;

// The host's own limit on the links followed in one name.
constexpr int most_links = 40;

// The name that `name` leads to through the symbolic links of its last component: a name that
// is no link (an existing file, or one to be made), or none for a loop of links.
std::optional<fs::path> followed(const std::string& name) {
    fs::path path = name;
    for (int k = 0; k <= most_links; ++k) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::error_code ec;
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) return path;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return std::nullopt;
}

fs::path directory_of(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

int write_fd(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return errno;
        bytes.remove_prefix(std::size_t(put));
    }
    return 0;
}

// A device or a FIFO takes the bytes as they come. A FIFO that no one reads is an error, not a
// wait.
int write_in_place(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0 ? 0 : errno;
    if (!error) error = write_fd(fd, bytes);
    if (::close(fd) != 0 && !error) error = errno;
    return error;
}

mode_t new_file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

Place place_of(const std::string& name) {
    struct stat st;
    if (stat(name.c_str(), &st) == 0) return {st.st_dev, st.st_ino, ""};
    const bool missing = errno == ENOENT;
    const std::optional<fs::path> path = followed(name);
    if (path && missing && stat(directory_of(*path).c_str(), &st) == 0 &&
        S_ISDIR(st.st_mode)) {
        return {st.st_dev, st.st_ino, path->filename().string()};
    }
    return {0, 0, fs::absolute(path.value_or(fs::path(name))).lexically_normal().string()};
}

std::optional<Place> place_of(int descriptor) {
    struct stat st;
    if (fstat(descriptor, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return Place{st.st_dev, st.st_ino, ""};
}

int read_bounded(int fd, std::size_t limit, std::string& bytes) {
    bytes.assign(limit + 1, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            bytes.resize(got);
            return error;
        }
        if (n == 0) break;
        got += std::size_t(n);
    }
    bytes.resize(got);
    return 0;
}

int write_whole(const std::string& name, std::string_view bytes) {
    struct stat st;
    const bool exists = stat(name.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return errno;
    if (exists && S_ISDIR(st.st_mode)) return EISDIR;
    if (exists && !S_ISREG(st.st_mode)) return write_in_place(name, bytes);
    if (exists && faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    const std::optional<fs::path> target = followed(name);
    if (!target) return ELOOP;

    std::string temporary = (directory_of(*target) / ".plovek-informe-XXXXXX").string();
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    int error = write_fd(fd, bytes);
    if (!error && fchmod(fd, exists ? st.st_mode & 07777 : new_file_mode()) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && std::rename(temporary.c_str(), target->c_str()) != 0) error = errno;
    if (error) ::unlink(temporary.c_str());
    return error;
}

}  // namespace informe
