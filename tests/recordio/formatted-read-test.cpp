// Tests of the formatted read: text and integer fields from records of every length, the
// numbered failures of malformed integers, and where the next read begins.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "recordio/format-compile.h"
#include "recordio/formatted.h"
#include "recordio/text.h"
#include "support/memory-channel.h"

namespace {

using recordio::Failure;
using recordio::format;
using recordio::item;
using recordio::Item;
using recordio::Text;
using testing_support::MemorySource;

constexpr auto name_fmt = format<"(A36)">;
constexpr auto first_character_fmt = format<"(A1)">;
constexpr auto answer_fmt = format<"(I1)">;

TEST(FormattedRead, A36FillsTheNameFromShortEmptyAndLongLines) {
    struct Case {
        const char* data;
        const char* name;  // before its padding blanks
        const char* rest;
    };
    const Case cases[] = {
        {"A:ENTRADA.DAT\nNEXT\n", "A:ENTRADA.DAT", "NEXT\n"},
        {"\nNEXT\n", "", "NEXT\n"},
        {"   \n", "", ""},
        {"1234567890123456789012345678901234567890\nNEXT", "123456789012345678901234567890123456",
         "NEXT"},
        {"  LEADING BLANKS\r\nNEXT\r\n", "  LEADING BLANKS", "NEXT\r\n"},
    };
    for (const Case& c : cases) {
        MemorySource source(c.data);
        // The old content is not blank, so characters left over from it would show in the
        // comparison.
        Text<36> name("PREVIOUS CONTENT THAT MUST GO AWAY");
        const Item items[] = {item(name)};
        EXPECT_TRUE(recordio::read_formatted(source, name_fmt, items)) << "[" << c.data << "]";
        // The expected name goes through Text<36> as well, so both sides have their padding and
        // the blanks are compared too.
        EXPECT_EQ(name.view(), Text<36>(c.name).view()) << "[" << c.data << "]";
        EXPECT_EQ(source.rest(), c.rest) << "[" << c.data << "]";
    }
}

TEST(FormattedRead, TextFieldWiderOrNarrowerThanItsVariable) {
    struct Case {
        const char* data;
        const char* got;  // a variable of 3 characters
    };
    // A field narrower than the variable is stored at the left and filled up with blanks.
    const Case a1[] = {{"*abc\n", "*  "}, {"\n", "   "}, {"C\n", "C  "}};
    // A wider field gives its rightmost characters, after a short record has been filled with
    // blanks: ABCD becomes five characters with one blank at the end, and the last three are C, D
    // and a blank. From AB only blanks remain.
    const Case a5[] = {{"ABCDE\n", "CDE"}, {"ABCD\n", "CD "}, {"AB\n", "   "}, {"\n", "   "}};
    // Without a width, the field is as wide as the variable, here 3.
    const Case plain[] = {{"ABCDE\n", "ABC"}, {"A\n", "A  "}};
    auto check = [](recordio::FormatView fmt, const Case& c) {
        MemorySource source(c.data);
        char text[3] = {'x', 'y', 'z'};
        // The item is built by hand over a bare array, and its last member gives the variable's
        // length. There is no terminator, so the check below passes the length 3 explicitly.
        const Item items[] = {{recordio::ItemClass::character, text, 1, 3}};
        EXPECT_TRUE(recordio::read_formatted(source, fmt, items)) << "[" << c.data << "]";
        EXPECT_EQ(std::string(text, 3), c.got) << "[" << c.data << "]";
    };
    for (const Case& c : a1) check(first_character_fmt, c);
    for (const Case& c : a5) check(format<"(A5)">, c);
    for (const Case& c : plain) check(format<"(A)">, c);
}

TEST(FormattedRead, OneCharacterAnswerOfTheFilter) {
    struct Case {
        const char* data;
        char got;
        const char* rest;
    };
    // Leading blanks are not skipped: the line with a blank before C answers with the blank. The
    // rest of a comment line is dropped, so the numbers after it start a fresh record.
    const Case cases[] = {
        {"* comment\n1.0 3.0\n", '*', "1.0 3.0\n"}, {"\n1.0\n", ' ', "1.0\n"}, {" C\n", ' ', ""}};
    for (const Case& c : cases) {
        MemorySource source(c.data);
        Text<1> first("?");
        const Item items[] = {item(first)};
        EXPECT_TRUE(recordio::read_formatted(source, first_character_fmt, items));
        EXPECT_EQ(first.chars[0], c.got) << "[" << c.data << "]";
        EXPECT_EQ(source.rest(), c.rest) << "[" << c.data << "]";
    }
}

// A row sets either a value or a failure, and the empty braces in the tables stand for the one
// that is absent.
struct IntegerCase {
    const char* data;
    std::optional<std::int32_t> value;  // none: the read fails
    std::optional<Failure> failure;
};

// Reads one integer with the format from data into a variable that holds 99 before; the value
// is 99 again when the read is expected to fail.
void check_integer(recordio::FormatView fmt, const IntegerCase& c) {
    MemorySource source(c.data);
    std::int32_t value = 99;
    const Item items[] = {item(value)};
    const bool ok = recordio::read_formatted(source, fmt, items);
    EXPECT_EQ(ok, c.value.has_value()) << "[" << c.data << "]";
    // For a failing row this falls back to 99, which proves that the variable was not touched.
    EXPECT_EQ(value, c.value.value_or(99)) << "[" << c.data << "]";
    // Both sides are optional, so a successful row also checks that no failure was recorded.
    EXPECT_EQ(source.failure(), c.failure) << "[" << c.data << "]";
}

TEST(FormattedRead, MenuAnswerInI1) {
    // Only the first character counts: 27 gives 2, and a blank before the 5 gives 0. A blank field
    // or a lone sign reads as 0. An empty line is still a record and gives 0, whereas input with
    // no record at all is the end of the file.
    const IntegerCase cases[] = {
        {"2\n", 2, {}},
        {"\n", 0, {}},
        {"   \n", 0, {}},
        {"27\n", 2, {}},
        {" 5\n", 0, {}},
        {"-\n", 0, {}},
        {"x\n", {}, Failure::invalid_integer},
        {"", {}, Failure::end_of_file},
    };
    for (const IntegerCase& c : cases) check_integer(answer_fmt, c);
}

TEST(FormattedRead, MalformedIntegerFieldsGiveTheirNumberedFailure) {
    // The field of 40 is wider than each of these lines, so the whole line is examined. Blanks and
    // tabs between digits are skipped, and a comma ends the field. Overflow depends on the value,
    // not on the number of digits: 2^64 + 1 would wrap to 1 in 64 bits and must still be refused,
    // while leading zeros do no harm. A bad character outranks overflow, as the last row shows.
    const IntegerCase cases[] = {
        {"-2147483648\n", std::numeric_limits<std::int32_t>::min(), {}},
        {"+2147483647\n", std::numeric_limits<std::int32_t>::max(), {}},
        {"2147483648\n", {}, Failure::integer_overflow},
        {"-2147483649\n", {}, Failure::integer_overflow},
        {"99999999999999999999\n", {}, Failure::integer_overflow},
        {"18446744073709551617\n", {}, Failure::integer_overflow},  // 2^64 + 1
        {"0000000000000000000000000000042\n", 42, {}},
        {"  1 2 \t3\n", 123, {}},
        {"\t-7\n", -7, {}},
        {"+\n", 0, {}},
        {"12,345\n", 12, {}},
        {",5\n", 0, {}},
        {"+-1\n", {}, Failure::invalid_integer},
        {"--1\n", {}, Failure::invalid_integer},
        {"1-\n", {}, Failure::invalid_integer},
        {"1.5\n", {}, Failure::invalid_integer},
        {"1e3\n", {}, Failure::invalid_integer},
        {"99999999999x\n", {}, Failure::invalid_integer},
    };
    for (const IntegerCase& c : cases) check_integer(format<"(I40)">, c);
}

TEST(FormattedRead, IntegerFieldTakesOnlyItsWidth) {
    MemorySource source("12345678\nNEXT\n");
    std::int32_t a = 0, b = 0, c = 0;
    const Item items[] = {item(a), item(b), item(c)};
    // I2 takes 12, 1X passes the 3, I3 takes 456 and 2X passes 78. Nothing is left for I5, which
    // reads as blank and gives 0 without going on to the next record.
    ASSERT_TRUE(recordio::read_formatted(source, format<"(I2, 1X, I3, 2X, I5)">, items));
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 456);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(source.rest(), "NEXT\n");
}

