// Tests of the formatted write: the I, F and A output editing, the placing of fields with
// pending blanks, and whole records of literals, skips and record breaks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "recordio/edit-output.h"
#include "recordio/format-compile.h"
#include "recordio/formatted.h"
#include "support/memory-channel.h"

namespace {

using recordio::FieldWriter;
using recordio::format;
using recordio::item;
using recordio::Item;
using testing_support::MemorySink;

constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();

TEST(EditOutput, RealFieldsRoundToSevenDigitsAndShowNoZeroBeforeThePoint) {
    struct Case {
        float value;
        int w, d;
        const char* field;
    };
    const Case cases[] = {
        {1.0f, 10, 5, "   1.00000"},
        {0.5f, 10, 5, "    .50000"},
        {-0.5f, 10, 5, "   -.50000"},
        {0.0f, 10, 6, "   .000000"},
        {0.123456789f, 10, 6, "   .123457"},
        {1234.5678f, 10, 5, "1234.56800"},
        {12345.678f, 10, 5, "**********"},
        {9.999996f, 10, 5, "  10.00000"},
        {0.125f, 5, 2, "  .13"},
        {-0.000004f, 10, 5, "   -.00000"},
        {-0.0000004f, 10, 5, "    .00000"},
        {0.3f, 5, 0, "   0."},
        {0.0000049f, 10, 5, "    .00000"},
        {-0.000006f, 10, 5, "   -.00001"},
        {123456789.0f, 12, 1, " 123456800.0"},
        // Zero of either sign has no sign; d = 0 keeps the digit 0 before the point.
        {-0.0f, 10, 5, "    .00000"},
        {0.0f, 4, 0, "  0."},
        {-0.3f, 5, 0, "  -0."},
        {0.7f, 5, 0, "   1."},
        {2.5f, 4, 0, "  3."},
        // The exact value decides: 0.95f is 0.94999998...
        {0.95f, 4, 1, "  .9"},
        {0.001f, 6, 3, "  .001"},
        {16777216.0f, 12, 0, "   16777220."},
        {99.99999f, 5, 2, "*****"},
        {99.99999f, 6, 2, "100.00"},
        {std::numeric_limits<float>::max(), 42, 1, " 340282300000000000000000000000000000000.0"},
        {std::numeric_limits<float>::denorm_min(), 8, 5, "  .00000"},
        {std::numeric_limits<float>::infinity(), 6, 2, "******"},
        {-std::numeric_limits<float>::infinity(), 6, 2, "******"},
        {std::numeric_limits<float>::quiet_NaN(), 3, 1, "***"},
    };
    for (const Case& c : cases) {
        MemorySink sink;
        FieldWriter fields(sink);
        EXPECT_TRUE(fields.real_f_field(c.value, c.w, c.d));
        ASSERT_TRUE(fields.flush());
        EXPECT_EQ(sink.current, c.field) << "[" << c.field << "]";
    }
}

TEST(EditOutput, IntegerFieldsAreRightJustifiedOrAsterisks) {
    struct Case {
        std::int32_t value;
        int w, m;
        const char* field;
    };
    const Case cases[] = {
        {100, 2, 1, "**"},
        {-5, 2, 1, "-5"},
        {0, 5, 1, "    0"},
        {int_min, 10, 1, "**********"},
        {int_min, 11, 1, "-2147483648"},
        {int_max, 10, 1, "2147483647"},
        {7, 5, 3, "  007"},
        {-7, 5, 3, " -007"},
        {-7, 3, 3, "***"},
        {1234, 5, 2, " 1234"},
        {25, 2, 1, "25"},
        {3, 2, 1, " 3"},
    };
    for (const Case& c : cases) {
        MemorySink sink;
        FieldWriter fields(sink);
        EXPECT_TRUE(fields.integer_field(c.value, c.w, c.m));
        ASSERT_TRUE(fields.flush());
        EXPECT_EQ(sink.current, c.field) << "[" << c.field << "]";
    }
}

TEST(EditOutput, IntegerTextHasAtLeastMDigitsAndZeroHasNoneOfItsOwn) {
    struct Case {
        std::int32_t value;
        int m;
        const char* text;
    };
    const Case cases[] = {
        {0, 1, "0"},
        {0, 0, ""},
        {0, 3, "000"},
        {-1, 0, "-1"},
        {42, 5, "00042"},
        {int_min, 1, "-2147483648"},
        {int_min, 12, "-002147483648"},
        {int_max, -4, "2147483647"},
    };
    for (const Case& c : cases) {
        char text[recordio::integer_text_capacity(12)];
        const std::size_t length = recordio::edit_integer(text, c.value, c.m);
        EXPECT_EQ(std::string(text, length), c.text) << "[" << c.text << "]";
    }
}

TEST(EditOutput, TextFieldsPadOnTheLeftOrKeepTheLeftmostCharacters) {
    struct Case {
        const char* text;
        int w;
        const char* field;
    };
    const Case cases[] = {
        {"ABC", 0, "ABC"}, {"ABC", 5, "  ABC"}, {"ABC", 3, "ABC"},
        {"ABC", 2, "AB"},  {"", 3, "   "},      {"", 0, ""},
    };
    for (const Case& c : cases) {
        MemorySink sink;
        FieldWriter fields(sink);
        EXPECT_TRUE(fields.text_field(c.text, c.w));
        ASSERT_TRUE(fields.flush());
        EXPECT_EQ(sink.current, c.field) << "[" << c.field << "]";
    }
}

// Writes the items by the format and gives the records, the unfinished one marked when present.
std::vector<std::string> records_of(recordio::FormatView fmt, std::vector<Item> items) {
    MemorySink sink;
    EXPECT_TRUE(recordio::write_formatted(sink, fmt, items));
    EXPECT_EQ(sink.current, "") << "the write left its last record unended";
    EXPECT_FALSE(sink.failure.has_value());
    return sink.records;
}

using Records = std::vector<std::string>;

TEST(FormattedWrite, PendingBlanksAreWrittenOnlyBeforeFollowingCharacters) {
    const std::int32_t i1 = 1, i0 = 0, i7 = 7, i2 = 2;
    const float x = 0.125f, dif = 0.125f;
    struct Case {
        Records got;
        Records expected;
    };
    const Case cases[] = {
        // Data after a column skip: the skipped columns are blanks; the record has 46 characters.
        {records_of(format<"(' ', I10, F10.6, 5X, 2I5, F10.6)">,
                    {item(i1), item(x), item(i0), item(i1), item(dif)}),
         {"          1   .125000         0    1   .125000"}},
        // A skip at the end of a record, or before a record break, adds nothing.
        {records_of(format<"(' ', I3, 5X)">, {item(i7)}), {"   7"}},
        {records_of(format<"(' ', I3, 5X/' NEXT', 3X)">, {item(i7)}), {"   7", " NEXT"}},
        {records_of(format<"('A', 3X, 'B', 2X, A)">, {item("C")}), {"A   B  C"}},
        // The blanks that right-justify an empty field are pending too.
        {records_of(format<"('|', I5.0)">, {item(i0)}), {"|"}},
        {records_of(format<"(I5.0, '|')">, {item(i0)}), {"     |"}},
        {records_of(format<"(I5.0, '|')">, {item(i2)}), {"    2|"}},
        // Records longer than the writer gathers at once come out whole, in order.
        {records_of(format<"('[', 250X, I3, 2X, A, 300X, ']')">, {item(i7), item("XYZ")}),
         {"[" + std::string(252, ' ') + "7  XYZ" + std::string(300, ' ') + "]"}},
        {records_of(format<"(' ', F600.700, '|', F900.1)">, {item(x), item(dif)}),
         {" " + std::string(600, '*') + "|" + std::string(898, ' ') + ".1"}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << "[" << c.expected[0] << "]";
}

TEST(FormattedWrite, TheFinalPassWritesWhatFollowsTheLastValue) {
    const std::int32_t i5 = 5;
    const float values[] = {1.0f, 3.0f};
    const Item pair{recordio::ItemClass::real, const_cast<float*>(values), 2, 0};
    struct Case {
        Records got;
        Records expected;
    };
    const Case cases[] = {
        {records_of(format<"(' PROMPT'/' =>')">, {}), {" PROMPT", " =>"}},
        {records_of(format<"(////' SE')">, {}), {"", "", "", "", " SE"}},
        {records_of(format<"(' ', I2, ' END'/' NEXT', I2, ' NOT WRITTEN')">, {item(i5)}),
         {"  5 END", " NEXT"}},
        // An array item is one value per element; a repeat left over stops the final pass.
        {records_of(format<"(' ', 2F10.5)">, {pair}), {"    1.00000   3.00000"}},
        {records_of(format<"(' ', 3F10.5, ' NOT WRITTEN')">, {pair}), {"    1.00000   3.00000"}},
        // Values beyond the format's data descriptors start new records from its first item.
        {records_of(format<"(' ', F4.1)">, {pair}), {"  1.0", "  3.0"}},
        // A descriptor that does not suit its item shows asterisks.
        {records_of(format<"(' ', F6.2, I3, A2)">, {item(i5), item(values[0]), item(i5)}),
         {" ***********"}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

// A sink that ends the statement at its n-th call and notes any call made after that.
class EndingSink final : public recordio::RecordSink {
public:
    explicit EndingSink(int n) : ending_call(n) {}
    int ending_call;
    int calls = 0;
    bool called_after_end = false;
    std::optional<recordio::Failure> failure;

    bool put(std::string_view) override { return call(); }
    bool end_record() override { return call(); }
    bool fail(recordio::Failure f) override {
        failure = f;
        return false;
    }

private:
    bool call() {
        if (calls >= ending_call) called_after_end = true;
        return ++calls == ending_call ? fail(recordio::Failure::write_refused) : true;
    }
};

TEST(FormattedWrite, AnEndedStatementStopsAtOnceWhereverItEnds) {
    constexpr auto& header_fmt =
        format<"(' FIRST',' RECORD'/' ',2F10.5/' SKIP', 3X, 'PED'/'  '/' LAST')">;
    const float ca = 1.0f, n = 3.0f;
    const Item values[] = {item(ca), item(n)};
    EndingSink whole(1 << 30);
    ASSERT_TRUE(recordio::write_formatted(whole, header_fmt, values));
    for (int k = 1; k <= whole.calls; ++k) {
        EndingSink sink(k);
        EXPECT_FALSE(recordio::write_formatted(sink, header_fmt, values)) << "[" << k << "]";
        EXPECT_EQ(sink.calls, k) << "[" << k << "]";
        EXPECT_FALSE(sink.called_after_end) << "[" << k << "]";
    }
}

}  // namespace
