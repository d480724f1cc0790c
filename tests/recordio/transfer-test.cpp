// Tests of record transfer: carriage control and the deferred line end on a device, the reading
// of files (a last line without line end, the end-of-file mark, records across buffers), the
// step back over the record just read, console lines that arrive in pieces or mark the end of
// the input, and the statement options that catch a failure.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "recordio/forked-run.h"
#include "recordio/recordio.h"
#include "recordio/unit-io.h"
#include "support/sandbox.h"

namespace {

using recordio::Options;
using recordio_tests::ForkedOptions;
using recordio_tests::note;
using recordio_tests::read_record;
using recordio_tests::run_forked;
using recordio_tests::write_record;
using testing_support::TempDir;
using testing_support::visible;
using namespace std::string_literals;

struct CarriageCase {
    const char* device;
    std::vector<std::string> records;
    std::string sent;  // the exact bytes on the printer handle, the Close included
};

const std::string long_text = std::string(131, 'a') + std::string(8, 'b');
const std::string full_text = std::string(131, 'c');

const CarriageCase carriage_cases[] = {
    {"PRN", {" one"}, "one\r\n"},
    {"PRN", {" one", " two"}, "one\r\ntwo\r\n"},
    {"PRN", {"xone", "*two"}, "one\r\ntwo\r\n"},
    {"PRN", {"0one"}, "\r\none\r\n"},
    {"PRN", {" one", "0two"}, "one\r\n\r\ntwo\r\n"},
    {"PRN", {"1one"}, "\r\n\f\b \rone\r\n"},
    {"PRN", {" one", "1two"}, "one\r\n\f\b \rtwo\r\n"},
    {"PRN", {"+one"}, "\rone\r\n"},
    {"PRN", {" one", "+two"}, "one\rtwo\r\n"},
    {"PRN", {""}, "\r\n"},
    {"PRN", {" one", "", " two"}, "one\r\n\r\ntwo\r\n"},
    {"PRN", {"0"}, "\r\n\r\n"},
    {"PRN", {" " + long_text}, long_text + "\r\n"},
    {"PRN", {" one", "0" + long_text, " two"}, "one\r\n\r\n" + long_text + "\r\ntwo\r\n"},
    {"PRN", {"1" + full_text, "+x"}, "\r\n\f\b \r" + full_text + "\rx\r\n"},
    {"PRN", {"+" + full_text + "d"}, "\r" + full_text + "d\r\n"},
    {"LPT1", {" one", "0two", "1three", "+four"},
     "one\r\n\r\ntwo\r\n\f\b \rthree\rfour\r\n"},
};

// A device takes each record's first character as its carriage control and sends the record's
// line end only before the next record or at the Close: before the Close the printer has
// everything but the last CR LF.
TEST(DeviceRecords, FirstCharacterIsCarriageControl) {
    for (const CarriageCase& c : carriage_cases) {
        std::string shown;
        for (const std::string& r : c.records) shown += "[" + r + "]";
        SCOPED_TRACE(std::string(c.device) + " " + shown);
        TempDir dir;
        auto r = run_forked(dir, {}, [&] {
            recordio::open({}, 7, c.device);
            for (const std::string& record : c.records) write_record(7, record);
            note(dir.read(".printer") + "|");
            recordio::close({}, 7);
            note("closed");
        });
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(visible(r.notes), visible(c.sent.substr(0, c.sent.size() - 2) + "|closed"));
        EXPECT_EQ(visible(r.printer), visible(c.sent));
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
    }
}

struct FileReadCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> records;  // then the end of file
};

const std::string block_record = std::string(1021, 'b');

const FileReadCase file_read_cases[] = {
    {"CR LF records", "a\r\nbb\r\n", {"a", "bb"}},
    {"LF records", "a\nbb\n", {"a", "bb"}},
    {"empty file", "", {}},
    {"empty lines", "\r\n\n", {"", ""}},
    {"last line without line end", "a\r\nbb", {"a", "bb"}},
    {"only a line without line end", "bb", {"bb"}},
    {"end-of-file mark after the last line", "a\r\nbb\r\n\x1a", {"a", "bb"}},
    {"end-of-file mark ends the last line", "a\r\nbb\x1a", {"a", "bb"}},
    {"several marks and zeros", "a\r\n\x1a\x1a\0\0"s, {"a"}},
    {"only the mark", "\x1a", {}},
    {"mark inside a record is data", "a\x1a" "b\r\n", {"a\x1a" "b"}},
    {"record across the end of the first block", "a\r\n" + block_record + "b\r\nc\r\n",
     {"a", block_record + "b", "c"}},
    {"block ends a last line without line end", "a\r\n" + block_record, {"a", block_record}},
    {"last line without line end in the second block", "a\r\n" + block_record + "bb",
     {"a", block_record + "bb"}},
    {"record longer than a block", std::string(2500, 'l') + "\r\nz\r\n",
     {std::string(2500, 'l'), "z"}},
};

