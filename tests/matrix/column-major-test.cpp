// Tests of the checked views of the matrix routines: the column-major position of an element, the
// ranges checked as a whole, and the end of the call on every subscript outside its bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "matrix/column-major.h"

namespace {

using matrix::ColumnMajor;
using matrix::Vector;

TEST(ColumnMajor, ElementIsAtRowMinusOnePlusLdimTimesColumnMinusOne) {
    std::vector<float> storage(12);
    for (int k = 0; k < 12; ++k) storage[k] = static_cast<float>(k);
    const ColumnMajor<float> a(storage.data(), 4, 3);
    struct Row {
        int r, c, position;
    };
    for (const Row& row : {Row{1, 1, 0}, Row{4, 1, 3}, Row{1, 2, 4}, Row{2, 3, 9}, Row{4, 3, 11}}) {
        SCOPED_TRACE("element (" + std::to_string(row.r) + ", " + std::to_string(row.c) + ")");
        EXPECT_EQ(&a(row.r, row.c), &storage[row.position]);
    }
    a(3, 2) = -1.0f;
    EXPECT_EQ(storage[6], -1.0f);
}

TEST(ColumnMajor, UnboundedColumnsAcceptAnyColumnFromOne) {
    std::vector<float> storage(2 * 40);
    const ColumnMajor<const float> a(storage.data(), 2, matrix::unbounded_columns);
    EXPECT_EQ(&a(2, 40), &storage[79]);
}

// A range gives the same elements as the checked view, over its rows and columns.
TEST(ColumnMajor, RangeReachesTheElementsOfItsRowsAndColumns) {
    std::vector<float> storage(12);
    const ColumnMajor<float> a(storage.data(), 4, 3);
    const auto block = a.range(2, 4, 1, 3);
    for (int r = 2; r <= 4; ++r) {
        for (int c = 1; c <= 3; ++c) {
            SCOPED_TRACE("element [" + std::to_string(r) + ", " + std::to_string(c) + "]");
            EXPECT_EQ(&block(r, c), &a(r, c));
        }
    }
    block(3, 2) = -1.0f;
    EXPECT_EQ(storage[6], -1.0f);
    const ColumnMajor<const float> unbounded(storage.data(), 2, matrix::unbounded_columns);
    EXPECT_EQ(&unbounded.range(1, 2, 1, 6)(2, 6), &storage[11]);
}

TEST(Vector, ElementIIsAtIMinusOne) {
    std::vector<std::int32_t> storage = {10, 20, 30};
    const Vector<std::int32_t> v(storage.data(), 3);
    EXPECT_EQ(v(1), 10);
    EXPECT_EQ(v(3), 30);
}

class ViewDeathTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// An empty range reaches no element, so it is not checked, wherever it lies.
TEST_F(ViewDeathTest, EmptyRangeEndsNothing) {
    std::vector<float> storage(12);
    const ColumnMajor<float> a(storage.data(), 4, 3);
    struct Row {
        int first_row, last_row, first_column, last_column;
    };
    for (const Row& row : {Row{1, 0, 1, 3}, Row{9, 5, 1, 1}, Row{1, 4, 4, 3}, Row{0, -5, 7, 99}}) {
        SCOPED_TRACE("rows [" + std::to_string(row.first_row) + ".." +
                     std::to_string(row.last_row) + "] columns [" +
                     std::to_string(row.first_column) + ".." + std::to_string(row.last_column) +
                     "]");
        EXPECT_EXIT(
            {
                (void)a.range(row.first_row, row.last_row, row.first_column, row.last_column);
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(ViewDeathTest, EverySubscriptOutsideItsBoundsEndsTheCall) {
    std::vector<float> storage(12);
    const ColumnMajor<float> a(storage.data(), 4, 3);
    EXPECT_DEATH(a(0, 1), "");
    EXPECT_DEATH(a(5, 1), "");
    EXPECT_DEATH(a(1, 0), "");
    EXPECT_DEATH(a(1, 4), "");
    const ColumnMajor<float> unbounded(storage.data(), 4, matrix::unbounded_columns);
    EXPECT_DEATH(unbounded(1, 0), "");
    EXPECT_DEATH(unbounded(5, 1), "");
    const ColumnMajor<float> no_rows(storage.data(), 0, 3);
    EXPECT_DEATH(no_rows(1, 1), "");
    // A range is checked as a whole: any of its rows or columns outside the bounds ends the call.
    EXPECT_DEATH(a.range(0, 2, 1, 1), "");
    EXPECT_DEATH(a.range(2, 5, 1, 1), "");
    EXPECT_DEATH(a.range(1, 4, 0, 3), "");
    EXPECT_DEATH(a.range(1, 4, 2, 4), "");
    EXPECT_DEATH(unbounded.range(1, 5, 1, 9), "");
    EXPECT_DEATH(unbounded.range(1, 4, 0, 9), "");
    std::vector<std::int32_t> ints(3);
    const Vector<std::int32_t> v(ints.data(), 3);
    EXPECT_DEATH(v(0), "");
    EXPECT_DEATH(v(4), "");
}

}  // namespace
