// Microbenchmarks of the solve of the largest case: INVMAT of the 24 x 24 nodal matrix and
// PRDMAT of its inverse by the right-hand side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "matrix/matrix.h"

namespace {

constexpr std::int32_t order = 24;

// The nodal equations of a string of 25 insulators (CA = 1, CT = 0.1, CC growing towards the
// conductor), stored by columns with leading dimension 24.
struct Equations {
    float A[order * order] = {};
    float B[order] = {};

    Equations() {
        for (std::int32_t i = 0; i < order; ++i) {
            const float CC = 0.0005f * static_cast<float>((i + 1) * (i + 1));
            A[i + order * i] = 2.0f + 0.1f + CC;
            if (i > 0) A[i + order * (i - 1)] = -1.0f;
            if (i + 1 < order) A[i + order * (i + 1)] = -1.0f;
            B[i] = CC;
        }
        B[order - 1] += 1.0f;
    }
};

const Equations equations;

void invmat(benchmark::State& state) {
    float A[order * order];
    std::int32_t IPIV[order];
    for (auto _ : state) {
        std::copy(std::begin(equations.A), std::end(equations.A), A);
        matrix::INVMAT(A, order, order, order, IPIV);
        benchmark::DoNotOptimize(A);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(invmat);

void invmat_prdmat(benchmark::State& state) {
    float A[order * order], X[order] = {};
    std::int32_t IPIV[order];
    const std::int32_t mode = 0, columns = 1;
    for (auto _ : state) {
        std::copy(std::begin(equations.A), std::end(equations.A), A);
        matrix::INVMAT(A, order, order, order, IPIV);
        matrix::PRDMAT(mode, A, equations.B, X, order, order, columns, order);
        benchmark::DoNotOptimize(X);
        benchmark::ClobberMemory();
    }
    // The conductor end is at 1 per unit: every node potential lies between 0 and 1.
    for (float x : X)
        if (!(x > 0.0f && x < 1.0f)) state.SkipWithError("the solve gave a potential outside 0..1");
}
BENCHMARK(invmat_prdmat);

}  // namespace
