// plovek-informe at the edges of its files: an output that is the results file or another
// output under any name, outputs replaced whole or not at all, outputs that are no regular file,
// a results file too large to be one, and a standard output that cannot be written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "informe/options.h"
#include "support/informe-run.h"

namespace {

namespace fs = std::filesystem;

using testing_support::ChildOptions;
using testing_support::ChildResult;
using testing_support::plovek_results;
using testing_support::run_child;
using testing_support::run_informe;
using testing_support::StringCase;
using testing_support::TempDir;

const StringCase six{1.0, 6.0, {0.1, 0.1, 0.1, 0.1, 0.1}, {0.0, 0.02, 0.05, 0.15, 0.4}};

// 24 inner nodes, the most there are: the largest results file, and outputs of a few KiB.
const StringCase twenty_five{1.0, 25.0, std::vector<double>(24, 0.08), std::vector<double>(24, 0.01)};

// Runs plovek-informe with changes to how the child is started. setup may be null; it is called
// last, on options already filled, so it can override them. It is a plain function pointer, so the
// lambdas given in the tables cannot capture anything.
ChildResult run_informe_with(const TempDir& dir, const std::vector<std::string>& args,
                             void (*setup)(ChildOptions&), const std::string& input = "") {
    ChildOptions options;
    options.executable = PLOVEK_INFORME_EXE;
    options.arguments = args;
    options.input = {input};
    if (setup) setup(options);
    return run_child(dir, options);
}

// The names in a directory, without the captured standard output and error.
std::set<std::string> entries(const fs::path& dir) {
    // A set, because a directory is iterated in no specified order and the snapshots are compared
    // whole. Subdirectories count only by their name: what is inside them needs a call of its own.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        // A run may create these two captures between one snapshot and the next, which would look
        // like files left behind.
        if (name != ".stdout" && name != ".stderr") names.insert(name);
    }
    return names;
}

// Follows links, so for a link this is the mode of the file it leads to.
fs::perms mode_of(const fs::path& p) { return fs::status(p).permissions(); }

// Descriptor `fd` of the child opened on `name` of its directory.
void reopen(int fd, const char* name, int flags) {
    // The mode matters only with O_CREAT, which no caller here passes. If the open fails the
    // descriptor stays as it was.
    const int f = open(name, flags, 0644);
    // When fd was closed before, open may return that same number; closing it then would undo the
    // redirection.
    if (f >= 0 && f != fd) {
        dup2(f, fd);
        close(f);
    }
}

// The whole text of standard error for a wrong command line. The usage line is taken from the
// program's own header, so a change of its wording needs no change here.
std::string usage_error(const std::string& message) {
    return "plovek-informe: " + message + "\n" + std::string(informe::usage_line) +
           "Para mas informacion: plovek-informe --help\n";
}

struct Alias {
    const char* name;
    std::vector<std::string> args;  // "@" stands for the directory's absolute path
    void (*setup)(ChildOptions&);
    std::string message;
};

void PrintTo(const Alias& c, std::ostream* os) { *os << c.name; }

class Aliases : public testing::TestWithParam<Alias> {};

// Replaces every @, searching again from the front after each one, so the directory's path must
// not contain an @ itself.
std::string in_dir(std::string s, const TempDir& dir) {
    for (std::size_t at; (at = s.find('@')) != std::string::npos;) s.replace(at, 1, dir.path().string());
    return s;
}

