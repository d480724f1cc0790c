// INVMAT: replaces the leading square block of a real array stored by columns by its inverse, in
// place, by Gauss-Jordan elimination with row pivoting; extra columns come out multiplied by the
// inverse.
#include <immintrin.h>

#include <cmath>
#include <utility>

#include "matrix/invmat-kernels.h"
#include "matrix/matrix.h"

namespace matrix {

namespace {

float stored(Extended value) { return static_cast<float>(value); }

// The elimination update of one element, A(J, K) - A(I, K) * A(J, I) with b = A(I, K) and
// m = A(J, I) (a float, or the same value in double): the product of the two floats is exact in
// Extended, the difference is rounded once to Extended, then to single precision as it is stored.
template <typename Multiplier>
float eliminated(float a, Extended b, Multiplier m) {
    return stored(Extended{a} - b * Extended{m});
}

// A kernel carries out the elimination of step I: every column K but I, rows 1..nord, less
// A(I, K) times the multipliers of column I (A(I, I) being -0 meanwhile; see INVMAT), then
// column I itself, each multiplier T becoming 0 - pivot * T, pivot being the scaled pivot that
// belongs in A(I, I).
using Kernel = void (*)(CheckedRange<float> rows, std::int64_t nord, std::int64_t ncol,
                        std::int64_t I, float pivot);

[[gnu::always_inline]] inline void eliminate_in_extended(CheckedRange<float> rows,
                                                         std::int64_t nord, std::int64_t ncol,
                                                         std::int64_t I, float pivot) {
    float* const multipliers = &rows(1, I);
    for (std::int64_t K = 1; K <= ncol; ++K) {
        if (K == I) continue;
        float* const column = &rows(1, K);
        const Extended b = rows(I, K);
        // Unrolled: this loop is nearly all the work of an inversion.
#pragma GCC unroll 8
        for (std::int64_t J = 0; J < nord; ++J)
            column[J] = eliminated(column[J], b, multipliers[J]);
    }
    for (std::int64_t J = 0; J < nord; ++J)
        multipliers[J] = eliminated(0.0f, pivot, multipliers[J]);
}

// The same step in double precision, eight rows at a time (AVX2 with fused multiply-add),
// storing the same floats and raising the same exception flags.
//
// Why the same floats. The product b * m of two floats has at most 48 significant bits and lies
// between 2^-298 and 2^256 in magnitude, so it is exact in double as in Extended; let d be the
// exact difference a - b * m. The extended statement stores round_float(round_64(d)), this
// kernel round_float(round_53(d)) (the fused a - b * m rounds d once). Take the set P of all
// floats and of all midpoints between neighbouring floats, the overflow threshold 2^128 - 2^103
// above the largest float counting as a midpoint. Every point of P is a double, hence also an
// Extended value, so both roundings leave P fixed, and being monotone they keep d within its gap
// between neighbouring points of P or take it onto an end of that gap; round_float gives one
// float for a whole gap together with an end that is a float. So round_53(d) stores the float
// of d unless it is a midpoint. round_64(d) may be a midpoint, but then d lies within half an
// Extended unit of that double and round_53(d) is the same midpoint. So wherever round_53(d) is
// not a midpoint, both store the float of d.
//
// The eight differences of a block are therefore tested before anything is converted or stored,
// and a block in which any of them may be a midpoint is done again by the extended statement:
//   - magnitudes from 2^-126 up to the double overflow: a midpoint has the 29 low significand
//     bits, those below the 24 of a float, 1 followed by 28 zeros;
//   - zero: exact in both, with the same sign;
//   - below 2^-126 the midpoints are the odd multiples of 2^-150 instead: every nonzero
//     difference there goes back, and so do infinity and NaN (of two NaN operands, the two
//     arithmetics may pass on different ones).
// Column I needs no such test: 0 - pivot * T is exact in both, so both store the float of
// -(pivot * T); only NaN goes back there.
//
// The flags. The arithmetic in double raises FE_INVALID only where the extended statement does
// (a signalling NaN, zero times infinity, infinity less infinity), and wherever that does, the
// difference is NaN: the block goes back and the extended statement raises it. Double cannot
// overflow here, nor lose a nonzero difference to zero, and nothing is divided. A conversion to
// float raises FE_OVERFLOW where the float overflows, as the extended store does; it is made
// only once its block has passed the test, as a difference on the overflow threshold may be the
// largest float to the extended statement.
//
// The multipliers are held in double for the step, on the stack, for orders up to this; larger
// orders take the extended kernel.
constexpr std::int64_t double_kernel_capacity = 256;

// Whether any of the eight differences lo and hi may be a midpoint (see above).
[[gnu::always_inline]] __attribute__((target("avx2,fma"))) inline bool may_be_midpoint(
    __m256d lo, __m256d hi) {
    // The low and the high 32 bits of the eight doubles, each in one vector (in some order).
    const __m256i low = _mm256_castps_si256(
        _mm256_shuffle_ps(_mm256_castpd_ps(lo), _mm256_castpd_ps(hi), 0x88));
    const __m256i high = _mm256_castps_si256(
        _mm256_shuffle_ps(_mm256_castpd_ps(lo), _mm256_castpd_ps(hi), 0xDD));
    // The 29 low significand bits 1 followed by 28 zeros: shifted up by 3, the top bit alone.
    const __m256i midpoint =
        _mm256_cmpeq_epi32(_mm256_slli_epi32(low, 3), _mm256_set1_epi32(INT32_MIN));
    // Exponent and 20 high significand bits, the sign shifted out: 0 for a zero, 0x70200000 and
    // above from 2^-126 up, 0xFFE00000 and above for an infinity or a NaN. The offset makes the
    // range 0x70200000..0xFFDFFFFF the signed range up to 0x0FBFFFFF.
    const __m256i magnitude = _mm256_slli_epi32(high, 1);
    const __m256i outside_range =
        _mm256_cmpgt_epi32(_mm256_add_epi32(magnitude, _mm256_set1_epi32(0x0FE00000)),
                           _mm256_set1_epi32(0x0FBFFFFF));
    // In doubt: a midpoint or a magnitude outside the range, unless the difference is zero.
    return !_mm256_testz_si256(magnitude, _mm256_or_si256(midpoint, outside_range));
}

// One column of the step: rows 1..nord less b times the multipliers m.
[[gnu::always_inline]] __attribute__((target("avx2,fma"))) inline void eliminate_column_in_double(
    float* column, float b, const double* m, std::int64_t nord) {
    const __m256d bs = _mm256_set1_pd(b);
    // The blocks of eight, addressed from their end so that the index counts up to zero.
    const std::int64_t blocks = nord - nord % 8;
    float* const a = column + blocks;
    const double* const mb = m + blocks;
    for (std::int64_t J = -blocks; J != 0; J += 8) {
        const __m256d lo =
            _mm256_fnmadd_pd(bs, _mm256_load_pd(mb + J), _mm256_cvtps_pd(_mm_loadu_ps(a + J)));
        const __m256d hi = _mm256_fnmadd_pd(bs, _mm256_load_pd(mb + J + 4),
                                            _mm256_cvtps_pd(_mm_loadu_ps(a + J + 4)));
        if (may_be_midpoint(lo, hi)) {
            for (std::int64_t j = J; j < J + 8; ++j) a[j] = eliminated(a[j], b, mb[j]);
        } else {
            _mm_storeu_ps(a + J, _mm256_cvtpd_ps(lo));
            _mm_storeu_ps(a + J + 4, _mm256_cvtpd_ps(hi));
        }
    }
    // The last rows, fewer than eight.
    for (std::int64_t J = blocks; J < nord; ++J) column[J] = eliminated(column[J], b, m[J]);
}

__attribute__((target("avx2,fma"))) void eliminate_in_double(CheckedRange<float> rows,
                                                             std::int64_t nord, std::int64_t ncol,
                                                             std::int64_t I, float pivot) {
    if (nord > double_kernel_capacity) return eliminate_in_extended(rows, nord, ncol, I, pivot);
    float* const multipliers = &rows(1, I);
    const std::int64_t quads = nord - nord % 4;
    alignas(32) double m[double_kernel_capacity];
    for (std::int64_t J = 0; J < quads; J += 4)
        _mm256_store_pd(m + J, _mm256_cvtps_pd(_mm_loadu_ps(multipliers + J)));
    for (std::int64_t J = quads; J < nord; ++J) m[J] = multipliers[J];

    for (std::int64_t K = 1; K < I; ++K)
        eliminate_column_in_double(&rows(1, K), rows(I, K), m, nord);
    for (std::int64_t K = I + 1; K <= ncol; ++K)
        eliminate_column_in_double(&rows(1, K), rows(I, K), m, nord);

    // Column I, four rows at a time.
    const __m256d pivots = _mm256_set1_pd(pivot);
    for (std::int64_t J = 0; J < quads; J += 4) {
        const __m256d d =
            _mm256_sub_pd(_mm256_setzero_pd(), _mm256_mul_pd(pivots, _mm256_load_pd(m + J)));
        if (_mm256_movemask_pd(_mm256_cmp_pd(d, d, _CMP_UNORD_Q)) != 0) {
            for (std::int64_t j = J; j < J + 4; ++j)
                multipliers[j] = eliminated(0.0f, pivot, m[j]);
        } else {
            _mm_storeu_ps(multipliers + J, _mm256_cvtpd_ps(d));
        }
    }
    for (std::int64_t J = quads; J < nord; ++J) multipliers[J] = eliminated(0.0f, pivot, m[J]);
}

bool double_kernel_runs() {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

// INVMAT with the given kernel (a template argument, so that the extended one is inlined).
template <Kernel eliminate>
void invert(float* A_, const std::int32_t& NORD, const std::int32_t& NCOL,
            const std::int32_t& LDIM, std::int32_t* IPERM_) {
    const ColumnMajor<float> A(A_, LDIM, NCOL);
    const Vector<std::int32_t> IPERM(IPERM_, NORD);
    // Loop counters are 64-bit so that no loop bound of the 32-bit arguments can overflow them.
    const std::int64_t nord = NORD;
    const std::int64_t ncol = NCOL;
    float T;  // pivot magnitude, pivot: single precision between statements
    std::int64_t L;

    for (std::int64_t i = 1; i <= nord; ++i) IPERM(i) = static_cast<std::int32_t>(i);

    // What the loops below reach, checked once: the row operations cover columns 1..NCOL of rows
    // 1..NORD; the pivot search, the pivots, the multipliers and the unscrambling columns 1..NORD
    // of the same rows.
    const auto rows = A.range(1, nord, 1, ncol);
    const auto columns = A.range(1, nord, 1, nord);

    for (std::int64_t I = 1; I <= nord; ++I) {
        // Pivot search. Subtle: the test admits equality, so among candidates of equal largest
        // magnitude the last row wins, and an all-zero column gives the pivot row NORD. L starts
        // at I so that a column of NaN candidates (no test passes) gives no exchange.
        T = 0.0f;
        L = I;
        for (std::int64_t J = I; J <= nord; ++J) {
            if (std::fabs(columns(J, I)) >= T) {
                T = std::fabs(columns(J, I));
                L = J;
            }
        }
        if (L != I) {
            for (std::int64_t J = 1; J <= ncol; ++J) std::swap(rows(I, J), rows(L, J));
            std::swap(IPERM(I), IPERM(L));
        }

        // Scaling of the pivot row; A(I, I) thereby holds 1 / T. No test of the pivot.
        T = columns(I, I);
        columns(I, I) = 1.0f;
        for (std::int64_t J = 1; J <= ncol; ++J)
            rows(I, J) = stored(Extended{rows(I, J)} / Extended{T});

        // Elimination of the other rows with the scaled pivot row, A(J, K) -= A(I, K) * A(J, I)
        // for every row J but I, taken column by column so that the inner loop runs down a
        // stored column. Subtle: the product is not rounded to single precision before the
        // subtraction (it is exact in Extended). Column I keeps the multipliers until the other
        // columns are done, with A(I, I) set to -0 meanwhile: row I then takes part in the inner
        // loop unchanged, as b - b * (-0) is b for every finite b, zeros keeping their sign.
        // Column I last: each multiplier T gives 0 - A(I, I) * T, as in the other columns with
        // the element cleared first.
        const float pivot_column_value = columns(I, I);
        columns(I, I) = -0.0f;
        eliminate(rows, nord, ncol, I, pivot_column_value);
        columns(I, I) = pivot_column_value;
    }

    // Column unscrambling. Subtle: only IPERM(J) is rewritten, never IPERM(I), so IPERM ends
    // as scratch. The search always finds J within I..NORD.
    for (std::int64_t I = 1; I <= nord - 1; ++I) {
        std::int64_t J = I;
        while (IPERM(J) != I) ++J;
        if (J == I) continue;
        for (std::int64_t K = 1; K <= nord; ++K) std::swap(columns(K, I), columns(K, J));
        IPERM(J) = IPERM(I);
    }
}

}  // namespace

bool kernel_available(EliminationKernel kernel) {
    return kernel == EliminationKernel::extended || double_kernel_runs();
}

void invmat_with(EliminationKernel kernel, float* A, const std::int32_t& NORD,
                 const std::int32_t& NCOL, const std::int32_t& LDIM, std::int32_t* IPERM) {
    if (kernel == EliminationKernel::double_vector)
        invert<eliminate_in_double>(A, NORD, NCOL, LDIM, IPERM);
    else
        invert<eliminate_in_extended>(A, NORD, NCOL, LDIM, IPERM);
}

void INVMAT(float* A, const std::int32_t& NORD, const std::int32_t& NCOL,
            const std::int32_t& LDIM, std::int32_t* IPERM) {
    invmat_with(double_kernel_runs() ? EliminationKernel::double_vector
                                     : EliminationKernel::extended,
                A, NORD, NCOL, LDIM, IPERM);
}

}  // namespace matrix