TEST(FileRecords, ReadUpToTheEndOfFile) {
    for (const FileReadCase& c : file_read_cases) {
        SCOPED_TRACE(std::string("[") + c.what + "]");
        TempDir dir;
        dir.write("data.txt", c.bytes);
        recordio::open({}, 7, dir.file("data.txt"));
        std::vector<std::string> got;
        std::string text;
        for (std::size_t k = 0; k <= c.records.size(); ++k) {
            if (read_record(7, text, {.end_return = true}) != 0) break;
            got.push_back(text);
        }
        std::int16_t again = read_record(7, text, {.end_return = true});
        recordio::close({}, 7);
        EXPECT_EQ(got, c.records);
        EXPECT_EQ(again, -1) << "a read after the end of file";
        EXPECT_EQ(visible(dir.read("data.txt")), visible(c.bytes));
    }
}

// A read after writes first writes the buffer and finds the end of the file; a write after
// that goes on at the end.
TEST(FileRecords, ReadAfterWritesFindsTheEnd) {
    TempDir dir;
    recordio::open({}, 7, dir.file("data.txt"));
    write_record(7, " A");
    std::string text;
    EXPECT_EQ(read_record(7, text, {.end_return = true}), -1);
    EXPECT_EQ(visible(dir.read("data.txt")), visible(" A\r\n"));
    write_record(7, " B");
    recordio::close({}, 7);
    EXPECT_EQ(visible(dir.read("data.txt")), visible(" A\r\n B\r\n"));
}

// Free-form values whose blanks, digits, comma or line end meet the end of the first block of
// the file: the values are read whole wherever the block ends, and the next read begins with
// the next record.
TEST(FileRecords, FreeFormValuesAcrossTheEndOfABlock) {
    const std::string record = "1.25, 2.5\r\n";
    for (std::size_t blanks = 1024 - record.size() - 2; blanks <= 1030; ++blanks) {
        SCOPED_TRACE(std::to_string(blanks) + " blanks");
        TempDir dir;
        dir.write("data.txt", std::string(blanks, ' ') + record + "3 4\r\n");
        recordio::open({}, 7, dir.file("data.txt"));
        float first[2] = {0.0f, 0.0f};
        float second[2] = {0.0f, 0.0f};
        recordio::read_list({}, 7, {recordio::item(first[0]), recordio::item(first[1])});
        recordio::read_list({}, 7, {recordio::item(second[0]), recordio::item(second[1])});
        recordio::close({}, 7);
        EXPECT_EQ(first[0], 1.25f);
        EXPECT_EQ(first[1], 2.5f);
        EXPECT_EQ(second[0], 3.0f);
        EXPECT_EQ(second[1], 4.0f);
    }
}

struct BackspaceCase {
    const char* what;
    std::string bytes;
    int reads;                         // records read before the step back
    std::vector<std::string> records;  // what the reads after it give, up to the end of file
};

const std::string first_block = std::string(1000, 'x');
const std::string boundary_record = std::string(1022, 'x');

const BackspaceCase backspace_cases[] = {
    {"after the first record", "ab\r\ncd\r\n", 1, {"ab", "cd"}},
    {"after the second record", "ab\r\ncd\r\n", 2, {"cd"}},
    {"before any read", "ab\r\ncd\r\n", 0, {"ab", "cd"}},
    {"LF records", "ab\ncd\nef\n", 2, {"cd", "ef"}},
    {"empty record", "ab\r\n\r\ncd\r\n", 2, {"", "cd"}},
    {"last line without line end", "ab\r\ncd", 2, {"cd"}},
    {"record that starts in the block before", first_block + "\r\n" + std::string(100, 'y') + "\r\n",
     2, {std::string(100, 'y')}},
    {"record that starts a block", boundary_record + "\r\nyy\r\nzz\r\n", 2, {"yy", "zz"}},
    {"first record reaching into the second block", std::string(1500, 'w') + "\r\nv\r\n", 1,
     {std::string(1500, 'w'), "v"}},
    {"record over three blocks", "a\r\n" + std::string(3000, 'z') + "\r\n", 2,
     {std::string(3000, 'z')}},
};

