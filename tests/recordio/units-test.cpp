// Tests of the unit table: where an opened name leads (a file, a device handle, the console or
// nowhere), the refusal of a name that another unit holds, the reopening of a connected unit,
// what an opening does to an existing file, and the openings and unit numbers that end the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "recordio/forked-run.h"
#include "recordio/recordio.h"
#include "recordio/unit-io.h"
#include "support/sandbox.h"

namespace {

using recordio_tests::files_made;
using recordio_tests::note;
using recordio_tests::read_record;
using recordio_tests::run_forked;
using recordio_tests::upper;
using recordio_tests::write_record;
using testing_support::TempDir;
using testing_support::visible;

// Two records, as a device shows them (first column taken as carriage control, line ends
// deferred) and as a file keeps them.
const std::string on_device = "one\r\ntwo\r\n";
const std::string in_file = " one\r\n two\r\n";

struct DestinationCase {
    int unit;
    const char* name;  // as given to the opening
    std::string out, err, aux, printer;
    std::optional<std::string> file;  // the one file the opening made, holding in_file
};

const DestinationCase destination_cases[] = {
    {7, "PRN", "", "", "", on_device, std::nullopt},
    {7, "lpt1", "", "", "", on_device, std::nullopt},
    {7, "LPT1.DAT", "", "", "", on_device, std::nullopt},
    {7, "  Prn.Txt  ", "", "", "", on_device, std::nullopt},
    {7, "A:PRN", "", "", "", "", "A:PRN"},
    {7, "PRNX", "", "", "", "", "PRNX"},
    {7, "PRN.TXT.OLD", "", "", "", "", "PRN.TXT.OLD"},
    {7, "COM1", "", "", on_device, "", std::nullopt},
    {7, "line", "", "", on_device, "", std::nullopt},
    {7, "ERR", "", on_device, "", "", std::nullopt},
    {7, "CON", on_device, "", "", "", std::nullopt},
    {7, " con ", on_device, "", "", "", std::nullopt},
    {7, "cOn.DaT", on_device, "", "", "", std::nullopt},
    {7, "USER", on_device, "", "", "", std::nullopt},
    {6, "CON", on_device, "", "", "", std::nullopt},
    {6, "  con", on_device, "", "", "", std::nullopt},
    {6, "A:PRN", "", "", "", "", "A:PRN"},
    {7, "NUL", "", "", "", "", std::nullopt},
    {7, "nul.txt", "", "", "", "", std::nullopt},
    // A file connection on the auxiliary handle: the records keep their first column.
    {7, "AUX", "", "", in_file, "", std::nullopt},
};

TEST(Opening, NameLeadsToItsFileOrDevice) {
    for (const DestinationCase& c : destination_cases) {
        SCOPED_TRACE(std::string("[") + c.name + "] on unit " + std::to_string(c.unit));
        TempDir dir;
        auto r = run_forked(dir, {}, [&] {
            recordio::open({}, c.unit, c.name);
            write_record(c.unit, " one");
            write_record(c.unit, " two");
            recordio::close({}, c.unit);
            note("closed");
        });
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.notes, "closed");
        EXPECT_EQ(visible(r.out), visible(c.out));
        EXPECT_EQ(visible(r.err), visible(c.err));
        EXPECT_EQ(visible(r.aux), visible(c.aux));
        EXPECT_EQ(visible(r.printer), visible(c.printer));
        std::set<std::string> made;
        if (c.file) made.insert(*c.file);
        EXPECT_EQ(files_made(dir), made);
        if (c.file) {
            EXPECT_EQ(visible(dir.read(*c.file)), visible(in_file));
        }
    }
}

struct SameNameCase {
    const char* first;
    const char* second;
    const char* shown;  // the name in the report of a refusal; nullptr when both open
};

const SameNameCase same_name_cases[] = {
    {"data.txt", "DATA.TXT", "DATA.TXT"},
    {"Data.Txt", "   data.txt  ", "data.txt"},
    {"PRN", "prn.lst", "prn.lst"},
    {"lpt1.dat", "LPT1", "LPT1"},
    {"con", "CON", "CON"},
    {"NUL", "nul", nullptr},
    {"nul", "NUL.DAT", nullptr},
    {"PRN", "LPT1", nullptr},
    {"A:DATA.TXT", "DATA.TXT", nullptr},
    {"data.txt", "./data.txt", "./data.txt"},
    {"data.txt", "data.txt2", nullptr},
};

