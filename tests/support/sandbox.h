// What the tests that run the program or its pieces in a child share: a temporary directory,
// a pseudo-terminal, the child's ordinary process state, and bytes shown readably.
#pragma once

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testing_support {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "plovek-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

private:
    std::filesystem::path path_;
};

// A pseudo-terminal without echo: ends[0] the child's side, ends[1] the typing side. False
// when the host has none.
inline bool open_terminal(int ends[2]) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) return false;
    const char* name = grantpt(master) == 0 && unlockpt(master) == 0 ? ptsname(master) : nullptr;
    int slave = name ? ::open(name, O_RDWR | O_NOCTTY) : -1;
    termios mode;
    if (slave < 0 || tcgetattr(slave, &mode) != 0) {
        if (slave >= 0) ::close(slave);
        ::close(master);
        return false;
    }
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(slave, TCSANOW, &mode);
    ends[0] = slave;
    ends[1] = master;
    return true;
}

inline bool terminal_available() {
    int ends[2];
    if (!open_terminal(ends)) return false;
    ::close(ends[0]);
    ::close(ends[1]);
    return true;
}

// The child starts as a user's program would: default signal actions, and no privilege to
// write a file that its permissions make read-only (the tests may run with such privileges).
inline void become_ordinary_process() {
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
}

// Shows CR and LF so that a failing comparison of records is readable.
inline std::string visible(const std::string& s) {
    std::string v;
    for (char c : s) {
        if (c == '\r') v += "\\r";
        else if (c == '\n') v += "\\n\n";
        else v += c;
    }
    return v;
}

}  // namespace testing_support