TEST(FormattedRead, ACommaEndsTheFieldAndIsTakenWithIt) {
    // Each field may take five characters but stops at its comma. If the comma were left behind,
    // the second field would begin with it and read as 0.
    MemorySource source("1,22,3\n");
    std::int32_t a = 9, b = 9, c = 9;
    const Item items[] = {item(a), item(b), item(c)};
    ASSERT_TRUE(recordio::read_formatted(source, format<"(3I5)">, items));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 22);
    EXPECT_EQ(c, 3);
}

// Items are stored as they are read and not undone: the first keeps its 1 after the second fails
// on x. The third stays 9 although a valid digit is waiting for it.
TEST(FormattedRead, AFailedFieldEndsTheStatementAndLeavesLaterItemsAlone) {
    MemorySource source("1x3\nNEXT\n");
    std::int32_t a = 9, b = 9, c = 9;
    const Item items[] = {item(a), item(b), item(c)};
    EXPECT_FALSE(recordio::read_formatted(source, format<"(3I1)">, items));
    EXPECT_EQ(source.failure(), Failure::invalid_integer);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 9);
    EXPECT_EQ(c, 9);
}

TEST(FormattedRead, RecordBreaksAndSkipsMoveThroughTheRecords) {
    MemorySource source("abcdef\nghijkl\nmnop\nrest\n");
    Text<3> first, second;
    const Item items[] = {item(first), item(second)};
    // 2X passes ab and A3 takes cde. In the second record 10X goes beyond its six characters, so
    // A3 finds only blanks. The final slash moves on to mnop, which the end of the statement
    // consumes unread.
    ASSERT_TRUE(recordio::read_formatted(source, format<"(2X, A3/10X, A3/)">, items));
    EXPECT_EQ(first.view(), "cde");
    EXPECT_EQ(second.view(), "   ");
    EXPECT_EQ(source.rest(), "rest\n");
}