TEST(Opening, NameHeldByAnotherUnitIsRefused) {
    for (const SameNameCase& c : same_name_cases) {
        SCOPED_TRACE(std::string("[") + c.first + "] then [" + c.second + "]");
        TempDir dir;
        auto r = run_forked(dir, {}, [&] {
            recordio::open({}, 7, c.first);
            note("first;");
            recordio::open({}, 8, c.second);
            note("second;");
            recordio::close({}, 8);
            recordio::close({}, 7);
        });
        if (c.shown) {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.notes, "first;");
            EXPECT_EQ(visible(r.err),
                      visible(std::string("\r\nrun-time error F6413: OPEN(") + c.shown +
                              ")\r\n- file already connected to a different unit\r\n"));
        } else {
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.notes, "first;second;");
            EXPECT_EQ(r.err, "");
        }
    }
}

struct ReopenCase {
    std::string again;  // the second name of unit 7, after " A" was written on the first
    std::string first_file;
    std::optional<std::string> second_file;  // nullopt: the second name made no file
};

// Reopening a connected unit on its own name, in any letter case and with blanks, keeps the
// connection with its buffered record; another name closes the unit first.
TEST(Opening, ConnectedUnitKeepsItsNameOrIsClosedFirst) {
    TempDir dir;
    const std::string first = dir.file("data.txt"), second = dir.file("other.txt");
    const ReopenCase cases[] = {
        {first, " A\r\n B\r\n", std::nullopt},
        {"  " + upper(first) + "  ", " A\r\n B\r\n", std::nullopt},
        {second, " A\r\n", " B\r\n"},
    };
    for (const ReopenCase& c : cases) {
        SCOPED_TRACE("[" + c.again + "]");
        std::filesystem::remove(first);
        std::filesystem::remove(second);
        recordio::open({}, 7, first);
        write_record(7, " A");
        recordio::open({}, 7, c.again);
        EXPECT_EQ(visible(dir.read("data.txt")), visible(c.second_file ? c.first_file : ""));
        write_record(7, " B");
        recordio::close({}, 7);
        EXPECT_EQ(visible(dir.read("data.txt")), visible(c.first_file));
        EXPECT_EQ(dir.exists("other.txt"), c.second_file.has_value());
        if (c.second_file) {
            EXPECT_EQ(visible(dir.read("other.txt")), visible(*c.second_file));
        }
    }
}

struct ExistingFileCase {
    const char* what;
    std::optional<std::string> old;  // nullopt: no file before the opening
    int reads;                       // records read first (the last may be the end of file)
    std::vector<std::string> records;
    std::string after;
};

const std::string long_record = " " + std::string(2500, 'r');

const ExistingFileCase existing_file_cases[] = {
    {"missing file is created empty", std::nullopt, 0, {}, ""},
    {"nothing written keeps the old contents", "old\r\nolder\r\n", 0, {}, "old\r\nolder\r\n"},
    {"reading keeps the old contents", "a\r\nb\r\n", 1, {}, "a\r\nb\r\n"},
    {"end of file keeps the old contents", "a\r\n", 2, {}, "a\r\n"},
    {"first write replaces the contents", "old\r\nolder\r\n", 0, {" A"}, " A\r\n"},
    {"first write replaces a long file", std::string(3000, 'o'), 0, {" A"}, " A\r\n"},
    {"write after a read cuts after that record", "a\r\nb\r\nc\r\n", 1, {" X"}, "a\r\n X\r\n"},
    {"write after the end of file appends", "a\r\nb\r\n", 3, {" X"}, "a\r\nb\r\n X\r\n"},
    {"records keep their first column and end in CR LF", std::nullopt, 0,
     {" A", "", "B", "0C", long_record}, " A\r\n\r\nB\r\n0C\r\n" + long_record + "\r\n"},
};

TEST(Opening, ExistingFileIsReplacedOnlyByAWrite) {
    for (const ExistingFileCase& c : existing_file_cases) {
        SCOPED_TRACE(std::string("[") + c.what + "]");
        TempDir dir;
        if (c.old) dir.write("data.txt", *c.old);
        recordio::open({}, 7, dir.file("data.txt"));
        std::string text;
        for (int k = 0; k < c.reads; ++k) read_record(7, text, {.end_return = true});
        for (const std::string& r : c.records) write_record(7, r);
        recordio::close({}, 7);
        ASSERT_TRUE(dir.exists("data.txt"));
        EXPECT_EQ(visible(dir.read("data.txt")), visible(c.after));
    }
}

