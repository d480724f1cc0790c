// Whole runs at the edges where data could be lost or a failure pass for success: the data file
// under another name, names that do not fit, results that replace a file (a failed write, a
// report, a signal, two runs at once), pipes, the inherited auxiliary handle, a loop of links,
// and the end-of-file mark on a pipe.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/transcript.h"
#include "support/child.h"

namespace {

namespace fs = std::filesystem;
using namespace e2e;
using testing_support::ChildOptions;
using testing_support::run_child;
using testing_support::run_plovek;
using testing_support::TempDir;
using testing_support::visible;
using namespace std::string_literals;

const std::string old_results = " resultados anteriores\r\n";

// 24 inner nodes: results of more than 1500 bytes, a console transcript of fewer.
std::string largest() {
    std::string s = "1.0 25.0\n";
    for (int i = 0; i < 24; ++i) s += "0.1 0.0\n";
    return s;
}
const std::string largest_data = largest();

std::string answers(const std::string& fnin, const std::string& fnout) {
    return fnin + "\n" + fnout + "\n0\n";
}

std::string report(const std::string& where, const std::string& statement, const std::string& name,
                   const std::string& message) {
    return "\r\n" + where + " : run-time error " + statement + "(" + name + ")\r\n- " + message +
           "\r\n";
}

// The names in the directory other than the harness's own capture files.
std::set<std::string> names_in(const TempDir& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        if (name != ".stdout" && name != ".stderr") names.insert(name);
    }
    return names;
}

// Every name that reaches the data file is the data file: the results are refused as for the
// same name, and the data stay.
TEST(SameFile, TheDataFileUnderAnyNameIsRefusedAsResults) {
    struct Case {
        const char* what;
        std::string results;  // the results answer; "" for the absolute path of the data file
        void (*arrange)(const TempDir&);
    };
    const Case cases[] = {
        {"dot slash", "./ENTRADA.DAT", [](const TempDir&) {}},
        {"absolute path", "", [](const TempDir&) {}},
        {"symbolic link", "enlace.dat",
         [](const TempDir& d) { fs::create_symlink("ENTRADA.DAT", d.path() / "enlace.dat"); }},
        {"hard link", "otro.dat",
         [](const TempDir& d) { fs::create_hard_link(d.path() / "ENTRADA.DAT", d.path() / "otro.dat"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("ENTRADA.DAT", worked_data);
        c.arrange(dir);
        const std::string results = c.results.empty() ? dir.file("ENTRADA.DAT") : c.results;
        if (results.size() > 36) GTEST_SKIP() << "the temporary folder's path is too long";
        const auto r = run_plovek(dir, answers("ENTRADA.DAT", results));
        EXPECT_EQ(visible(r.out), visible(dialog + "\r\n"));
        EXPECT_EQ(visible(r.err),
                  visible(report("SUBIMP(164)", "F6413: OPEN", results,
                                 "file already connected to a different unit")));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(visible(dir.read("ENTRADA.DAT")), visible(worked_data));
    }
}

TEST(Names, ANameWithANulByteIsAskedAgainAndNoCutFileIsMade) {
    TempDir dir;
    dir.write("ENTRADA.DAT", worked_data);
    const auto r = run_plovek(dir, "ENTRADA.DAT\0x\nENTRADA.DAT\nSAL\0IDA.TXT\nSALIDA.TXT\n0\n"s);
    EXPECT_EQ(visible(r.out), visible(banner + name_invalid + banner_again + results_prompt +
                                      name_invalid + results_prompt + menu + dots +
                                      close_down("ENTRADA.DAT", "SALIDA.TXT") + stop_text));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"ENTRADA.DAT", "SALIDA.TXT"}));
    EXPECT_EQ(visible(dir.read("SALIDA.TXT")), visible(worked_results));
}

