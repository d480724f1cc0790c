// Tests of the layout taken from a compiled format: the records that the formatted write gives
// for the results formats, and for formats with skips and joined literals, have the derived
// lengths, text, blanks and fields; a record that differs in any of these does not fit.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "listing/formats.h"
#include "listing/layout.h"
#include "recordio/formatted.h"
#include "support/memory-channel.h"

namespace {

using listing::layout;
using Value = std::variant<std::int32_t, float>;

inline constexpr auto& skips_fmt = recordio::format<"(2X, 'AB', 'C', 3X, I3, 'D', 4X/I2, 2F6.2)">;
inline constexpr auto& leading_break_fmt = recordio::format<"(/'E', 'F'/)">;

template <const auto& Format>
std::vector<listing::Record> records_of() {
    std::vector<listing::Record> records;
    for (std::size_t k = 0; k < layout<Format>.record_count; ++k)
        records.push_back(layout<Format>.record(k));
    return records;
}

struct Written {
    const char* name;
    recordio::FormatView fmt;
    std::vector<listing::Record> layout;
    std::vector<Value> values;
    std::vector<std::string> records;  // as the formatted write gives them; none: long texts
    std::vector<std::string> fields;   // the columns of every field, record by record
};

void PrintTo(const Written& c, std::ostream* os) { *os << c.name; }

std::vector<Written> written_cases() {
    return {
        {"header", listing::header_fmt, records_of<listing::header_fmt>(), {1.0f, 6.0f}, {},
         {"   1.00000", "   6.00000"}},
        {"echo", listing::echo_fmt, records_of<listing::echo_fmt>(), {0.1f, -0.02f},
         {"     .10000   -.02000"}, {"    .10000", "   -.02000"}},
        {"heading", listing::heading_fmt, records_of<listing::heading_fmt>(), {std::int32_t{7}},
         {}, {" 7"}},
        {"row", listing::row_fmt, records_of<listing::row_fmt>(),
         {std::int32_t{3}, 0.5f, std::int32_t{2}, std::int32_t{3}, 0.25f},
         {"          3   .500000         2    3   .250000"},
         {"         3", "   .500000", "    2", "    3", "   .250000"}},
        // A skip counts before what follows it and not at the end of a record.
        {"skips", skips_fmt, records_of<skips_fmt>(),
         {std::int32_t{42}, std::int32_t{-5}, 1.5f, 2.25f},
         {"  ABC    42D", "-5  1.50  2.25"}, {" 42", "-5", "  1.50", "  2.25"}},
        {"leading break", leading_break_fmt, records_of<leading_break_fmt>(), {}, {"", "EF", ""},
         {}},
    };
}

class WrittenRecords : public testing::TestWithParam<Written> {};

TEST_P(WrittenRecords, FitTheLayoutAndHoldTheFieldsInTheirColumns) {
    const Written& c = GetParam();
    std::vector<recordio::Item> items;
    for (const Value& v : c.values)
        items.push_back(std::visit([](const auto& x) { return recordio::item(x); }, v));
    testing_support::MemorySink sink;
    ASSERT_TRUE(recordio::write_formatted(sink, c.fmt, items));
    if (!c.records.empty()) {
        EXPECT_EQ(sink.records, c.records);
    }
    ASSERT_EQ(sink.records.size(), c.layout.size());
    std::vector<std::string> fields;
    for (std::size_t k = 0; k < c.layout.size(); ++k) {
        const listing::Record& record = c.layout[k];
        EXPECT_TRUE(record.frames(sink.records[k]))
            << "record " << k << ": [" << sink.records[k] << "]";
        for (const listing::Field& f : record.fields)
            fields.push_back(sink.records[k].substr(f.first - 1, f.width));
    }
    EXPECT_EQ(fields, c.fields);
}

INSTANTIATE_TEST_SUITE_P(Formats, WrittenRecords, testing::ValuesIn(written_cases()),
                         [](const testing::TestParamInfo<Written>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });

// The adjacent literals of a format make one text, as long as the record when alone in it.
TEST(Layout, AdjacentLiteralsMakeOneText) {
    constexpr listing::Record first = layout<listing::header_fmt>.record(0);
    static_assert(first.pieces.size() == 1 && first.length == 69);
    EXPECT_EQ(first.text(0),
              " CALCULO DE LA REPARTICION DEL POTENCIAL EN UNA PLOVEK DE AISALADORES");
    constexpr listing::Record count = layout<listing::heading_fmt>.record(0);
    static_assert(count.pieces.size() == 2 && count.length == 69);
    EXPECT_EQ(count.text(0), " A CONTINUACION PARA CADA NODO DESDE EL 1 AL ");
    EXPECT_EQ(count.text(1), " SE INDICA LA POSICION");
    EXPECT_EQ(count.pieces[1].first, 48u);
}

TEST(Layout, ARecordThatDiffersInLengthTextOrBlanksDoesNotFit) {
    constexpr listing::Record row = layout<listing::row_fmt>.record(0);
    const std::string good = "          3   .500000         2    3   .250000";
    ASSERT_TRUE(row.frames(good));
    struct Case {
        const char* what;
        std::string record;
    };
    const Case cases[] = {
        {"one column short", good.substr(1)},
        {"one column more", good + " "},
        {"no blank in column 1", "X" + good.substr(1)},
        {"a mark in the skipped columns", good.substr(0, 23) + "." + good.substr(24)},
        {"empty", ""},
    };
    for (const Case& c : cases) EXPECT_FALSE(row.frames(c.record)) << c.what;
    // Fields are not looked at.
    EXPECT_TRUE(row.frames(" ********** .500000**         2    3   .250000"));
}

}  // namespace
