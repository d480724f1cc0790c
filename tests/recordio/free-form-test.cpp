// Tests of the free-form read (separators, null values, slash, repeat counts, line ends, quoted
// and parenthesized values, failures, where the next read begins) and of the free-form write.
#include "recordio/free-form.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/memory-channel.h"

namespace {

using recordio::error_number;
using recordio::Failure;
using recordio::item;
using recordio::Item;
using recordio::ItemClass;
using recordio::Text;
using testing_support::MemorySink;
using testing_support::MemorySource;

// No failure gives 0, so a completed read and a row that expects none compare equal, and a
// mismatch prints two plain numbers.
int number_of(std::optional<Failure> f) { return f ? error_number(*f) : 0; }

// Records shown on one line, a vertical bar standing for each line feed.
std::string shown(std::string text) {
    // The text came in by value, so the bars go into a copy and the caller's records stay as they
    // are. Carriage returns and tabs pass through unchanged.
    for (char& c : text) {
        if (c == '\n') c = '|';
    }
    return "[" + text + "]";
}

// The values of the two items before the read; a row expecting them expects them unchanged.
constexpr float old_first = -7.0f;
// Differs from old_first, so a value left in place cannot be confused with one that landed in the
// wrong item.
constexpr float old_second = -8.0f;

// A row that expects a failure leaves rest empty, and rest is then not compared. The two values
// are compared either way, so a failing row also states which items had been stored before the
// failure.
struct TwoRealsCase {
    std::string records;  // from the record at which the read starts
    float first;
    float second;
    std::optional<Failure> failure;
    std::string rest;  // where the next read begins, when the read completes
};

// Runs one read per row, from a source of its own, into two preset items. A null value shows up as
// the preset value still in place, which is how the rows tell "skipped" from "read".
void check_two_reals(const std::vector<TwoRealsCase>& cases) {
    for (const TwoRealsCase& c : cases) {
        SCOPED_TRACE("records " + shown(c.records));
        MemorySource source(c.records);
        float first = old_first;
        float second = old_second;
        const Item items[] = {item(first), item(second)};
        bool completed = recordio::read_free(source, items);
        // An empty optional means success, so its negation is the result the row expects from
        // read_free.
        EXPECT_EQ(completed, !c.failure);
        EXPECT_EQ(number_of(source.failure()), number_of(c.failure));
        // Exact comparison works because the values in the rows, such as 1.5, 150 and 1500, are
        // exact in binary floating point.
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
        if (!c.failure) {
            EXPECT_EQ(shown(source.rest()), shown(c.rest));
        }
    }
}

// In "1.0,,\n" the second comma closes an empty value, so second keeps -8. In "1* 5.0\n" the count
// with nothing after its asterisk is one null value for first, and 5.0 goes to second. Values left
// over in the last record, like the 3.0 in "1.0 2.0 3.0\n", are dropped with it, so the next read
// starts at NEXT. A second asterisk in one value fails whatever the counts are.
TEST(FreeRead, DocumentedEdgeCases) {
    check_two_reals({
        {"1.0 10\nNEXT\n", 1.0f, 10.0f, {}, "NEXT\n"},
        {"1.0,10\nNEXT\n", 1.0f, 10.0f, {}, "NEXT\n"},
        {"1.0 , 10\nNEXT\n", 1.0f, 10.0f, {}, "NEXT\n"},
        {"1.0\n10\nNEXT\n", 1.0f, 10.0f, {}, "NEXT\n"},
        {"1.0,,\nNEXT\n", 1.0f, old_second, {}, "NEXT\n"},
        {"1.0 / 7 8\nNEXT\n", 1.0f, old_second, {}, "NEXT\n"},
        {"1.0/\nNEXT\n", 1.0f, old_second, {}, "NEXT\n"},
        {",5\nNEXT\n", old_first, 5.0f, {}, "NEXT\n"},
        {"2*1.5\nNEXT\n", 1.5f, 1.5f, {}, "NEXT\n"},
        {"2* \nNEXT\n", old_first, old_second, {}, "NEXT\n"},
        {"0*1.5\n", old_first, old_second, Failure::repeat_not_positive, ""},
        {"2*3*1.5\n", old_first, old_second, Failure::multiple_repeat, ""},
        {"x*1.5\n", old_first, old_second, Failure::invalid_integer, ""},
        {"1.0 2.0 3.0\nNEXT\n", 1.0f, 2.0f, {}, "NEXT\n"},
        {"1.0 \n10 99\nNEXT\n", 1.0f, 10.0f, {}, "NEXT\n"},
        {"1* 5.0\nNEXT\n", old_first, 5.0f, {}, "NEXT\n"},
        {"1*1*5.0\n", old_first, old_second, Failure::multiple_repeat, ""},
    });
}

// Blank records are passed over while a value is still wanted, and a value may come from a later
// record. A value cut off by the end of the file is not stored: "1.0 2.0" with no line end sets
// first to 1.0 and then fails with end_of_file, leaving second at -8.
TEST(FreeRead, LinesAndEndOfFile) {
    check_two_reals({
        {"\n   \n\t\n1.0 2.0\nNEXT\n", 1.0f, 2.0f, {}, "NEXT\n"},
        {"1.0\r\n2.0\r\nNEXT\r\n", 1.0f, 2.0f, {}, "NEXT\r\n"},
        {"1.0\t2.0\nNEXT\n", 1.0f, 2.0f, {}, "NEXT\n"},
        {"1.0 2.0", 1.0f, old_second, Failure::end_of_file, ""},
        {"1.0\n", 1.0f, old_second, Failure::end_of_file, ""},
        {"", old_first, old_second, Failure::end_of_file, ""},
        {"\n\n", old_first, old_second, Failure::end_of_file, ""},
        // The count's null values end at the line end, so the next read begins with the 5.
        {"2*\n5\nNEXT\n", old_first, old_second, {}, "5\nNEXT\n"},
    });
}

// Blanks around a comma belong to that one separator, so "1.0 ,,5\n" holds 1.0, a null value and
// an unread 5. A line end acts like a blank here: in "1.0 \n, 2.0\n" the comma still closes the
// 1.0, while "1.0,\n,2.0\n" has two commas and so a null value between them. An exponent may also
// lack its letter: 1.5+3 is 1500.
TEST(FreeRead, SeparatorsAndNullValues) {
    check_two_reals({
        {"1.0 ,,5\nNEXT\n", 1.0f, old_second, {}, "NEXT\n"},
        {"1.0 , , 5\nNEXT\n", 1.0f, old_second, {}, "NEXT\n"},
        {"1.0, ,5\nNEXT\n", 1.0f, old_second, {}, "NEXT\n"},
        {" , 5\nNEXT\n", old_first, 5.0f, {}, "NEXT\n"},
        {",,\nNEXT\n", old_first, old_second, {}, "NEXT\n"},
        {"/ 1.0 2.0\nNEXT\n", old_first, old_second, {}, "NEXT\n"},
        {"1.0 \n, 2.0\nNEXT\n", 1.0f, 2.0f, {}, "NEXT\n"},
        {"1.0,\n,2.0\nNEXT\n", 1.0f, old_second, {}, "NEXT\n"},
        {"1.5+3 1.5D2\nNEXT\n", 1500.0f, 150.0f, {}, "NEXT\n"},
    });
}

// Counts up to 2147483647 are accepted, and one more is an overflow. The range is checked before
// the sign, so -2147483649 overflows while -3 is not positive. A count with no digits, "*" or
// "+*", is treated like zero. When the second value fails, first already holds 1.0; when the count
// of the first value fails, neither item changes.
TEST(FreeRead, RepeatCounts) {
    check_two_reals({
        {"32767*1.5\nNEXT\n", 1.5f, 1.5f, {}, "NEXT\n"},
        {"32768*1.5\nNEXT\n", 1.5f, 1.5f, {}, "NEXT\n"},
        {"2147483647*1.5\nNEXT\n", 1.5f, 1.5f, {}, "NEXT\n"},
        {"+2*1.5\nNEXT\n", 1.5f, 1.5f, {}, "NEXT\n"},
        {"1*1.5 2*2.5\nNEXT\n", 1.5f, 2.5f, {}, "NEXT\n"},
        {"2147483648*1.5\n", old_first, old_second, Failure::integer_overflow, ""},
        {"1000000000000*1.5\n", old_first, old_second, Failure::integer_overflow, ""},
        {"-2147483649*1.5\n", old_first, old_second, Failure::integer_overflow, ""},
        {"+*1.5\n", old_first, old_second, Failure::repeat_not_positive, ""},
        {"-3*1.5\n", old_first, old_second, Failure::repeat_not_positive, ""},
        {"*1.5\n", old_first, old_second, Failure::repeat_not_positive, ""},
        {"1.0 2**\n", 1.0f, old_second, Failure::multiple_repeat, ""},
        {"1.5*2\n", old_first, old_second, Failure::invalid_integer, ""},
        {"1.0 +-2*1.5\n", 1.0f, old_second, Failure::invalid_integer, ""},
    });
}

// The failure depends on the form of the value: a quoted or parenthesized value for a real item is
// invalid_list_number, even behind a repeat count, while a lone closing parenthesis is only an
// invalid real. 1E39 is above the largest float, about 3.4E38, and so overflows.
TEST(FreeRead, MalformedValues) {
    check_two_reals({
        {"1.0 1.5x\n", 1.0f, old_second, Failure::invalid_real, ""},
        {"1.0 ..5\n", 1.0f, old_second, Failure::real_indefinite, ""},
        {"1.0 1E39\n", 1.0f, old_second, Failure::real_overflow, ""},
        {"1.0 (1,5)\n", 1.0f, old_second, Failure::invalid_list_number, ""},
        {"'1.5' 2\n", old_first, old_second, Failure::invalid_list_number, ""},
        {"1.0 2*(1)\n", 1.0f, old_second, Failure::invalid_list_number, ""},
        {"1.0 )\n", 1.0f, old_second, Failure::invalid_real, ""},
    });
}

// Value texts far longer than the 256-character value buffer are read to their end.
TEST(FreeRead, OverlongValueTexts) {
    // The same 300 digits give invalid_real as a value but integer_overflow as a count. The row
    // with 256 digits and then 44 letters fills the buffer exactly with digits, so its
    // invalid_integer shows that characters past the buffer are still examined.
    check_two_reals({
        {"1.0 " + std::string(300, '1') + "\n", 1.0f, old_second, Failure::invalid_real, ""},
        {std::string(300, '1') + "*1.5\n", old_first, old_second, Failure::integer_overflow, ""},
        {std::string(300, 'x') + "*1.5\n", old_first, old_second, Failure::invalid_integer, ""},
        {std::string(256, '1') + std::string(44, 'x') + "*1.5\n", old_first, old_second,
         Failure::invalid_integer, ""},
        // A count that does not fit in the buffer is not converted, leading zeros or not.
        {std::string(299, '0') + "2*1.5\n", old_first, old_second, Failure::integer_overflow, ""},
        {"(" + std::string(300, '1') + ") 2\n", old_first, old_second,
         Failure::invalid_list_number, ""},
    });
}

// A character item and an integer item read by the same rules as reals.
struct MixedCase {
    std::string records;
    std::string word;  // six characters
    std::int32_t number;
    std::optional<Failure> failure;
    std::string rest;
};

// Marks an integer that was not stored; no row has -1 in its records.
constexpr std::int32_t old_number = -1;

// A text is cut or padded with blanks to six characters. A doubled apostrophe gives one, and
// separators inside apostrophes are data. A line end inside a text adds nothing, so "'ab\ncd'"
// gives abcd. Parentheses and the blanks within them are dropped, so "(a, b)" gives a,b. An empty
// quoted text leaves the item as it was, and a lone plus sign reads as the integer 0. In "2*7\n"
// the repeated text is edited for each item in turn: the character item gets "7" and the integer
// item 7.
TEST(FreeRead, CharacterAndIntegerItems) {
    const std::string old_word = "------";
    const MixedCase cases[] = {
        {"'it''s' 42\nNEXT\n", "it's  ", 42, {}, "NEXT\n"},
        {"'a,b /c' 42\nNEXT\n", "a,b /c", 42, {}, "NEXT\n"},
        {"'ab'/ 42\nNEXT\n", "ab    ", old_number, {}, "NEXT\n"},
        {"'ab\ncd' 42\nNEXT\n", "abcd  ", 42, {}, "NEXT\n"},
        {"'ab'\n42\nNEXT\n", "ab    ", 42, {}, "NEXT\n"},
        {"'ab'x7\nNEXT\n", "ab    ", 7, {}, "NEXT\n"},
        {"'ab',,7\nNEXT\n", "ab    ", old_number, {}, "NEXT\n"},
        {"'ab' ,7\nNEXT\n", "ab    ", 7, {}, "NEXT\n"},
        {"'ab'\t,7\nNEXT\n", "ab    ", 7, {}, "NEXT\n"},
        {"abc,7\nNEXT\n", "abc   ", 7, {}, "NEXT\n"},
        {"ab'c 7\nNEXT\n", "ab'c  ", 7, {}, "NEXT\n"},
        {"(a, b) 7\nNEXT\n", "a,b   ", 7, {}, "NEXT\n"},
        {"(a,\nb),7\nNEXT\n", "a,b   ", 7, {}, "NEXT\n"},
        {"'abcdefgh' 7\nNEXT\n", "abcdef", 7, {}, "NEXT\n"},
        {"'" + std::string(300, 'z') + "' 7\nNEXT\n", "zzzzzz", 7, {}, "NEXT\n"},
        {"2*7\nNEXT\n", "7     ", 7, {}, "NEXT\n"},
        {"'' 7\nNEXT\n", old_word, 7, {}, "NEXT\n"},
        {"x -2147483648\nNEXT\n", "x     ", -2147483647 - 1, {}, "NEXT\n"},
        {"x +\nNEXT\n", "x     ", 0, {}, "NEXT\n"},
        {"x 2147483648\n", "x     ", old_number, Failure::integer_overflow, ""},
        {"x 1.5\n", "x     ", old_number, Failure::invalid_integer, ""},
        {"x (5)\n", "x     ", old_number, Failure::invalid_list_number, ""},
        {"x '5'\n", "x     ", old_number, Failure::invalid_list_number, ""},
        {"'ab", old_word, old_number, Failure::end_of_file, ""},
    };
    for (const MixedCase& c : cases) {
        SCOPED_TRACE("records " + shown(c.records));
        MemorySource source(c.records);
        // Six dashes as the preset make both an untouched word and missing blank padding visible.
        Text<6> word(old_word);
        std::int32_t number = old_number;
        const Item items[] = {item(word), item(number)};
        bool completed = recordio::read_free(source, items);
        EXPECT_EQ(completed, !c.failure);
        EXPECT_EQ(number_of(source.failure()), number_of(c.failure));
        // The brackets make trailing blanks show in a failure message; all six characters are
        // compared.
        EXPECT_EQ("[" + std::string(word.view()) + "]", "[" + c.word + "]");
        EXPECT_EQ(number, c.number);
        if (!c.failure) {
            EXPECT_EQ(shown(source.rest()), shown(c.rest));
        }
    }
}

// A text read last: the next read begins after the record in which it ended, even when a line
// end closed it.
TEST(FreeRead, NextReadAfterATextValue) {
    struct Case {
        std::string records;
        std::string word;
    };
    // In each row the text ends in the record just before NEXT, whether it started there or one
    // record earlier, as in "'a\nb'\n". What follows the text in its last record, like the x in
    // "'ab' x\n", is skipped.
    const Case cases[] = {
        {"'ab'\nNEXT\n", "ab    "},
        {"'ab' x\nNEXT\n", "ab    "},
        {"'a\nb'\nNEXT\n", "ab    "},
        {"ab\nNEXT\n", "ab    "},
        {"(ab)\nNEXT\n", "ab    "},
        {"(a\nb)\nNEXT\n", "ab    "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("records " + shown(c.records));
        MemorySource source(c.records);
        Text<6> word("------");
        const Item items[] = {item(word)};
        EXPECT_TRUE(recordio::read_free(source, items));
        EXPECT_EQ("[" + std::string(word.view()) + "]", "[" + c.word + "]");
        EXPECT_EQ(shown(source.rest()), shown("NEXT\n"));
    }
}

// Each element of an array item takes a value of its own.
TEST(FreeRead, ArrayElements) {
    // The preset of 0.5 marks the elements that took no value. For "2*,3\n" the count yields two
    // null values and 3 reaches the last element; for "1/\n" the slash ends the read with two
    // elements untouched. The 4 in "1 2\n3 4\n" has no element left to go to.
    struct Case {
        std::string records;
        std::vector<float> values;
    };
    const Case cases[] = {
        {"3*2.5\n", {2.5f, 2.5f, 2.5f}},
        {"1 2\n3 4\n", {1.0f, 2.0f, 3.0f}},
        {"1,,3\n", {1.0f, 0.5f, 3.0f}},
        {"2*,3\n", {0.5f, 0.5f, 3.0f}},
        {"1/\n", {1.0f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("records " + shown(c.records));
        MemorySource source(c.records);
        std::vector<float> values(3, 0.5f);
        // One item stands for the whole array, with 3 as its element count.
        const Item items[] = {{ItemClass::real, values.data(), 3, 0}};
        EXPECT_TRUE(recordio::read_free(source, items));
        EXPECT_EQ(values, c.values);
    }
}

// A count above 32767 is held as 32767: the value after it reaches element 32768.
TEST(FreeRead, RepeatCountIsHeldIn16Bits) {
    // The three counts are the limit itself, one above it and one far above it. They must all give
    // the same result.
    for (std::string count : {"32767", "32768", "1000000"}) {
        SCOPED_TRACE("count [" + count + "]");
        MemorySource source(count + "*1.5 9.0\n");
        // One element more than the held count. With 32768 taken in full, 1.5 would fill the last
        // element too and the 9.0 would never be read.
        std::vector<float> values(32768, 0.5f);
        const Item items[] = {{ItemClass::real, values.data(), 32768, 0}};
        EXPECT_TRUE(recordio::read_free(source, items));
        EXPECT_EQ(values[0], 1.5f);
        // Index 32766 is the 32767th element, the last one the count reaches.
        EXPECT_EQ(values[32766], 1.5f);
        EXPECT_EQ(values[32767], 9.0f);
    }
}

// Neither a repeat count nor a slash is carried into the next read of the unit.
TEST(FreeRead, SuccessiveReads) {
    struct Case {
        std::string records;
        float first[2];
        float second[2];
    };
    // In "3*1.5\n2.0 3.0\n" the third 1.5 finds no item and must not turn up as the first value of
    // the second read. In the last row the second read passes over an empty record and then
    // gathers its values from two records.
    const Case cases[] = {
        {"1.0 2.0 3.0\n4.0 5.0\n", {1.0f, 2.0f}, {4.0f, 5.0f}},
        {"3*1.5\n2.0 3.0\n", {1.5f, 1.5f}, {2.0f, 3.0f}},
        {"1.0/\n2.0 3.0\n", {1.0f, old_second}, {2.0f, 3.0f}},
        {"2*\n5 6\n", {old_first, old_second}, {5.0f, 6.0f}},
        {"1.0 2.0\n\n3.0\n4.0\n", {1.0f, 2.0f}, {3.0f, 4.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("records " + shown(c.records));
        // One source serves both reads, so the second starts where the first left off.
        MemorySource source(c.records);
        for (const float* expected : {c.first, c.second}) {
            // The items are preset again before each read; otherwise a null value in the second
            // read would show what the first one stored.
            float a = old_first;
            float b = old_second;
            const Item items[] = {item(a), item(b)};
            EXPECT_TRUE(recordio::read_free(source, items));
            EXPECT_EQ(a, expected[0]);
            EXPECT_EQ(b, expected[1]);
        }
        // The second read must also use up its own last record.
        EXPECT_EQ(source.rest(), "");
    }
}

// A record starts with one blank and the items follow with nothing between them. An integer takes
// 11 columns, right-justified: 24 is nine blanks and two digits, and -2147483648 fills the field.
// A text is written in its full length, trailing blanks included, so name adds 30 blanks after
// XX.TXT. A write with no items still gives a record, of one blank.
TEST(FreeWrite, RecordLayouts) {
    const std::string dimension = "  la dimension del programa es ";
    const Text<12> label("Resultados: ");
    const Text<36> name("XX.TXT");
    const std::string message(34, 'm');
    const std::string padded = "ab  ";
    const std::int32_t nodes = 24;
    const std::int32_t negative = -5;
    const std::int32_t zero = 0;
    // The literal 2147483648 does not fit in a 32-bit int, so the smallest value is reached by a
    // subtraction that stays in range.
    const std::int32_t most_negative = -2147483647 - 1;
    const std::int32_t largest = 2147483647;
    const float real = 1.5f;
    struct Case {
        std::string label;
        std::vector<Item> items;
        std::string record;
    };
    const Case cases[] = {
        {"dimension", {item(dimension), item(nodes)},
         " " + dimension + std::string(9, ' ') + "24"},
        {"negative", {item("n"), item(negative)}, " n" + std::string(9, ' ') + "-5"},
        {"zero", {item("n"), item(zero)}, " n" + std::string(10, ' ') + "0"},
        {"most negative", {item(most_negative)}, " -2147483648"},
        {"largest", {item(largest)}, "  2147483647"},
        {"two texts", {item(label), item(name)}, " Resultados: XX.TXT" + std::string(30, ' ')},
        {"one text", {item(message)}, " " + message},
        {"trailing blanks", {item(padded)}, " ab  "},
        {"no items", {}, " "},
        {"real", {item(real)}, " " + std::string(12, ' ') + "1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case [" + c.label + "]");
        MemorySink sink;
        EXPECT_TRUE(recordio::write_free(sink, c.items));
        // An assertion that stops the test, because the next line uses records[0].
        ASSERT_EQ(sink.records.size(), 1u);
        EXPECT_EQ("[" + sink.records[0] + "]", "[" + c.record + "]");
        // Nothing may be left outside the finished record.
        EXPECT_EQ(sink.current, "");
    }
    // The lengths that the driver's and the dialog's records are known by.
    EXPECT_EQ(cases[0].record.size(), 43u);
    // One blank, then 12 characters of label and 36 of name.
    EXPECT_EQ(cases[5].record.size(), 49u);
    // One blank and the 34 characters of message.
    EXPECT_EQ(cases[6].record.size(), 35u);
}

// A sink whose statement ends at a given put.
class StoppingSink : public MemorySink {
public:
    // Takes the number of puts that succeed before the first refusal.
    explicit StoppingSink(int puts) : puts_left(puts) {}
    int puts_left;
    bool ended = false;
    bool put(std::string_view chars) override {
        // The count drops on refused calls too: the first refusal leaves -1, and a further put
        // would leave -2. A refused put stores nothing, since the base class is then not called.
        return puts_left-- > 0 && MemorySink::put(chars);
    }
    bool end_record() override {
        // Set on the call itself, so an attempt to end the record is noticed whatever the base
        // class returns.
        ended = true;
        return MemorySink::end_record();
    }
};

// Lets the write be refused at its first to fifth put. With two puts allowed, the count goes 2, 1,
// 0, and the third put is refused and leaves -1. After that neither another put nor end_record may
// follow, so no shortened record is passed off as a whole one.
TEST(FreeWrite, StopsWhenTheStatementEnds) {
    const std::int32_t value = 24;
    const Item items[] = {item("a"), item(value), item("b")};
    for (int puts = 0; puts < 5; ++puts) {
        SCOPED_TRACE("puts allowed [" + std::to_string(puts) + "]");
        StoppingSink sink(puts);
        EXPECT_FALSE(recordio::write_free(sink, items));
        EXPECT_FALSE(sink.ended);
        // Exactly -1 means that the write reached its refusal and made no put after it.
        EXPECT_EQ(sink.puts_left, -1);
    }
}

}  // namespace