// Whatever the names, the results file and the outputs are refused as one file when the host
// says they are, before anything is read or written.
TEST_P(Aliases, OneFileUnderTwoNamesIsRefusedLikeOneName) {
    const Alias& c = GetParam();
    TempDir dir;
    // Kept to compare byte by byte after the run, as a refusal must leave the results file as it
    // was.
    const std::string results = plovek_results(dir, "r", six.data());
    dir.write("otro.txt", "otro\n");
    // A symbolic link has its own name but leads to r.txt, while the hard link below is a second
    // name of the same file, with no path to follow.
    fs::create_symlink("r.txt", dir.path() / "enlace.txt");
    fs::create_hard_link(dir.path() / "r.txt", dir.path() / "duro.txt");
    // t.csv does not exist, so there is no file identity to compare: the match can come only from
    // following the link to the name it would create. cadena adds a second step, cadena to colgado
    // to t.csv.
    fs::create_symlink("t.csv", dir.path() / "colgado");
    fs::create_symlink("colgado", dir.path() / "cadena");
    fs::create_directory(dir.path() / "sub");
    // A relative target is resolved from the directory of the link, so this one means nuevo.svg
    // beside r.txt and not inside sub.
    fs::create_symlink("../nuevo.svg", dir.path() / "sub" / "arriba");
    // Taken once the links are in place, so that any later difference is the program's doing.
    const auto before = entries(dir.path());

    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(in_dir(a, dir));
    const ChildResult run = run_informe_with(dir, args, c.setup);
    // Status 2 is for a refused command line; the failures in reading or writing tested further
    // down end with 1.
    EXPECT_EQ(run.status, 2) << "[" << c.name << "]";
    EXPECT_EQ(run.out, "") << "[" << c.name << "]";
    EXPECT_EQ(run.err, usage_error(in_dir(c.message, dir))) << "[" << c.name << "]";
    // In the rows that redirect descriptor 1 to a file the captured output is empty whatever
    // happens, so it is the contents of r.txt and otro.txt that show nothing was printed.
    EXPECT_EQ(dir.read("r.txt"), results) << "[" << c.name << "]";
    EXPECT_EQ(dir.read("otro.txt"), "otro\n") << "[" << c.name << "]";
    // Also shows that no dangling link was followed to create its target.
    EXPECT_EQ(entries(dir.path()), before) << "[" << c.name << "]";
    EXPECT_EQ(entries(dir.path() / "sub"), std::set<std::string>{"arriba"}) << "[" << c.name << "]";
}

// Messages repeat names as typed, not resolved. For two outputs the options come in the order csv,
// svg, anillo, whatever the order of the arguments, and the file shown is that of the second:
// --anillo cadena --csv ./t.csv gives "--csv y --anillo" and cadena. Standard output is reopened
// with O_APPEND and without O_TRUNC, so the opening itself leaves the file intact.
INSTANTIATE_TEST_SUITE_P(
    Names, Aliases,
    testing::Values(
        Alias{"otra grafia", {"r.txt", "--csv", "./r.txt"}, nullptr,
              "--csv ./r.txt es el propio archivo de resultados"},
        Alias{"ruta absoluta", {"r.txt", "--svg", "@/r.txt"}, nullptr,
              "--svg @/r.txt es el propio archivo de resultados"},
        Alias{"enlace simbolico", {"enlace.txt", "--anillo", "r.txt"}, nullptr,
              "--anillo r.txt es el propio archivo de resultados"},
        Alias{"enlace duro", {"duro.txt", "--csv", "r.txt"}, nullptr,
              "--csv r.txt es el propio archivo de resultados"},
        Alias{"entrada estandar", {"-", "--csv", "duro.txt"},
              [](ChildOptions& o) { o.prepare = [] { reopen(0, "r.txt", O_RDONLY); }; },
              "--csv duro.txt es el propio archivo de resultados"},
        Alias{"salida estandar anadida a los resultados", {"r.txt"},
              [](ChildOptions& o) { o.prepare = [] { reopen(1, "r.txt", O_WRONLY | O_APPEND); }; },
              "la salida estandar es el propio archivo de resultados"},
        Alias{"salida estandar y una salida", {"r.txt", "--svg", "otro.txt"},
              [](ChildOptions& o) { o.prepare = [] { reopen(1, "otro.txt", O_WRONLY | O_APPEND); }; },
              "la salida estandar y --svg nombran el mismo archivo otro.txt"},
        Alias{"enlace colgado a otra salida", {"r.txt", "--csv", "t.csv", "--svg", "colgado"}, nullptr,
              "--csv y --svg nombran el mismo archivo colgado"},
        Alias{"cadena de enlaces colgada", {"r.txt", "--anillo", "cadena", "--csv", "./t.csv"}, nullptr,
              "--csv y --anillo nombran el mismo archivo cadena"},
        Alias{"enlace colgado en otro directorio", {"r.txt", "--svg", "nuevo.svg", "--anillo", "sub/arriba"},
              nullptr, "--svg y --anillo nombran el mismo archivo sub/arriba"}),
    [](const testing::TestParamInfo<Alias>& info) { return "row" + std::to_string(info.index); });