// The step back returns to the start of the record just read, loading earlier blocks as needed.
TEST(FileRecords, BackspaceRereadsTheRecordJustRead) {
    for (const BackspaceCase& c : backspace_cases) {
        SCOPED_TRACE(std::string("[") + c.what + "]");
        TempDir dir;
        dir.write("data.txt", c.bytes);
        recordio::open({}, 7, dir.file("data.txt"));
        std::string text;
        for (int k = 0; k < c.reads; ++k) read_record(7, text);
        recordio::backspace({}, 7);
        std::vector<std::string> got;
        for (std::size_t k = 0; k <= c.records.size(); ++k) {
            if (read_record(7, text, {.end_return = true}) != 0) break;
            got.push_back(text);
        }
        recordio::close({}, 7);
        EXPECT_EQ(got, c.records);
    }
}

// A read of the console, with its options; noted as its status and, when it completes, the
// value read: an integer of one digit or the record's text.
struct ConsoleRead {
    bool digit;
    Options options;
};

void read_and_note(std::int32_t unit, const ConsoleRead& read) {
    std::string shown;
    std::int16_t status;
    if (read.digit) {
        std::int32_t value = -99;
        status = recordio::read({}, unit, recordio_tests::digit_fmt, {recordio::item(value)},
                                read.options);
        shown = std::to_string(value);
    } else {
        std::string text;
        status = read_record(unit, text, read.options);
        shown = "[" + text + "]";
    }
    note(std::to_string(status) + (status == 0 ? " " + shown : "") + "|");
}

constexpr ConsoleRead text_read{false, {}};
constexpr ConsoleRead text_on_error{false, {.error_return = true}};
constexpr ConsoleRead digit_read{true, {}};
constexpr ConsoleRead digit_at_end{true, {.end_return = true}};
constexpr ConsoleRead digit_on_error{true, {.error_return = true}};

struct ConsoleCase {
    const char* what;
    std::vector<std::string> pieces;  // standard input, sent with pauses between the pieces
    std::vector<ConsoleRead> reads;
    std::string notes;
};

const ConsoleCase console_cases[] = {
    {"line in two pieces", {"AB", "C\n"}, {text_read}, "0 [ABC]|"},
    {"two lines in three pieces", {"ab", "c\nde", "f\n"}, {text_read, text_read},
     "0 [abc]|0 [def]|"},
    {"last line without line end", {"ab", "c"}, {text_read, digit_at_end}, "0 [abc]|-1|"},
    {"line longer than the buffer", {std::string(200, 'L') + "\n7\n"}, {text_read, digit_read},
     "0 [" + std::string(200, 'L') + "]|0 7|"},
    {"rest of a line passed over", {"12\n3\n"}, {digit_read, digit_read}, "0 1|0 3|"},
    // On a pipe the end-of-file mark is an ordinary character, but as the trailing bytes of a
    // read.
    {"mark line is data", {"\x1a\n7\n"}, {digit_on_error, digit_read}, "6101|0 7|"},
    {"mark before its CR LF is data", {"5\x1a\r\n7\n"}, {digit_on_error, digit_read}, "0 5|0 7|"},
    {"mark line after a line is data", {"5\n\x1a\n7\n"}, {digit_read, digit_on_error, digit_read},
     "0 5|6101|0 7|"},
    {"mark as the last bytes of the input", {"5\n", "\x1a\x1a"}, {digit_read, digit_at_end},
     "0 5|-1|"},
    {"letter then seven", {"x\n7\n"}, {digit_on_error, digit_read}, "6101|0 7|"},
    {"letter then seven in pieces", {"x", "\n7", "\n"}, {digit_on_error, digit_read},
     "6101|0 7|"},
    {"end of the input stays the end", {}, {digit_at_end, digit_on_error}, "-1|-1|"},
};

