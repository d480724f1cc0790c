// The driver's header, echo and listing formats written into an in-memory channel give the
// records of the worked case exactly.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "e2e/transcript.h"
#include "listing/formats.h"
#include "recordio/formatted.h"
#include "support/memory-channel.h"

namespace {

using listing::echo_fmt, listing::header_fmt, listing::heading_fmt, listing::row_fmt;
using recordio::item;
using recordio::Item;
using testing_support::MemorySink;

// The case of three insulators: CA = 1, N = 3, earth capacitances 1 and 1, none to the
// conductor, node potentials 0.125 and 0.375. Its header, echo and listing records are the
// whole results file of the worked case.
TEST(ListingRecords, WorkedCaseGivesTheWholeResultsFile) {
    MemorySink sink;
    const float one = 1.0f, zero = 0.0f, three = 3.0f;
    const Item header_values[] = {item(one), item(three)};
    const Item echo_values[] = {item(one), item(zero)};
    ASSERT_TRUE(recordio::write_formatted(sink, header_fmt, header_values));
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
    EXPECT_EQ(sink.current, "");
    EXPECT_EQ(e2e::records(sink.records), e2e::worked_results);
    ASSERT_EQ(sink.records.size(), 18u);
    EXPECT_EQ(sink.records[0].size(), 69u);  // the header's two literals side by side
    EXPECT_EQ(sink.records[3].size(), 21u);
    EXPECT_EQ(sink.records[12].size(), 69u);  // the listing heading: 45 + 2 + 22
    EXPECT_EQ(sink.records[13].size(), 66u);
}

}  // namespace