// Past a file size limit no output is made: the old ones stay as they were, a new one is not
// made, no temporary file is left, and each is reported.
TEST(Replacing, AFileSizeLimitKeepsTheOldOutputsAndLeavesNothingBehind) {
    TempDir dir;
    plovek_results(dir, "r", twenty_five.data());
    // The same summary without a limit, to prove below that the failed outputs do not cut it
    // short.
    const ChildResult plain = run_informe(dir, {"r.txt"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    // Two outputs have an old file and a.dat has none, so one run covers both keeping and not
    // creating.
    dir.write("t.csv", "tabla anterior\n");
    dir.write("g.svg", "grafico anterior\n");
    const auto before = entries(dir.path());

    // 1000 bytes lies between the summary, which has to fit, and the tables and drawings of 25
    // insulators, which must not.
    const ChildResult run = run_informe_with(dir, {"r.txt", "--csv", "t.csv", "--svg", "g.svg", "--anillo", "a.dat"},
                                             [](ChildOptions& o) { o.file_size = 1000; });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, plain.out) << "the summary is shorter than the limit";
    // Three lines, so a failed output does not stop the ones after it from being tried.
    EXPECT_EQ(run.err,
              "plovek-informe: t.csv: no se puede escribir: supera el limite de tamano de los archivos\n"
              "plovek-informe: g.svg: no se puede escribir: supera el limite de tamano de los archivos\n"
              "plovek-informe: a.dat: no se puede escribir: supera el limite de tamano de los archivos\n");
    EXPECT_EQ(dir.read("t.csv"), "tabla anterior\n");
    EXPECT_EQ(dir.read("g.svg"), "grafico anterior\n");
    EXPECT_EQ(entries(dir.path()), before);
}

// A replaced output keeps the permissions of the file it replaces, a link leads to the file
// that is replaced and stays a link, and a new output has the permissions the umask leaves.
TEST(Replacing, TheNewFileTakesThePlaceOfTheOldOne) {
    TempDir dir;
    plovek_results(dir, "r", six.data());
    // The contents expected below come from a run into new files, so this test does not depend on
    // the format of the table or the drawing.
    const ChildResult reference = run_informe(dir, {"r.txt", "--csv", "ref.csv", "--svg", "ref.svg"});
    ASSERT_EQ(reference.status, 0) << reference.err;
    dir.write("t.csv", "tabla anterior\n");
    // 0620 and 0604 both lose bits under the umask of 027 set below: a file merely created with
    // either mode would end as 0600. Finding them unchanged shows that the old permissions were
    // put back in full.
    fs::permissions(dir.path() / "t.csv", fs::perms(0620));
    fs::create_directory(dir.path() / "sub");
    dir.write("sub/g.svg", "grafico anterior\n");
    fs::permissions(dir.path() / "sub" / "g.svg", fs::perms(0604));
    fs::create_symlink("sub/g.svg", dir.path() / "enlace.svg");
    const auto before = entries(dir.path());

    // The umask is set in the child, so the files this test writes itself are not affected.
    const ChildResult run = run_informe_with(dir, {"r.txt", "--csv", "t.csv", "--svg", "enlace.svg", "--anillo", "a.dat"},
                                             [](ChildOptions& o) { o.prepare = [] { umask(027); }; });
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dir.read("t.csv"), dir.read("ref.csv"));
    EXPECT_EQ(mode_of(dir.path() / "t.csv"), fs::perms(0620));
    // The link must keep its text, and the new drawing must be in sub; replacing the link by a
    // regular file would fail here.
    EXPECT_EQ(fs::read_symlink(dir.path() / "enlace.svg"), "sub/g.svg");
    EXPECT_EQ(dir.read("sub/g.svg"), dir.read("ref.svg"));
    EXPECT_EQ(mode_of(dir.path() / "sub" / "g.svg"), fs::perms(0604));
    // A new file asks for 0666, and 0666 without the bits of 027 is 0640.
    EXPECT_EQ(mode_of(dir.path() / "a.dat"), fs::perms(0640));
    auto expected = before;
    expected.insert("a.dat");
    EXPECT_EQ(entries(dir.path()), expected);
    // sub holds the file that is really replaced, so a temporary file left beside it would show
    // here and not in the listing above.
    EXPECT_EQ(entries(dir.path() / "sub"), std::set<std::string>{"g.svg"});
}

