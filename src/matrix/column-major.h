// Checked views of the arrays of the dense matrix routines: real arrays stored by columns with a
// leading dimension, and integer or real vectors, all subscripted from 1 as the system counts.
#pragma once

#include <cstdint>

namespace matrix {

// Called by a view when a subscript leaves its bounds; never reached by a correct call.
[[noreturn]] void subscript_out_of_range();

// No declared column count: columns are checked against being at least 1 only (PRDMAT).
inline constexpr std::int64_t unbounded_columns = INT64_MAX;

// A rectangular part of a ColumnMajor array, rows first_row..last_row and columns
// first_column..last_column, every subscript of which was checked when it was taken. A loop
// within it reaches its elements without a check of its own; a subscript outside it is not
// allowed.
template <typename Element>
class CheckedRange {
public:
    constexpr Element& operator()(std::int64_t row, std::int64_t column) const {
        return base_[(row - 1) + ldim_ * (column - 1)];
    }

private:
    template <typename>
    friend class ColumnMajor;
    constexpr CheckedRange(Element* base, std::int64_t ldim) : base_(base), ldim_(ldim) {}

    Element* base_;
    std::int64_t ldim_;
};

// An array of `ldim` rows and `columns` columns stored by columns: element (r, c) is the one at
// position (r - 1) + ldim * (c - 1) from `base`.
//
//   base: | (1,1) (2,1) .. (ldim,1) | (1,2) (2,2) .. (ldim,2) | .. | (1,c) .. (ldim,c) |
//           column 1                  column 2                        column c
//
// Every subscript is checked: rows against 1..ldim, columns against 1..columns, one element at a
// time or a whole range of them at once.
template <typename Element>
class ColumnMajor {
public:
    constexpr ColumnMajor(Element* base, std::int32_t ldim, std::int64_t columns)
        : base_(base), ldim_(ldim), columns_(columns) {}

    constexpr Element& operator()(std::int64_t row, std::int64_t column) const {
        check(row, row, column, column);
        return base_[(row - 1) + std::int64_t{ldim_} * (column - 1)];
    }

    // Rows first_row..last_row of columns first_column..last_column, checked here as a whole;
    // nothing is checked when either range is empty, as no element of it can be reached.
    constexpr CheckedRange<Element> range(std::int64_t first_row, std::int64_t last_row,
                                          std::int64_t first_column,
                                          std::int64_t last_column) const {
        if (first_row <= last_row && first_column <= last_column)
            check(first_row, last_row, first_column, last_column);
        return {base_, ldim_};
    }

private:
    // Rows first_row..last_row and columns first_column..last_column, each range non-empty.
    constexpr void check(std::int64_t first_row, std::int64_t last_row, std::int64_t first_column,
                         std::int64_t last_column) const {
        if (first_row < 1 || last_row > ldim_ || first_column < 1 || last_column > columns_)
            subscript_out_of_range();
    }

    Element* base_;
    std::int32_t ldim_;
    std::int64_t columns_;
};

// A vector of `size` elements; its subscripts are checked against 1..size.
template <typename Element>
class Vector {
public:
    constexpr Vector(Element* base, std::int64_t size) : base_(base), size_(size) {}

    constexpr Element& operator()(std::int64_t index) const {
        if (index < 1 || index > size_) subscript_out_of_range();
        return base_[index - 1];
    }

private:
    Element* base_;
    std::int64_t size_;
};

}  // namespace matrix
