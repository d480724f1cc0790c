// Runs the real plovek executable as a child process in a temporary directory: answers on a
// pipe (optionally in pieces with pauses), standard output and error captured as exact bytes.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

struct ChildResult {
    int status = -1;  // exit status, or -1 when the child did not exit normally
    std::string out, err;
};

struct ChildOptions {
    // Pieces of standard input, written one after the other with `pause` between them.
    std::vector<std::string> input;
    std::chrono::milliseconds pause{0};
    // Descriptors 3 (auxiliary) and 4 (printer): files of the directory to open for writing,
    // or empty to leave them closed.
    std::string auxiliary, printer;
    std::string executable = PLOVEK_EXE;
};

inline ChildResult run_child(const TempDir& dir, const ChildOptions& options) {
    int in[2];
    if (pipe(in) != 0) std::abort();
    const std::string out_name = dir.file(".stdout"), err_name = dir.file(".stderr");
    pid_t pid = fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        dup2(in[0], 0);
        close(in[0]);
        close(in[1]);
        int out = open(out_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        for (int fd = 3; fd < 64; ++fd) close(fd);
        auto attach = [](const std::string& name, int fd) {
            if (name.empty()) return;
            int f = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (f >= 0 && f != fd) {
                dup2(f, fd);
                close(f);
            }
        };
        attach(options.auxiliary, 3);
        attach(options.printer, 4);
        execl(options.executable.c_str(), options.executable.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    signal(SIGPIPE, SIG_IGN);
    for (std::size_t i = 0; i < options.input.size(); ++i) {
        if (i > 0) std::this_thread::sleep_for(options.pause);
        const std::string& piece = options.input[i];
        if (!piece.empty() && ::write(in[1], piece.data(), piece.size()) < 0) break;
    }
    close(in[1]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    ChildResult r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    r.out = dir.read(".stdout");
    r.err = dir.read(".stderr");
    return r;
}

inline ChildResult run_plovek(const TempDir& dir, const std::string& answers) {
    ChildOptions options;
    options.input = {answers};
    return run_child(dir, options);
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
