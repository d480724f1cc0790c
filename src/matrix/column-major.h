// Checked views of the arrays of the dense matrix routines: real arrays stored by columns with a
// leading dimension, and integer or real vectors, all subscripted from 1 as the system counts.
#pragma once

#include <cstdint>

namespace matrix {

// Called by a view when a subscript leaves its bounds; never reached by a correct call.
[[noreturn]] void subscript_out_of_range();

// No declared column count: columns are checked against being at least 1 only (PRDMAT).
inline constexpr std::int64_t unbounded_columns = INT64_MAX;

// An array of `ldim` rows and `columns` columns stored by columns: element (r, c) is the one at
// position (r - 1) + ldim * (c - 1) from `base`.
//
//   base: | (1,1) (2,1) .. (ldim,1) | (1,2) (2,2) .. (ldim,2) | .. | (1,c) .. (ldim,c) |
//           column 1                  column 2                        column c
//
// Every subscript is checked: rows against 1..ldim, columns against 1..columns.
template <typename Element>
class ColumnMajor {
public:
    constexpr ColumnMajor(Element* base, std::int32_t ldim, std::int64_t columns)
        : base_(base), ldim_(ldim), columns_(columns) {}

    constexpr Element& operator()(std::int64_t row, std::int64_t column) const {
        if (row < 1 || row > ldim_ || column < 1 || column > columns_) subscript_out_of_range();
        return base_[(row - 1) + std::int64_t{ldim_} * (column - 1)];
    }

private:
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
