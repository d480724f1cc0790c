// The cost of the string engine's solve: one graded string of n insulators, n from 10^4 to 10^6,
// with the fitted growth in n (linear is expected).
#include <benchmark/benchmark.h>

#include "cadena/analisis.h"
#include "cadena/resolver.h"

namespace {

cadena::Caso graduada(std::size_t n) {
    cadena::Caso c;
    for (std::size_t k = 0; k < n; ++k) c.C.push_back(30e-12 + 1e-12 * double(k % 17));
    c.CT.assign(n - 1, 3e-12);
    c.CC.assign(n - 1, 0.0);
    for (std::size_t k = n > 10 ? n - 10 : 1; k < n; ++k) c.CC[k - 1] = 2e-12;
    return c;
}

void resolver(benchmark::State& state) {
    const auto caso = graduada(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const auto s = cadena::resolver(caso);
        benchmark::DoNotOptimize(cadena::analizar(s).eficiencia);
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(resolver)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
