// The driver's header, echo and listing formats written into an in-memory channel give the
// records of the worked case exactly.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/listing-formats.h"
#include "recordio/formatted.h"
#include "support/memory-channel.h"

namespace {

using driver::echo_fmt, driver::header_fmt, driver::heading_fmt, driver::row_fmt;
using recordio::item;
using recordio::Item;
using testing_support::MemorySink;
using Records = std::vector<std::string>;

Records records_of(recordio::FormatView f, std::initializer_list<Item> items) {
    MemorySink sink;
    EXPECT_TRUE(recordio::write_formatted(sink, f, {items.begin(), items.size()}));
    return sink.records;
}

TEST(ListingRecords, ExplanatoryHeaderIsTenRecordsWithBothValuesInTheFourth) {
    const float ca = 1.0f, n = 3.0f;
    const Records expected = {
        " CALCULO DE LA REPARTICION DEL POTENCIAL EN UNA PLOVEK DE AISALADORES",
        "    CA - CAPACITANCIA DE UN AISLADOR (SOLO)",
        "               N - NUMERO DE AISLADORES",
        "    1.00000   3.00000",
        " ENTRE POTENCIAL CERO Y POTENCIAL 100% HAY N - 1 PUNTOS EN TENSION",
        " CUYO POTENCIAL SE QUIERE DETERMINAR, CADA PUNTO, INTERMEDIO TIENE",
        " CAPACITANCIAS CA HACIA LOS PUNTOS ANTERIOR Y SIGUIENTE, CADA PUNTO",
        " ADEMAS TIENE CAPACITANCIAS A TIERRA Y AL CONDUCTOR",
        "    CT - CAPACITANCIAS A TIERRA",
        "              CC - AL CONDUCTOR",
    };
    const Records got = records_of(header_fmt, {item(ca), item(n)});
    EXPECT_EQ(got, expected);
    ASSERT_EQ(got.size(), 10u);
    EXPECT_EQ(got[0].size(), 69u);
    EXPECT_EQ(got[3].size(), 21u);
}

// The case of three insulators: CA = 1, N = 3, earth capacitances 1 and 1, none to the
// conductor, node potentials 0.125 and 0.375.
TEST(ListingRecords, WorkedCaseEchoAndListingRecords) {
    MemorySink sink;
    const float one = 1.0f, zero = 0.0f, three = 3.0f;
    const Item header_values[] = {item(one), item(three)};
    const Item echo_values[] = {item(one), item(zero)};
    ASSERT_TRUE(recordio::write_formatted(sink, echo_fmt, header_values));
    for (int node = 1; node <= 2; ++node)
        ASSERT_TRUE(recordio::write_formatted(sink, echo_fmt, echo_values));

    const float x[] = {0.125f, 0.375f};
    const std::int32_t nn = 2, nodes = nn + 1;
    const Item heading_values[] = {item(nodes)};
    ASSERT_TRUE(recordio::write_formatted(sink, heading_fmt, heading_values));
    for (std::int32_t i = 1; i <= nn + 1; ++i) {
        const float potential = i <= nn ? x[i - 1] : 1.0f;
        const float dif = i == 1 ? x[0] : (i <= nn ? x[i - 1] - x[i - 2] : 1.0f - x[nn - 1]);
        const std::int32_t lower = i - 1;
        const Item row_values[] = {item(i), item(potential), item(lower), item(i), item(dif)};
        ASSERT_TRUE(recordio::write_formatted(sink, row_fmt, row_values));
    }
    const Records expected = {
        "    1.00000   3.00000",
        "    1.00000    .00000",
        "    1.00000    .00000",
        " A CONTINUACION PARA CADA NODO DESDE EL 1 AL  3 SE INDICA LA POSICION",
        " Y LA TENSION EN PU DEL NODO, LOS DOS NODOS SUCESIVOS Y LA TENSION",
        " ENTRE ELLOS",
        "          1   .125000         0    1   .125000",
        "          2   .375000         1    2   .250000",
        "          3  1.000000         2    3   .625000",
    };
    EXPECT_EQ(sink.records, expected);
    EXPECT_EQ(sink.current, "");
    EXPECT_EQ(sink.records[3].size(), 69u);
    EXPECT_EQ(sink.records[4].size(), 66u);
}

}  // namespace