TEST(FormattedRead, EndOfFileInsideAFieldLeavesTheVariableAsItWas) {
    MemorySource source("");
    // An empty line would have blanked the variable; with no input at all, it keeps OLD and its
    // padding.
    Text<4> name("OLD");
    const Item items[] = {item(name)};
    EXPECT_FALSE(recordio::read_formatted(source, format<"(A4)">, items));
    EXPECT_EQ(source.failure(), Failure::end_of_file);
    EXPECT_EQ(name.view(), "OLD ");
}

// A field wider than the usual ones is gathered apart too: the variable takes a whole record,
// and stays as it was when the input ends inside the field.
TEST(FormattedRead, WideTextFieldChangesTheVariableOnlyWhenReadWhole) {
    const std::string line(300, 'w');
    struct Case {
        std::string data;
        bool read;
        std::string got;  // a variable of 400 characters
    };
    // Plain A asks for 400 characters here. The line feed ends the first record at 300 and the
    // rest is blank. The second input stops after 280 characters with no line feed, so the read
    // fails and none of them reach the variable.
    const Case plain[] = {
        {line + "\n", true, line + std::string(100, ' ')},
        {line.substr(0, 280), false, std::string(400, 'o')},
    };
    // The field ends at 300 characters, so the x after them is dropped with the rest of the
    // record.
    const Case a300[] = {
        {line + "x\n", true, line + std::string(100, ' ')},
        {line.substr(0, 280), false, std::string(400, 'o')},
    };
    auto check = [](recordio::FormatView fmt, const Case& c) {
        MemorySource source(c.data);
        std::string text(400, 'o');
        const Item items[] = {{recordio::ItemClass::character, text.data(), 1, 400}};
        EXPECT_EQ(recordio::read_formatted(source, fmt, items), c.read) << c.data.size();
        EXPECT_EQ(text, c.got) << c.data.size();
    };
    for (const Case& c : plain) check(format<"(A)">, c);
    for (const Case& c : a300) check(format<"(A300)">, c);
}

}  // namespace
