// Whole runs of plovek: the four paths of a run, the dialog, the data-line filter and the
// run-time error reports, compared byte for byte.
#include <gtest/gtest.h>

#include <ostream>

#include <optional>

#include "e2e/transcript.h"
#include "support/child.h"

namespace {

using namespace e2e;
using testing_support::TempDir;
using testing_support::visible;

// The rows below fill this struct by position, so a new or moved field has to be matched in every
// row.
struct RunCase {
    const char* name;
    // An empty string and nullopt are different cases: the first writes a file of zero bytes, the
    // second writes none and leaves the program to find it missing.
    std::optional<std::string> data;  // ENTRADA.DAT, when the case has one
    // All that is typed, as one text. It may stop short, to end the input in the middle of the
    // dialog, or run past the dialog when the data themselves come from CON.
    std::string answers;
    std::string out;
    std::string err;
    // In the rows below, 0 is a solved case, 1 a run-time error with its report on standard error,
    // and 2 a run that closes down normally without solving: no data, data cut short or too many
    // nodes.
    int status;
    // Not always the results file: some rows name ENTRADA.DAT here, to check whether the program
    // created it.
    std::string results_name;            // file to check after the run ("" for none)
    std::optional<std::string> results;  // its exact bytes; nullopt: it must not exist
};

// A row is shown by its name in the test listing.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

// The answers in the order in which the dialog asks for them: input name, results name, menu
// choice. An empty fnout still sends its line, which is how a row asks for the default XX.TXT. The
// worked case expects the same results with 0 and with 1.
std::string answers(const std::string& fnin, const std::string& fnout, const std::string& style = "0") {
    return fnin + "\n" + fnout + "\n" + style + "\n";
}

// The report of input that runs out, on a data file or on the console (CON). The rows that use it
// expect standard output to stop where the run was, followed by a bare line end and no closing
// text.
std::string eof_report(const std::string& where, const std::string& name) {
    return "\r\n" + where + " : run-time error F6501: READ(" + name + ")\r\n- end of file encountered\r\n";
}

// Fits only the rows that type these two names exactly; the others call close_down themselves,
// because it shows the names as typed. It must stay above run_cases, which copies it while being
// initialized: constants of one file are initialized in the order they are written.
const std::string normal_end = close_down("ENTRADA.DAT", "SALIDA.TXT") + stop_text;

// Some rows sit just past a limit. 26.0 insulators have 25 inner nodes, one more than the 24 that
// fit. 1.5 insulators are taken as 1, which leaves no inner node and the full voltage on that one.
// A first value of 0 is replaced by 1, as the header shows. With one inner node and -2 to earth,
// the only pivot is 1 + 1 - 2 = 0, hence the singular matrix.
const RunCase run_cases[] = {
    {"worked_case", worked_data, answers("ENTRADA.DAT", "SALIDA.TXT", "1"), dialog + normal_end,
     "", 0, "SALIDA.TXT", worked_results},
    {"no_data_empty_file", "", answers("ENTRADA.DAT", "SALIDA.TXT"), dialog + normal_end, "", 2,
     "SALIDA.TXT", ""},
    {"no_data_only_comments", "* one\nC two\n*", answers("ENTRADA.DAT", "SALIDA.TXT"),
     dialog + normal_end, "", 2, "SALIDA.TXT", ""},
    {"missing_data_file_is_created_empty", std::nullopt, answers("ENTRADA.DAT", "SALIDA.TXT"),
     dialog + normal_end, "", 2, "ENTRADA.DAT", ""},
    {"too_many_nodes", "1.0 26.0\n", answers("ENTRADA.DAT", "SALIDA.TXT"),
     dialog +
         "\r\n  la dimension del programa es          24"
         "\r\n  y los datos la superan          25"
         "\r\n  el problema no puede resolverse." +
         normal_end,
     "", 2, "SALIDA.TXT", ""},
    {"too_large_for_an_integer", "1.0 3E9\n", answers("ENTRADA.DAT", "SALIDA.TXT"),
     dialog +
         "\r\n  la dimension del programa es          24"
         "\r\n  y los datos la superan: N - 1 excede el mayor entero"
         "\r\n  el problema no puede resolverse." +
         normal_end,
     "", 2, "SALIDA.TXT", ""},
    {"data_cut_short", "1.0 4.0\n0.5 0.25\n* no more nodes\n", answers("ENTRADA.DAT", "SALIDA.TXT"),
     dialog + normal_end, "", 2, "SALIDA.TXT",
     header("    1.00000   4.00000") + records({"     .50000    .25000"})},
    {"defaults_and_single_inner_node", "0 2\n0 0\n", answers("ENTRADA.DAT", "SALIDA.TXT"),
     dialog + normal_end, "", 0, "SALIDA.TXT",
     header("    1.00000   2.00000") + records({"     .00000    .00000"}) + heading(" 2") +
         records({"          1   .500000         0    1   .500000",
                  "          2  1.000000         1    2   .500000"})},
    {"single_insulator_without_inner_nodes", "2.0 1.5\n", answers("ENTRADA.DAT", "SALIDA.TXT"),
     dialog + normal_end, "", 0, "SALIDA.TXT",
     header("    2.00000   1.50000") + heading(" 1") +
         records({"          1  1.000000         0    1  1.000000"})},
    {"comments_between_records_and_an_unread_tail",
     "* a\nC b\n1.0 3.0\n* c\n1.0 0.0\nC d\n*e\n1.0 0.0\nthis tail is never read\n",
     answers("ENTRADA.DAT", "SALIDA.TXT", "1"), dialog + normal_end, "", 0, "SALIDA.TXT",
     worked_results},
    {"lower_case_c_is_a_data_line", "c not a comment\n", answers("ENTRADA.DAT", "SALIDA.TXT"),
     dialog + "\r\n",
     "\r\nPLOVEK(41) : run-time error F6103: READ(ENTRADA.DAT)\r\n- invalid REAL\r\n", 1,
     "SALIDA.TXT", ""},
    {"blank_then_star_is_a_data_line", "1.0 3.0\n *x\n", answers("ENTRADA.DAT", "SALIDA.TXT"),
     dialog + "\r\n",
     "\r\nPLOVEK(67) : run-time error F6502: READ(ENTRADA.DAT)\r\n"
     "- positive integer expected in repeat field\r\n",
     1, "SALIDA.TXT", header("    1.00000   3.00000")},
    {"one_value_record_goes_on_into_a_comment_line", "1.0 3.0\n1.0\n* 2.0\n",
     answers("ENTRADA.DAT", "SALIDA.TXT"), dialog + "\r\n",
     "\r\nPLOVEK(67) : run-time error F6502: READ(ENTRADA.DAT)\r\n"
     "- positive integer expected in repeat field\r\n",
     1, "SALIDA.TXT", header("    1.00000   3.00000")},
    {"empty_line_is_a_data_line", "1.0 2.0\n\n0.5 0.5\n", answers("ENTRADA.DAT", "SALIDA.TXT"),
     dialog + normal_end, "", 0, "SALIDA.TXT",
     header("    1.00000   2.00000") + records({"     .50000    .50000"}) + heading(" 2") +
         records({"          1   .500000         0    1   .500000",
                  "          2  1.000000         1    2   .500000"})},
    {"end_of_file_inside_a_node_record", "1.0 3.0\n1.0 0.0\n1.0\n",
     answers("ENTRADA.DAT", "SALIDA.TXT"), dialog + "\r\n",
     eof_report("PLOVEK(67)", "ENTRADA.DAT"), 1, "SALIDA.TXT",
     header("    1.00000   3.00000") + records({"    1.00000    .00000"})},
    {"invalid_real_in_the_case_record", "1.0 x\n", answers("ENTRADA.DAT", "SALIDA.TXT"),
     dialog + "\r\n",
     "\r\nPLOVEK(41) : run-time error F6103: READ(ENTRADA.DAT)\r\n- invalid REAL\r\n", 1,
     "SALIDA.TXT", ""},
    {"singular_equations_end_with_a_report", "1 2\n-2 0\n", answers("ENTRADA.DAT", "SALIDA.TXT"),
     dialog + "\r\n",
     "\r\nPLOVEK(76) : run-time error F6700: SOLVE(INVMAT)\r\n"
     "- singular matrix: a pivot of the elimination is zero\r\n",
     1, "SALIDA.TXT", header("    1.00000   2.00000") + records({"   -2.00000    .00000"})},
    {"overflowing_equations_end_with_a_report", "1 2\n3e38 3e38\n",
     answers("ENTRADA.DAT", "SALIDA.TXT"), dialog + "\r\n",
     "\r\nPLOVEK(76) : run-time error F6701: SOLVE(INVMAT)\r\n"
     "- value out of range: the nodal equations are nearly singular or too large\r\n",
     1, "SALIDA.TXT", header("    1.00000   2.00000") + records({" ********************"})},
    {"input_ends_at_the_first_name", std::nullopt, "", banner + "\r\n",
     eof_report("SUBIMP(136)", "CON"), 1, "", std::nullopt},
    {"input_ends_at_the_results_name", std::nullopt, "ENTRADA.DAT\n",
     banner + results_prompt + "\r\n", eof_report("SUBIMP(144)", "CON"), 1, "ENTRADA.DAT",
     std::nullopt},
    {"input_ends_at_the_menu", worked_data, "ENTRADA.DAT\nSALIDA.TXT\n",
     banner + results_prompt + menu + "\r\n", eof_report("SUBIMP(161)", "CON"), 1, "", std::nullopt},
    {"blank_input_name_twice_repeats_the_banner", worked_data,
     "\n    \nENTRADA.DAT\nSALIDA.TXT\n0\n",
     banner + banner_again + banner_again + results_prompt + menu + dots + normal_end, "", 0,
     "SALIDA.TXT", worked_results},
    {"menu_letter_then_seven", worked_data, "ENTRADA.DAT\nSALIDA.TXT\nx\n7\n",
     banner + results_prompt + menu + menu + dots + normal_end, "", 0, "SALIDA.TXT",
     worked_results},
    {"menu_empty_line_and_twelve", worked_data, "ENTRADA.DAT\nSALIDA.TXT\n\n",
     dialog + normal_end, "", 0, "SALIDA.TXT", worked_results},
    {"empty_results_name_gives_xx_txt", worked_data, answers("ENTRADA.DAT", ""),
     dialog + close_down("ENTRADA.DAT", "XX.TXT") + stop_text, "", 0, "XX.TXT", worked_results},
    {"names_shown_as_typed", worked_data, answers("  ENTRADA.DAT", "salida.txt"),
     dialog + close_down("  ENTRADA.DAT", "salida.txt") + stop_text, "", 0, "salida.txt",
     worked_results},
    {"results_to_nul", worked_data, answers("ENTRADA.DAT", "nul"),
     dialog + close_down("ENTRADA.DAT", "nul") + stop_text, "", 0, "NUL", std::nullopt},
    {"results_name_equal_to_input_name", worked_data, answers("ENTRADA.DAT", " entrada.dat"),
     dialog + "\r\n",
     "\r\nSUBIMP(164) : run-time error F6413: OPEN(entrada.dat)\r\n"
     "- file already connected to a different unit\r\n",
     1, "", std::nullopt},
    {"results_in_a_missing_directory", worked_data, answers("ENTRADA.DAT", "no/such/dir.txt"),
     dialog + "\r\n",
     "\r\nSUBIMP(164) : run-time error F6416: OPEN(no/such/dir.txt)\r\n- file not found\r\n", 1,
     "", std::nullopt},
    {"input_from_the_console_cannot_step_back", std::nullopt,
     "CON\nSALIDA.TXT\n0\n1.0 3.0\n", dialog + "\r\n",
     "\r\nSUBIMP(190) : run-time error F6400: BACKSPACE(CON)\r\n"
     "- BACKSPACE illegal on terminal device\r\n",
     1, "SALIDA.TXT", ""},
};

// Holds no state: each row makes its own directory, so the rows can run in any order or alone.
class WholeRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(WholeRun, GivesTheExactBytes) {
    const RunCase& c = GetParam();
    TempDir dir;
    // A line counts as a comment only with * or a capital C in its first column, and only where a
    // record may begin. A lower-case c, a blank before the star and an empty line are all data,
    // and a record that lacks its second value reads on into a comment line and fails there.
    if (c.data) dir.write("ENTRADA.DAT", *c.data);
    // Once the answers are used up the program meets the end of its input, which the input_ends
    // rows rely on.
    auto r = testing_support::run_plovek(dir, c.answers);
    EXPECT_EQ(visible(r.out), visible(c.out)) << "[stdout]";
    EXPECT_EQ(visible(r.err), visible(c.err)) << "[stderr]";
    EXPECT_EQ(r.status, c.status);
    // Rows that stop before any results file is opened, or that cannot open it, leave the name
    // empty and check only the streams and the status.
    if (!c.results_name.empty()) {
        // An empty string is still a value: the file must exist and hold nothing, as when a run
        // fails on its first record. The ASSERT keeps a missing file from being read.
        if (c.results) {
            ASSERT_TRUE(dir.exists(c.results_name)) << c.results_name;
            EXPECT_EQ(visible(dir.read(c.results_name)), visible(*c.results)) << "[results]";
        } else {
            // For example, input that ends at the results name must not have created ENTRADA.DAT,
            // although that name was already given.
            EXPECT_FALSE(dir.exists(c.results_name)) << c.results_name;
        }
    }
}

// The row names become part of the test names, so gtest needs them unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Paths, WholeRun, ::testing::ValuesIn(run_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