struct EndingCase {
    const char* what;
    std::function<void(recordio::Site)> statement;
    std::string err;  // "" when the statement completes
};

const std::string name_of_80 = std::string(76, 'n') + ".txt";
const std::string name_of_81 = std::string(77, 'n') + ".txt";
const std::string name_of_200 = std::string(196, 'n') + ".txt";

const EndingCase ending_cases[] = {
    {"missing directory", [](recordio::Site site) { recordio::open(site, 7, "  no/such/dir.txt "); },
     "\r\nSUBIMP(164) : run-time error F6416: OPEN(no/such/dir.txt)\r\n- file not found\r\n"},
    {"name of 80 characters", [](recordio::Site site) { recordio::open(site, 7, name_of_80); }, ""},
    {"name of 80 characters between blanks", [](recordio::Site site) { recordio::open(site, 7, "  " + name_of_80 + "  "); },
     ""},
    {"name of 81 characters", [](recordio::Site site) { recordio::open(site, 7, name_of_81); },
     "\r\nSUBIMP(164) : run-time error F6416: OPEN(" + name_of_81 + ")\r\n- file not found\r\n"},
    {"name of 200 characters", [](recordio::Site site) { recordio::open(site, 7, name_of_200); },
     "\r\nSUBIMP(164) : run-time error F6416: OPEN(" + name_of_200 + ")\r\n- file not found\r\n"},
    {"opening a unit beyond 16 bits", [](recordio::Site site) { recordio::open(site, 65536 + 7, "data.txt"); },
     "\r\nSUBIMP(164) : run-time error F6702: OPEN(data.txt)\r\n- unit number out of range\r\n"},
    {"writing a unit beyond 16 bits", [](recordio::Site site) { write_record(65536 + 6, " x", site); },
     "\r\nSUBIMP(164) : run-time error F6702: WRITE()\r\n- unit number out of range\r\n"},
    {"reading a unit below 16 bits",
     [](recordio::Site site) {
         std::string text;
         read_record(-32769, text, {}, site);
     },
     "\r\nSUBIMP(164) : run-time error F6702: READ()\r\n- unit number out of range\r\n"},
    {"closing a unit beyond 16 bits", [](recordio::Site site) { recordio::close(site, 1 << 20); },
     "\r\nSUBIMP(164) : run-time error F6702: CLOSE()\r\n- unit number out of range\r\n"},
    {"stepping back a unit beyond 16 bits", [](recordio::Site site) { recordio::backspace(site, 32768); },
     "\r\nSUBIMP(164) : run-time error F6702: BACKSPACE()\r\n- unit number out of range\r\n"},
    {"stepping back the printer",
     [](recordio::Site site) {
         recordio::open(site, 7, "PRN");
         recordio::backspace(site, 7);
     },
     "\r\nSUBIMP(164) : run-time error F6400: BACKSPACE(PRN)\r\n"
     "- BACKSPACE illegal on terminal device\r\n"},
    {"twenty units open",
     [](recordio::Site site) {
         for (int unit = 10; unit < 30; ++unit) recordio::open(site, unit, "f" + std::to_string(unit));
     },
     ""},
    {"a twenty-first unit",
     [](recordio::Site site) {
         for (int unit = 10; unit < 31; ++unit) recordio::open(site, unit, "f" + std::to_string(unit));
     },
     "\r\nSUBIMP(164) : run-time error F6417: OPEN(f30)\r\n- too many open files\r\n"},
};

// Names that the opening cannot take and unit numbers outside 16 bits end the run with a report
// (never a crash, never another unit); the longest name kept whole has 80 characters.
TEST(Opening, BadNameOrUnitEndsWithAReport) {
    for (const EndingCase& c : ending_cases) {
        SCOPED_TRACE(std::string("[") + c.what + "]");
        TempDir dir;
        auto r = run_forked(dir, {}, [&] {
            c.statement({"SUBIMP", 164});
            note("completed");
        });
        EXPECT_EQ(visible(r.err), visible(c.err));
        EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
        EXPECT_EQ(r.notes, c.err.empty() ? "completed" : "");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.printer, "");
    }
}

}  // namespace
