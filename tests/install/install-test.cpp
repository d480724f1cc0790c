// The installed tree of plovek: the program, the examples and the manual page where a user looks
// for them, a manual that renders without warnings and quotes the dialog as the program shows it,
// and an installed program that runs the shipped demonstration.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/child.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::visible;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string shell_word(const fs::path& path) { return "'" + path.string() + "'"; }

struct CommandResult {
    int status = -1;
    std::string out, err;
};

// Runs a shell command with its standard output and error kept in files of dir.
CommandResult run_command(const TempDir& dir, const std::string& command) {
    const std::string out = dir.file(".command-out"), err = dir.file(".command-err");
    int status = std::system((command + " >" + shell_word(out) + " 2>" + shell_word(err)).c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out), read_file(err)};
}

// Runs an executable in a directory as a script would, with the answers on a pipe.
CommandResult run_in(const TempDir& dir, const fs::path& directory, const std::string& executable,
                     const std::string& answers) {
    dir.write(".answers", answers);
    return run_command(dir, "cd " + shell_word(directory) + " && cat " +
                                shell_word(dir.file(".answers")) + " | " + shell_word(executable));
}

// Every test installs the build into a prefix of its own.
class Install : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string command = "cmake --install " + shell_word(PLOVEK_BUILD_DIR) +
                                    " --prefix " + shell_word(prefix());
        CommandResult r = run_command(dir, command);
        ASSERT_EQ(r.status, 0) << "[" << r.out << r.err << "]";
    }

    fs::path prefix() const { return dir.path() / "prefix"; }
    fs::path program() const { return prefix() / "bin" / "plovek"; }
    fs::path docs() const { return prefix() / "share" / "doc" / "plovek"; }
    fs::path manual(const std::string& page = "plovek.1") const {
        return prefix() / "share" / "man" / "man1" / page;
    }

    TempDir dir;
};

TEST_F(Install, TreeHoldsTheProgramTheExamplesAndTheManual) {
    ASSERT_TRUE(fs::is_regular_file(program()));
    EXPECT_NE(fs::status(program()).permissions() & fs::perms::others_exec, fs::perms::none);

    const fs::path examples = fs::path(PLOVEK_SOURCE_DIR) / "examples";
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(examples)) {
        if (entry.is_directory()) continue;
        const fs::path installed = docs() / "examples" / fs::relative(entry.path(), examples);
        EXPECT_TRUE(fs::is_regular_file(installed)) << "[" << installed << "]";
        EXPECT_EQ(read_file(installed), read_file(entry.path())) << "[" << installed << "]";
        ++count;
    }
    EXPECT_GT(count, 0);

    EXPECT_TRUE(fs::is_regular_file(prefix() / "bin" / "plovek-informe"));
    for (const char* page : {"plovek.1", "plovek-informe.1"}) {
        ASSERT_TRUE(fs::is_regular_file(manual(page))) << "[" << page << "]";
        EXPECT_EQ(read_file(manual(page)), read_file(fs::path(PLOVEK_SOURCE_DIR) / "docs" / page));
    }
}

TEST_F(Install, ManualsRenderWithoutWarnings) {
    for (const char* page : {"plovek.1", "plovek-informe.1"}) {
        CommandResult r = run_command(dir, "groff -man -Tutf8 -ww -z " + shell_word(manual(page)));
        EXPECT_EQ(r.status, 0) << "[" << page << ": " << r.err << "]";
        EXPECT_EQ(r.err, "") << "[" << page << "]";
    }
}

// The prompts and menu of the dialog, each line as the screen shows it, are in the manual: a
// changed text of the program or of the manual shows here.
TEST_F(Install, ManualQuotesTheDialogAsTheProgramShows) {
    CommandResult run = run_in(dir, docs(), program().string(), "examples/cadena-9.dat\nNUL\n0\n");
    ASSERT_EQ(run.status, 0) << "[" << run.err << "]";
    const std::size_t end_of_dialog = run.out.find("\r\n...\r\n");
    ASSERT_NE(end_of_dialog, std::string::npos) << "[" << visible(run.out) << "]";

    CommandResult page = run_command(dir, "groff -man -Tascii -P-cbou " + shell_word(manual()));
    ASSERT_EQ(page.status, 0) << "[" << page.err << "]";

    std::istringstream dialog(run.out.substr(0, end_of_dialog));
    std::string line;
    int checked = 0;
    while (std::getline(dialog, line)) {
        line.erase(line.find_last_not_of(" \r") + 1);
        if (line.empty()) continue;
        EXPECT_NE(page.out.find(line), std::string::npos) << "[" << line << "]";
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

// The demonstration, `plovek < examples/demo-answers.txt` in the installed documentation, with
// the answers on a pipe: the whole run on the screen, as the program in the build gives it.
TEST_F(Install, InstalledProgramRunsTheDemo) {
    const std::string answers = read_file(docs() / "examples" / "demo-answers.txt");
    ASSERT_FALSE(answers.empty());
    CommandResult installed = run_in(dir, docs(), program().string(), answers);
    CommandResult built = run_in(dir, docs(), PLOVEK_EXE, answers);

    EXPECT_EQ(installed.status, 0) << "[" << installed.err << "]";
    EXPECT_EQ(installed.err, "");
    // The conductor end of the string of 9 insulators, the last row of its results.
    EXPECT_NE(installed.out.find("\r\n         9  1.000000         8    9   .272375\r\n"),
              std::string::npos)
        << "[" << visible(installed.out) << "]";
    EXPECT_TRUE(installed.out.ends_with("Stop - Program terminated.\r\n"))
        << "[" << visible(installed.out) << "]";
    EXPECT_EQ(visible(installed.out), visible(built.out));
}

}  // namespace