// Renaming over a file needs permission on the directory only, which this one gives. The refusal
// therefore has to come from the permissions of t.csv itself.
TEST(Replacing, AnOutputWithoutWritePermissionIsNotReplaced) {
    TempDir dir;
    plovek_results(dir, "r", six.data());
    dir.write("t.csv", "tabla anterior\n");
    fs::permissions(dir.path() / "t.csv", fs::perms(0444));
    const ChildResult run = run_informe(dir, {"r.txt", "--csv", "t.csv"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "plovek-informe: t.csv: no se puede escribir: permiso denegado\n");
    EXPECT_EQ(dir.read("t.csv"), "tabla anterior\n");
    EXPECT_EQ(mode_of(dir.path() / "t.csv"), fs::perms(0444));
}

struct Special {
    const char* name;
    const char* output;
    const char* reason;  // empty: written
};

void PrintTo(const Special& c, std::ostream* os) { *os << c.name; }

class NotRegular : public testing::TestWithParam<Special> {};

// An output that is no regular file is written where it is, or reported: never waited on, and
// never replaced by a file.
TEST_P(NotRegular, AnOutputThatIsNoRegularFileIsWrittenDirectlyOrReported) {
    const Special& c = GetParam();
    TempDir dir;
    plovek_results(dir, "r", six.data());
    // Opening a pipe for writing normally waits until a reader comes, and none ever does here: a
    // program that waited would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(dir.file("tuberia").c_str(), 0644), 0);
    fs::create_directory(dir.path() / "carpeta");
    // Each link leads to the other, so following them never reaches a file. Neither needs its
    // target to exist when it is made.
    fs::create_symlink("bucle-b", dir.path() / "bucle-a");
    fs::create_symlink("bucle-a", dir.path() / "bucle-b");
    const auto before = entries(dir.path());
    const ChildResult run = run_informe(dir, {"r.txt", "--csv", c.output});
    const std::string reason = c.reason;
    EXPECT_EQ(run.status, reason.empty() ? 0 : 1) << "[" << c.name << "]";
    EXPECT_EQ(run.err, reason.empty() ? "" : "plovek-informe: " + std::string(c.output) +
                                                 ": no se puede escribir: " + reason + "\n")
        << "[" << c.name << "]";
    // The names alone would not reveal a pipe replaced by a regular file or a file left in the
    // folder, hence the two checks after this one.
    EXPECT_EQ(entries(dir.path()), before) << "[" << c.name << "]";
    EXPECT_TRUE(fs::is_fifo(dir.path() / "tuberia")) << "[" << c.name << "]";
    EXPECT_TRUE(fs::is_empty(dir.path() / "carpeta")) << "[" << c.name << "]";
}

// /dev/full opens normally and fails each write for lack of space, so that row tests an error met
// after the output is open, while the rows below it have no place to write to.
INSTANTIATE_TEST_SUITE_P(
    Outputs, NotRegular,
    testing::Values(Special{"/dev/null", "/dev/null", ""},
                    Special{"/dev/full", "/dev/full", "no queda espacio en el disco"},
                    Special{"tuberia sin lector", "tuberia", "no tiene lector"},
                    Special{"directorio", "carpeta", "es un directorio"},
                    Special{"bucle de enlaces", "bucle-a", "los enlaces simbolicos forman un bucle"}),
    [](const testing::TestParamInfo<Special>& info) { return "row" + std::to_string(info.index); });

struct Oversized {
    const char* name;
    std::vector<std::string> args;
    void (*setup)(ChildOptions&);
    std::string input;
    // The input as the message names it, which for - is not the argument itself.
    const char* shown;
};

void PrintTo(const Oversized& c, std::ostream* os) { *os << c.name; }

class TooLarge : public testing::TestWithParam<Oversized> {};

// No results file is larger than one of 24 inner nodes, whose records all have fixed lengths:
// anything longer, endless input included, is refused once that much is read.
TEST_P(TooLarge, AnInputLongerThanTheLargestResultsFileIsRefused) {
    const Oversized& c = GetParam();
    TempDir dir;
    // The limit in the expected message is the size of this file, measured and not written as a
    // number, so it follows any change in the listing.
    const std::string largest = plovek_results(dir, "grande", twenty_five.data());
    // Together with the next file this fixes the limit exactly: that size is accepted and one byte
    // more, a trailing space, is refused.
    ASSERT_EQ(run_informe(dir, {"grande.txt"}).status, 0) << "the largest results file is taken";
    dir.write("grande-mas.txt", largest + " ");
    const ChildResult run = run_informe_with(dir, c.args, c.setup, c.input);
    EXPECT_EQ(run.status, 1) << "[" << c.name << "]";
    EXPECT_EQ(run.out, "") << "[" << c.name << "]";
    EXPECT_EQ(run.err, "plovek-informe: " + std::string(c.shown) + ": el archivo pasa de " +
                           std::to_string(largest.size()) +
                           " bytes, el tamano del mayor archivo de resultados de plovek (24 nudos "
                           "interiores)\n")
        << "[" << c.name << "]";
}

// /dev/zero never ends and reports no useful size, so its rows finish only if the reading itself
// stops at the limit. The pipe carries 1 << 20 = 1048576 line feeds, far past the limit but
// finite.
INSTANTIATE_TEST_SUITE_P(
    Inputs, TooLarge,
    testing::Values(
        Oversized{"un byte de mas", {"grande-mas.txt"}, nullptr, "", "grande-mas.txt"},
        Oversized{"/dev/zero", {"/dev/zero"}, nullptr, "", "/dev/zero"},
        Oversized{"/dev/zero por la entrada estandar", {"-"},
                  [](ChildOptions& o) { o.prepare = [] { reopen(0, "/dev/zero", O_RDONLY); }; }, "",
                  "(entrada estandar)"},
        Oversized{"1 MiB por una tuberia", {"-"}, nullptr, std::string(1 << 20, '\n'), "(entrada estandar)"}),
    [](const testing::TestParamInfo<Oversized>& info) { return "row" + std::to_string(info.index); });

struct LostOutput {
    const char* name;
    std::vector<std::string> args;
    void (*setup)(ChildOptions&);
    const char* reason;
};

void PrintTo(const LostOutput& c, std::ostream* os) { *os << c.name; }

class StandardOutput : public testing::TestWithParam<LostOutput> {};

// Standard error must hold this one line and nothing else, for help and version as for the
// summary. What was printed is not checked, since it has gone to a device or a closed descriptor.
TEST_P(StandardOutput, AFailedWriteIsReportedWithStatus1) {
    const LostOutput& c = GetParam();
    TempDir dir;
    plovek_results(dir, "r", six.data());
    const ChildResult run = run_informe_with(dir, c.args, c.setup);
    EXPECT_EQ(run.status, 1) << "[" << c.name << "]";
    EXPECT_EQ(run.err, "plovek-informe: (salida estandar): no se puede escribir: " + std::string(c.reason) + "\n")
        << "[" << c.name << "]";
}

void full_output(ChildOptions& o) {
    o.prepare = [] { reopen(1, "/dev/full", O_WRONLY); };
}

// The last row starts the child with descriptor 1 closed rather than full, so the write fails for
// another reason and the message changes with it.
INSTANTIATE_TEST_SUITE_P(
    Failures, StandardOutput,
    testing::Values(LostOutput{"resumen en /dev/full", {"r.txt"}, full_output, "no queda espacio en el disco"},
                    LostOutput{"resumen con kV en /dev/full", {"r.txt", "--kv", "66.4"}, full_output,
                               "no queda espacio en el disco"},
                    LostOutput{"ayuda en /dev/full", {"--help"}, full_output, "no queda espacio en el disco"},
                    LostOutput{"version en /dev/full", {"--version"}, full_output, "no queda espacio en el disco"},
                    LostOutput{"salida cerrada", {"--version"}, [](ChildOptions& o) { o.closed = {1}; },
                               "no esta abierto"}),
    [](const testing::TestParamInfo<LostOutput>& info) { return "row" + std::to_string(info.index); });

}  // namespace