TEST(ConsoleInput, LinesArriveWholeAndMarkTheEnd) {
    for (const ConsoleCase& c : console_cases) {
        SCOPED_TRACE(std::string("[") + c.what + "]");
        TempDir dir;
        ForkedOptions options;
        options.input = c.pieces;
        options.pause = std::chrono::milliseconds(60);
        auto r = run_forked(dir, options, [&] {
            for (const ConsoleRead& read : c.reads) read_and_note(recordio::console_unit, read);
        });
        EXPECT_EQ(visible(r.notes), visible(c.notes));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(visible(r.err), "");
        EXPECT_EQ(visible(r.out), "");
    }
}

// On a terminal an end of input typed at the start of a line is a read of no bytes: that read
// is an end of file, and the next read waits for a new line. A rejected line is not remembered
// either.
TEST(ConsoleInput, TypedEndOfInputIsNotRemembered) {
    if (!recordio_tests::terminal_available()) GTEST_SKIP() << "no pseudo-terminal";
    const ConsoleCase cases[] = {
        {"end of input, then a line", {"\x04", "7\n"}, {digit_at_end, digit_read}, "-1|0 7|"},
        {"end of input twice", {"\x04", "\x04", "7\n"}, {digit_at_end, digit_on_error, digit_read},
         "-1|-1|0 7|"},
        {"rest of a typed line passed over", {"12\n", "3\n"}, {digit_read, digit_read},
         "0 1|0 3|"},
        // The mark is typed after the terminal's literal-next character (Ctrl-V), as a user
        // types it where Ctrl-Z would stop the program.
        {"typed mark line ends the input", {"\x16\x1a\n", "7\n"}, {digit_at_end, digit_read},
         "-1|0 7|"},
        {"typed line ending in the mark", {"d.dat\x16\x1a\n", "7\n"},
         {digit_on_error, digit_read}, "-1|0 7|"},
        {"typed mark before other characters is data", {"\x16\x1a" "5\n", "7\n"},
         {digit_on_error, digit_read}, "6101|0 7|"},
        {"typed line longer than the buffer is rejected whole",
         {std::string(140, 'x') + "\n", "7\n"}, {text_on_error, digit_read}, "6407|0 7|"},
        {"typed line of the buffer's length less its line end", {std::string(131, 'y') + "\n"},
         {text_read}, "0 [" + std::string(131, 'y') + "]|"},
    };
    for (const ConsoleCase& c : cases) {
        SCOPED_TRACE(std::string("[") + c.what + "]");
        TempDir dir;
        ForkedOptions options;
        options.input = c.pieces;
        options.pause = std::chrono::milliseconds(60);
        options.terminal = true;
        auto r = run_forked(dir, options, [&] {
            for (const ConsoleRead& read : c.reads) read_and_note(recordio::console_unit, read);
        });
        EXPECT_EQ(visible(r.notes), visible(c.notes));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(visible(r.err), "");
    }
}

struct OptionCase {
    const char* name;                 // the unit's name
    std::string bytes;                // the file's contents
    std::vector<ConsoleRead> reads;
    std::string notes;
    std::string err;  // the report when a failure is not caught
};

const OptionCase option_cases[] = {
    {"data.txt", "", {digit_at_end, digit_at_end}, "-1|-1|", ""},
    {"data.txt", "", {digit_on_error}, "-1|", ""},
    {"data.txt", "5\n", {digit_at_end, digit_at_end}, "0 5|-1|", ""},
    {"data.txt", "x\n", {digit_on_error}, "6101|", ""},
    {"NUL", "", {digit_at_end, text_read}, "-1|",
     "\r\nrun-time error F6501: READ(NUL)\r\n- end of file encountered\r\n"},
    {"data.txt", "x\n", {digit_at_end}, "",
     "\r\nrun-time error F6101: READ(data.txt)\r\n- invalid INTEGER\r\n"},
};

// The end-of-file return catches only the end of file; the error return catches every failure.
TEST(StatementOptions, CatchTheirFailuresOnAFile) {
    for (const OptionCase& c : option_cases) {
        SCOPED_TRACE(std::string("[") + c.name + "] holding [" + c.bytes + "]");
        TempDir dir;
        dir.write("data.txt", c.bytes);
        auto r = run_forked(dir, {}, [&] {
            recordio::open({}, 7, c.name);
            for (const ConsoleRead& read : c.reads) read_and_note(7, read);
        });
        EXPECT_EQ(visible(r.notes), visible(c.notes));
        EXPECT_EQ(visible(r.err), visible(c.err));
        EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
    }
}

}  // namespace
