// Whole runs in a faulty environment (unwritable or missing destinations, missing devices and
// standard descriptors, a terminal, low limits, oversized input), each ending with a stop or one
// report and keeping in the results file the records written before a failure.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "e2e/transcript.h"
#include "support/child.h"

namespace {

using namespace e2e;
using testing_support::ChildOptions;
using testing_support::run_child;
using testing_support::TempDir;
using testing_support::visible;

// Builds the exact text of one report. The statement carries both the error code and the verb, so
// "PLOVEK(51)", "F6421: WRITE", "PRN" and refused give "PLOVEK(51) : run-time error F6421:
// WRITE(PRN)", with the message on a second line after "- ". The leading line end belongs to the
// report.
std::string report(const std::string& where, const std::string& statement, const std::string& name,
                   const std::string& message) {
    return "\r\n" + where + " : run-time error " + statement + "(" + name + ")\r\n- " + message +
           "\r\n";
}

const std::string refused = "file read-only or locked against writing";
// Expected with F6422 for the file-size limit as well as for /dev/full.
const std::string no_space = "no space left on device";
// Also the message for a path that goes through a regular file, and for AUX when descriptor 3 is
// missing.
const std::string not_found = "file not found";
// Expected when a directory is named as the input or as the results.
const std::string not_allowed = "access not allowed";
const std::string too_many = "too many open files";

// The final 0 answers the menu that follows the two names.
std::string answers(const std::string& fnin, const std::string& fnout) {
    return fnin + "\n" + fnout + "\n0\n";
}

// Fits only the runs that use these two names; cases with other names build their own ending from
// close_down.
const std::string normal_end = close_down("ENTRADA.DAT", "SALIDA.TXT") + stop_text;

// The records of a results file as a device receives them: each without its first column, the
// line end of one sent before the next, the last one's at the close.
std::string as_device(const std::string& file) {
    // For " A\r\n B\r\n" the first pass has p = 0 and e = 2 and adds "A", the second has p = 4 and
    // e = 6 and adds "\r\nB", and the return adds the last line end.
    std::string shown;
    for (std::size_t p = 0; p < file.size();) {
        std::size_t e = file.find("\r\n", p);
        // Each record needs at least its column character and a closing \r\n: the length e - p - 1
        // leaves out that column and would wrap round on an empty record.
        shown += (p == 0 ? "" : "\r\n") + file.substr(p + 1, e - p - 1);
        p = e + 2;
    }
    return shown + "\r\n";
}

// The count must not be negative, because it is converted to an unsigned size for the reservation.
// Reserving once spares the regrowth of inputs that reach megabytes.
std::string repeated(const std::string& line, int times) {
    std::string s;
    s.reserve(line.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) s += line;
    return s;
}

// The largest case: 24 inner nodes without stray capacitances, more than one buffer of results.
const std::string largest_data = "1.0 25.9\n" + repeated("0 0\n", 24);
// The header and the echo of all 24 nodes, without the table. The case with a file-size limit
// expects exactly the first 1024 bytes of this text.
const std::string largest_head =
    header("    1.00000  25.90000") + repeated(records({"     .00000    .00000"}), 24);

// Names of exactly 36 characters, the length that the dialog keeps of an answer.
const std::string long_input_name = "datos-de-la-cadena-de-aisladores.dat";
// With 60 more characters this name must be refused and asked for again; alone, at exactly 36, it
// must be accepted. The pair of answers tests both sides of the limit, as it does for the input
// name.
const std::string long_results_name = "resultados-de-la-cadena-aisladores.t";

// The results for a case record of 2.0 2.0 and one node of 0.5 0.5: two insulators with half the
// voltage each. Both repeat-count cases that succeed expect this same text, which is how 32768 is
// shown to act like 32767.
const std::string pair_results = header("    2.00000   2.00000") +
                                 records({"     .50000    .50000"}) + heading(" 2") +
                                 records({"          1   .500000         0    1   .500000",
                                          "          2  1.000000         1    2   .500000"});

using Arrange = void (*)(const TempDir&, ChildOptions&);

// One row of the table: what to set up, what to type and what must be found afterwards. The
// arrange member is a plain function pointer, so the lambdas in the table cannot capture and must
// work through the directory and options they are given.
struct EnvironmentCase {
    // Also becomes the last part of the test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    std::optional<std::string> data;  // ENTRADA.DAT, when the case has one
    std::string typed;                // standard input, in one piece
    Arrange arrange;                  // the fault: the directory and the child's settings
    std::optional<std::string> out;   // exact standard output; nullopt: not checked
    // Compared in every case, so "" demands that nothing was reported.
    std::string err;
    int status;
    std::string results_name;            // file to check after the run ("" for none)
    std::optional<std::string> results;  // its exact bytes; nullopt: it must not exist
};

// The place in each report tells when a fault must show. Results sent to /dev/full fail at the
// close with the small data, which fit in the buffer, but at a WRITE with the largest data, which
// do not. A limit of 5 open files already stops the input, SUBIMP(163); a limit of 6 lets it open
// and stops the results, SUBIMP(164). The rows use the constants above, which must stay defined
// before them, as initialization follows the order of definition.
const EnvironmentCase environment_cases[] = {
    {"results_to_a_read_only_file", worked_data, answers("ENTRADA.DAT", "SALIDA.TXT"),
     [](const TempDir& d, ChildOptions&) {
         // The old contents are there so that the check after the run can show they were left
         // alone.
         d.write("SALIDA.TXT", " resultados anteriores\r\n");
         // The refusal is expected from the first WRITE, not from OPEN.
         chmod(d.file("SALIDA.TXT").c_str(), 0444);
     },
     dialog + "\r\n", report("PLOVEK(51)", "F6421: WRITE", "SALIDA.TXT", refused), 1, "SALIDA.TXT",
     " resultados anteriores\r\n"},
    {"results_to_a_directory", worked_data, answers("ENTRADA.DAT", "SALIDA.TXT"),
     [](const TempDir& d, ChildOptions&) { mkdir(d.file("SALIDA.TXT").c_str(), 0755); },
     dialog + "\r\n", report("SUBIMP(164)", "F6414: OPEN", "SALIDA.TXT", not_allowed), 1, "",
     std::nullopt},
    {"results_to_a_full_device_fail_at_the_close", worked_data, answers("ENTRADA.DAT", "/dev/full"),
     [](const TempDir&, ChildOptions&) {}, dialog + close_down("ENTRADA.DAT", "/dev/full") + "\r\n",
     report("SUBIMP(175)", "F6422: CLOSE", "/dev/full", no_space), 1, "", std::nullopt},
    {"results_to_a_full_device_fail_when_the_buffer_fills", largest_data,
     answers("ENTRADA.DAT", "/dev/full"), [](const TempDir&, ChildOptions&) {}, dialog + "\r\n",
     report("PLOVEK(72)", "F6422: WRITE", "/dev/full", no_space), 1, "", std::nullopt},
    {"results_beyond_the_file_size_limit_keep_what_was_written", largest_data,
     answers("ENTRADA.DAT", "SALIDA.TXT"),
     [](const TempDir&, ChildOptions& o) { o.file_size = 1024; }, dialog + "\r\n",
     report("PLOVEK(90)", "F6422: WRITE", "SALIDA.TXT", no_space), 1, "SALIDA.TXT",
     largest_head.substr(0, 1024)},
    {"results_below_a_name_that_is_a_file", worked_data,
     answers("ENTRADA.DAT", "ENTRADA.DAT/SALIDA.TXT"), [](const TempDir&, ChildOptions&) {},
     dialog + "\r\n", report("SUBIMP(164)", "F6416: OPEN", "ENTRADA.DAT/SALIDA.TXT", not_found), 1,
     "ENTRADA.DAT", worked_data},
    {"input_below_a_missing_directory", std::nullopt, answers("falta/ENTRADA.DAT", "SALIDA.TXT"),
     [](const TempDir&, ChildOptions&) {}, dialog + "\r\n",
     report("SUBIMP(163)", "F6416: OPEN", "falta/ENTRADA.DAT", not_found), 1, "SALIDA.TXT",
     std::nullopt},
    {"input_that_is_a_directory", std::nullopt, answers("DATOS", "SALIDA.TXT"),
     [](const TempDir& d, ChildOptions&) { mkdir(d.file("DATOS").c_str(), 0755); }, dialog + "\r\n",
     report("SUBIMP(163)", "F6414: OPEN", "DATOS", not_allowed), 1, "SALIDA.TXT", std::nullopt},
    {"answers_longer_than_36_characters_are_asked_again", std::nullopt,
     long_input_name + repeated("X", 64) + "\n" + long_input_name + "\n" + long_results_name +
         repeated("Y", 60) + "\n" + long_results_name + "\n0\n",
     [](const TempDir& d, ChildOptions&) { d.write(long_input_name, worked_data); },
     banner + name_too_long + banner_again + results_prompt + name_too_long + results_prompt +
         menu + dots + close_down(long_input_name, long_results_name) + stop_text,
     "", 0, long_results_name, worked_results},
    {"terminal_line_longer_than_132_characters", std::nullopt, repeated("x", 133) + "\n",
     [](const TempDir&, ChildOptions& o) { o.terminal = true; }, banner + "\r\n",
     report("SUBIMP(136)", "F6407: READ", "CON", "terminal buffer overflow"), 1, "", std::nullopt},
    {"terminal_menu_line_longer_than_132_characters_asks_again", worked_data,
     "ENTRADA.DAT\nSALIDA.TXT\n" + repeated("1", 200) + "\n0\n",
     [](const TempDir&, ChildOptions& o) { o.terminal = true; },
     banner + results_prompt + menu + menu + dots + normal_end, "", 0, "SALIDA.TXT",
     worked_results},
    {"com1_reaches_descriptor_3", worked_data, answers("ENTRADA.DAT", "COM1"),
     [](const TempDir& d, ChildOptions& o) { o.auxiliary = d.file("aux.out"); },
     dialog + close_down("ENTRADA.DAT", "COM1") + stop_text, "", 0, "aux.out",
     as_device(worked_results)},
    {"line_with_an_extension_reaches_descriptor_3", worked_data, answers("ENTRADA.DAT", "Line.txt"),
     [](const TempDir& d, ChildOptions& o) { o.auxiliary = d.file("aux.out"); },
     dialog + close_down("ENTRADA.DAT", "Line.txt") + stop_text, "", 0, "aux.out",
     as_device(worked_results)},
    {"com1_without_descriptor_3", worked_data, answers("ENTRADA.DAT", "COM1"),
     [](const TempDir&, ChildOptions&) {}, dialog + "\r\n",
     report("PLOVEK(51)", "F6421: WRITE", "COM1", refused), 1, "", std::nullopt},
    {"line_without_descriptor_3", worked_data, answers("ENTRADA.DAT", "LINE"),
     [](const TempDir&, ChildOptions&) {}, dialog + "\r\n",
     report("PLOVEK(51)", "F6421: WRITE", "LINE", refused), 1, "", std::nullopt},
    {"aux_without_descriptor_3", worked_data, answers("ENTRADA.DAT", "AUX"),
     [](const TempDir&, ChildOptions&) {}, dialog + "\r\n",
     report("SUBIMP(164)", "F6416: OPEN", "AUX", not_found), 1, "", std::nullopt},
    {"printer_descriptor_open_for_reading_only", worked_data, answers("ENTRADA.DAT", "PRN"),
     [](const TempDir& d, ChildOptions& o) {
         // Created empty and compared with "" after the run, so a record that reached it would
         // show.
         d.write("printer.in", "");
         o.prepare = [] {
             // The relative name needs the temporary directory to be the current one when this
             // runs.
             int f = open("printer.in", O_RDONLY);
             // The open may itself return 4. Then dup2 would change nothing and the close would
             // take away the very descriptor the case needs.
             if (f != 4) {
                 dup2(f, 4);
                 close(f);
             }
         };
     },
     dialog + "\r\n", report("PLOVEK(51)", "F6421: WRITE", "PRN", refused), 1, "printer.in", ""},
    {"printer_pipe_without_a_reader", worked_data, answers("ENTRADA.DAT", "PRN"),
     [](const TempDir&, ChildOptions& o) {
         // A write to a pipe without a reader normally raises SIGPIPE, which would kill the
         // process. The case expects a report and status 1 instead, so the run has to survive the
         // signal.
         o.prepare = [] {
             int ends[2];
             // Leaves at once, without the exit handlers and buffer flushes of the test program.
             // Status 125 cannot be mistaken for the expected 1.
             if (pipe(ends) != 0) _exit(125);
             // This has to come before the dup2. It leaves the pipe without a reader, and if the
             // reading end happened to be number 4, closing it later would close the writing end
             // just placed there.
             close(ends[0]);
             // As above, a descriptor that is already 4 must be neither duplicated nor closed.
             if (ends[1] != 4) {
                 dup2(ends[1], 4);
                 close(ends[1]);
             }
         };
     },
     dialog + "\r\n", report("PLOVEK(51)", "F6421: WRITE", "PRN", refused), 1, "", std::nullopt},
    {"standard_input_closed", worked_data, "",
     [](const TempDir&, ChildOptions& o) { o.closed = {0}; }, banner + "\r\n",
     report("SUBIMP(136)", "F6500: READ", "CON", "file not open for reading or file locked"), 1, "",
     std::nullopt},
    {"standard_output_closed", worked_data, answers("ENTRADA.DAT", "SALIDA.TXT"),
     [](const TempDir&, ChildOptions& o) { o.closed = {1}; }, "",
     report("SUBIMP(129)", "F6421: WRITE", "CON", refused), 1, "SALIDA.TXT", std::nullopt},
    {"standard_error_closed_in_a_complete_run", worked_data, answers("ENTRADA.DAT", "SALIDA.TXT"),
     [](const TempDir&, ChildOptions& o) { o.closed = {2}; }, dialog + normal_end, "", 0,
     "SALIDA.TXT", worked_results},
    {"standard_error_closed_in_a_failing_run", "1.0 3.0\n1.0 0.0\n1.0 x\n",
     answers("ENTRADA.DAT", "SALIDA.TXT"), [](const TempDir&, ChildOptions& o) { o.closed = {2}; },
     dialog + "\r\n", "", 1, "SALIDA.TXT",
     header("    1.00000   3.00000") + records({"    1.00000    .00000"})},
    {"too_many_open_files_for_the_input_creates_nothing", std::nullopt,
     answers("ENTRADA.DAT", "SALIDA.TXT"),
     [](const TempDir&, ChildOptions& o) { o.open_files = 5; }, dialog + "\r\n",
     report("SUBIMP(163)", "F6417: OPEN", "ENTRADA.DAT", too_many), 1, "ENTRADA.DAT", std::nullopt},
    {"too_many_open_files_for_the_results_creates_nothing", worked_data,
     answers("ENTRADA.DAT", "SALIDA.TXT"),
     [](const TempDir&, ChildOptions& o) { o.open_files = 6; }, dialog + "\r\n",
     report("SUBIMP(164)", "F6417: OPEN", "SALIDA.TXT", too_many), 1, "SALIDA.TXT", std::nullopt},
    {"megabytes_of_comment_lines",
     repeated("* linea de comentario que solo ocupa lugar en el archivo\n", 60000) + "1.0 3.0\n" +
         repeated("C otra linea de comentario\n", 40000) + "1.0 0.0\n" + repeated("*\n", 100000) +
         "1.0 0.0\n",
     answers("ENTRADA.DAT", "SALIDA.TXT"), [](const TempDir&, ChildOptions&) {},
     dialog + normal_end, "", 0, "SALIDA.TXT", worked_results},
    {"one_comment_line_of_megabytes",
     "*" + repeated("comentario ", 400000) + "\n1.0 3.0\n1.0 0.0\n1.0 0.0\n",
     answers("ENTRADA.DAT", "SALIDA.TXT"), [](const TempDir&, ChildOptions&) {},
     dialog + normal_end, "", 0, "SALIDA.TXT", worked_results},
    {"value_text_of_300_characters", "1.0 3.0\n" + repeated("1", 300) + " 0.0\n",
     answers("ENTRADA.DAT", "SALIDA.TXT"), [](const TempDir&, ChildOptions&) {}, dialog + "\r\n",
     report("PLOVEK(67)", "F6103: READ", "ENTRADA.DAT", "invalid REAL"), 1, "SALIDA.TXT",
     header("    1.00000   3.00000")},
    {"repeat_count_32767", "32767*2.0\n32767*0.5\n", answers("ENTRADA.DAT", "SALIDA.TXT"),
     [](const TempDir&, ChildOptions&) {}, dialog + normal_end, "", 0, "SALIDA.TXT", pair_results},
    {"repeat_count_32768_is_held_as_32767", "32768*2.0\n32768*0.5\n",
     answers("ENTRADA.DAT", "SALIDA.TXT"), [](const TempDir&, ChildOptions&) {},
     dialog + normal_end, "", 0, "SALIDA.TXT", pair_results},
    {"repeat_count_of_10_to_the_12", "1000000000000*2.0\n", answers("ENTRADA.DAT", "SALIDA.TXT"),
     [](const TempDir&, ChildOptions&) {}, dialog + "\r\n",
     report("PLOVEK(41)", "F6100: READ", "ENTRADA.DAT", "INTEGER overflow on input"), 1,
     "SALIDA.TXT", ""},
};

// GoogleTest finds this overload by the argument's type and prints the case name in its messages
// instead of the bytes of the whole structure.
void PrintTo(const EnvironmentCase& c, std::ostream* os) {
    *os << c.name;
}

class Environment : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(Environment, EndsWithAStopOrOneReport) {
    const EnvironmentCase& c = GetParam();
    TempDir dir;
    // Without data the file is not created: the case either names another input, which arrange may
    // make, or needs ENTRADA.DAT to be missing.
    if (c.data) dir.write("ENTRADA.DAT", *c.data);
    ChildOptions options;
    options.input = {c.typed};
    // Comes after the data and the typed input are in place, so that a fault can act on them, and
    // before the options are read below.
    c.arrange(dir, options);
    // Only arrange sets the terminal option, so the test can be skipped no earlier than here.
    if (options.terminal && !testing_support::terminal_available())
        GTEST_SKIP() << "this host has no pseudo-terminal";
    auto r = run_child(dir, options);
    // An empty string still counts as an expectation: with standard output closed, the captured
    // text must be empty.
    if (c.out) {
        EXPECT_EQ(visible(r.out), visible(*c.out)) << "[stdout]";
    }
    EXPECT_EQ(visible(r.err), visible(c.err)) << "[stderr]";
    EXPECT_EQ(r.status, c.status);
    if (!c.results_name.empty()) {
        // An empty expected text and nullopt differ. With "" the file must exist and hold nothing,
        // as after the repeat count that overflows; with nullopt it must not exist at all.
        if (c.results) {
            // Stops the test here, so that a missing file is not read on the next line.
            ASSERT_TRUE(dir.exists(c.results_name)) << "[" << c.results_name << "]";
            EXPECT_EQ(visible(dir.read(c.results_name)), visible(*c.results)) << "[results]";
        } else {
            // For the input stopped by the limit on open files the name checked is ENTRADA.DAT
            // itself: the failed open must not have created it.
            EXPECT_FALSE(dir.exists(c.results_name)) << "[" << c.results_name << "]";
        }
    }
}

// Each row becomes a test of its own, such as
// Faults/Environment.EndsWithAStopOrOneReport/com1_reaches_descriptor_3, which can be picked out
// with a filter.
INSTANTIATE_TEST_SUITE_P(Faults, Environment, ::testing::ValuesIn(environment_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
