// Tests of the checked views of the matrix routines: the column-major position of an element and
// the end of the call on every subscript outside its bounds.
#include <gtest/gtest.h>

#include <cstdint>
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
    std::vector<std::int32_t> ints(3);
    const Vector<std::int32_t> v(ints.data(), 3);
    EXPECT_DEATH(v(0), "");
    EXPECT_DEATH(v(4), "");
}

}  // namespace