// An existing results file is replaced whole, or left as it was: by a run that completes, a run
// that fails in the middle, and a run without the table.
TEST(Replacing, AnExistingResultsFileIsReplacedWholeOrKept) {
    struct Case {
        const char* what;
        std::string data;
        long file_size;
        int status;
        std::string results;  // SALIDA.TXT after the run
    };
    const Case cases[] = {
        {"complete run", worked_data, 0, 0, worked_results},
        {"write past a file-size limit", largest_data, 1500, 1, old_results},
        {"report after the header", "1.0 3.0\n0.2 x\n", 0, 1, old_results},
        {"no data: nothing written", "", 0, 2, old_results},
        {"data cut short: header and echo", "1.0 4.0\n0.5 0.25\n", 0, 2,
         header("    1.00000   4.00000") + records({"     .50000    .25000"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("ENTRADA.DAT", c.data);
        dir.write("SALIDA.TXT", old_results);
        chmod(dir.file("SALIDA.TXT").c_str(), 0640);
        ChildOptions options;
        options.input = {answers("ENTRADA.DAT", "SALIDA.TXT")};
        options.file_size = c.file_size;
        const auto r = run_child(dir, options);
        EXPECT_EQ(r.status, c.status) << visible(r.err);
        EXPECT_EQ(visible(dir.read("SALIDA.TXT")), visible(c.results));
        EXPECT_EQ(names_in(dir), (std::set<std::string>{"ENTRADA.DAT", "SALIDA.TXT"}));
        EXPECT_EQ(fs::status(dir.path() / "SALIDA.TXT").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
}

TEST(Replacing, AResultsNameThatIsALinkReplacesTheFileItReaches) {
    TempDir dir;
    dir.write("ENTRADA.DAT", worked_data);
    fs::create_directory(dir.path() / "guardados");
    dir.write("guardados/SALIDA.TXT", old_results);
    fs::create_symlink("guardados/SALIDA.TXT", dir.path() / "SALIDA.TXT");
    const auto r = run_plovek(dir, answers("ENTRADA.DAT", "SALIDA.TXT"));
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(fs::is_symlink(dir.path() / "SALIDA.TXT"));
    EXPECT_EQ(visible(dir.read("guardados/SALIDA.TXT")), visible(worked_results));
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"ENTRADA.DAT", "SALIDA.TXT", "guardados"}));
}

// A plovek started in the directory with its answers from a file, its data from a pipe that the
// test writes, and its output to files.
struct Started {
    pid_t pid = -1;
    int data = -1;  // the writing end of the data pipe, once plovek has opened it

    int wait_status() const {
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }
};

Started start_on_a_data_pipe(const TempDir& dir, const std::string& results) {
    dir.write("respuestas", answers("ENTRADA.DAT", results));
    mkfifo(dir.file("ENTRADA.DAT").c_str(), 0600);
    Started s;
    s.pid = fork();
    if (s.pid == 0) {
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        const int in = open("respuestas", O_RDONLY);
        const int out = open(".stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(".stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        signal(SIGTERM, SIG_DFL);
        execl(PLOVEK_EXE, PLOVEK_EXE, static_cast<char*>(nullptr));
        _exit(127);
    }
    // The pipe has a reader once plovek has opened it; a run that never does fails the test
    // instead of hanging it.
    for (int i = 0; i < 1000 && s.data < 0; ++i) {
        s.data = open(dir.file("ENTRADA.DAT").c_str(), O_WRONLY | O_NONBLOCK);
        if (s.data < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (s.data >= 0) fcntl(s.data, F_SETFL, fcntl(s.data, F_GETFL) & ~O_NONBLOCK);
    return s;
}

// Data from a pipe end when its writer closes it; the run neither waits for ever nor takes the
// pipe for a file to cut.
TEST(Pipes, DataFromAPipeEndWhenTheWriterCloses) {
    TempDir dir;
    Started s = start_on_a_data_pipe(dir, "SALIDA.TXT");
    ASSERT_GE(s.data, 0);
    ASSERT_EQ(write(s.data, worked_data.data(), worked_data.size()),
              static_cast<ssize_t>(worked_data.size()));
    close(s.data);
    const int status = s.wait_status();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(visible(dir.read("SALIDA.TXT")), visible(worked_results));
}

TEST(Replacing, ASignalInTheMiddleLeavesTheOldFileAndNothingElse) {
    TempDir dir;
    dir.write("SALIDA.TXT", old_results);
    Started s = start_on_a_data_pipe(dir, "SALIDA.TXT");
    ASSERT_GE(s.data, 0);
    // The case record and one node: the header and the echo are written, then the run waits for
    // the second node.
    const std::string first = "1.0 3.0\n0.2 0.0\n";
    ASSERT_EQ(write(s.data, first.data(), first.size()), static_cast<ssize_t>(first.size()));
    bool replacing = false;
    for (int i = 0; i < 500 && !replacing; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        replacing = names_in(dir).size() > 3;  // ENTRADA.DAT, SALIDA.TXT, respuestas
    }
    EXPECT_TRUE(replacing) << "the run did not begin the new results";
    kill(s.pid, SIGTERM);
    const int status = s.wait_status();
    close(s.data);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(visible(dir.read("SALIDA.TXT")), visible(old_results));
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"ENTRADA.DAT", "SALIDA.TXT", "respuestas"}));
}

// Two runs that replace the same file at once each leave a whole table: the file holds one of
// the two, never a mixture.
TEST(Replacing, TwoRunsAtOnceLeaveOneWholeTable) {
    TempDir dir;
    std::string b = "2.0 25.0\n";
    for (int i = 0; i < 24; ++i) b += "0.0 0.2\n";
    dir.write("a.dat", largest_data);
    dir.write("b.dat", b);
    ASSERT_EQ(run_plovek(dir, answers("a.dat", "a.txt")).status, 0);
    ASSERT_EQ(run_plovek(dir, answers("b.dat", "b.txt")).status, 0);
    const std::string table_a = dir.read("a.txt"), table_b = dir.read("b.txt");
    dir.write("SALIDA.TXT", old_results);
    for (int round = 0; round < 10; ++round) {
        std::thread other([&] { run_plovek(dir, answers("b.dat", "SALIDA.TXT")); });
        run_plovek(dir, answers("a.dat", "SALIDA.TXT"));
        other.join();
        const std::string now = dir.read("SALIDA.TXT");
        EXPECT_TRUE(now == table_a || now == table_b) << visible(now);
    }
}

TEST(Pipes, ResultsToAPipeWithoutAReaderAreReported) {
    TempDir dir;
    dir.write("ENTRADA.DAT", worked_data);
    mkfifo(dir.file("SALIDA.TXT").c_str(), 0600);
    const auto r = run_plovek(dir, answers("ENTRADA.DAT", "SALIDA.TXT"));
    EXPECT_EQ(visible(r.err), visible(report("SUBIMP(164)", "F6421: OPEN", "SALIDA.TXT",
                                             "file read-only or locked against writing")));
    EXPECT_EQ(r.status, 1);
}

// AUX writes through handle 3 as inherited: appended to a log opened for appending, and a
// report for a handle that may not be written.
TEST(Auxiliary, AuxWritesThroughTheInheritedHandle) {
    struct Case {
        const char* what;
        void (*prepare)();
        int status;
        std::string log;
        std::string err;
    };
    const std::string table = worked_results;
    const Case cases[] = {
        {"appending", [] { dup2(open("aux.log", O_WRONLY | O_APPEND), 3); }, 0,
         " registro anterior\r\n" + table, ""},
        {"read only", [] { dup2(open("aux.log", O_RDONLY), 3); }, 1, " registro anterior\r\n",
         report("SUBIMP(175)", "F6421: CLOSE", "AUX", "file read-only or locked against writing")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("ENTRADA.DAT", worked_data);
        dir.write("aux.log", " registro anterior\r\n");
        ChildOptions options;
        options.input = {answers("ENTRADA.DAT", "AUX")};
        options.prepare = c.prepare;
        const auto r = run_child(dir, options);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(visible(r.err), visible(c.err));
        EXPECT_EQ(visible(dir.read("aux.log")), visible(c.log));
    }
}

TEST(Opening, ALoopOfLinksIsReportedAsNotFound) {
    TempDir dir;
    dir.write("ENTRADA.DAT", worked_data);
    fs::create_symlink("bucle", dir.path() / "bucle");
    const auto r = run_plovek(dir, answers("ENTRADA.DAT", "bucle"));
    EXPECT_EQ(visible(r.err), visible(report("SUBIMP(164)", "F6416: OPEN", "bucle",
                                             "file not found")));
    EXPECT_EQ(r.status, 1);
}

// On a pipe the end-of-file mark is an ordinary character: at the menu it is an answer that
// does not convert, and the menu is shown again.
TEST(EndOfFileMark, OnAPipeTheMarkIsAnAnswerLikeAnyOther) {
    TempDir dir;
    dir.write("ENTRADA.DAT", worked_data);
    const auto r = run_plovek(dir, "ENTRADA.DAT\nSALIDA.TXT\n\x1a\nx\n1\n");
    EXPECT_EQ(visible(r.out), visible(banner + results_prompt + menu + menu + menu + dots +
                                      close_down("ENTRADA.DAT", "SALIDA.TXT") + stop_text));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(visible(dir.read("SALIDA.TXT")), visible(worked_results));
}

}  // namespace
