// The cost of the solve of a network of 2000 insulators with every pair of joints coupled,
// beside a ladder of 2000 given as a ladder and as a network of neighbours, and beside the
// textbook unblocked Cholesky factorisation of the same matrix as a peer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "cadena/red.h"
#include "cadena/resolver.h"

namespace {

constexpr int n = 2000;

// Every pair coupled: 35 across each insulator, 0.5 / (j - i) between joints further apart.
cadena::Caso completa() {
    std::vector<cadena::Acoplamiento> red;
    for (int i = 0; i <= n; ++i) {
        for (int j = i + 1; j <= n; ++j) red.push_back({i, j, j == i + 1 ? 35.0 : 0.5 / (j - i)});
    }
    cadena::Caso c;
    c.unidad = cadena::Unidad::pu;
    return cadena::con_red(c, n, red);
}

cadena::Caso escalera() {
    cadena::Caso c;
    c.unidad = cadena::Unidad::pu;
    c.C.assign(n, 35.0);
    c.CT.assign(n - 1, 3.0);
    c.CC.assign(n - 1, 0.4);
    return c;
}

void resolver(benchmark::State& state, const cadena::Caso& caso) {
    for (auto _ : state) benchmark::DoNotOptimize(cadena::resolver(caso).potencial[1]);
}

void red_completa(benchmark::State& state) { resolver(state, completa()); }
void escalera_2000(benchmark::State& state) { resolver(state, escalera()); }
void escalera_como_red(benchmark::State& state) {
    const cadena::Caso c = escalera();
    resolver(state, cadena::con_red(c, n, cadena::red_de(c)));
}

// The peer: the same nodal matrix assembled and factorised column by column, each column
// updating the whole rest of the matrix, then solved.
void cholesky_sin_bloques(benchmark::State& state) {
    const std::size_t m = n - 1;
    for (auto _ : state) {
        std::vector<double> a(m * m, 0.0), b(m, 0.0);
        for (std::size_t i = 1; i <= m; ++i) {
            for (std::size_t j = 0; j <= n; ++j) {
                if (j == i) continue;
                const double c = j + 1 == i || i + 1 == j ? 35.0 : 0.5 / std::fabs(double(j) - double(i));
                a[(i - 1) * m + (i - 1)] += c;
                if (j >= 1 && j <= m && j < i) a[(i - 1) * m + (j - 1)] = -c;
                if (j == n) b[i - 1] = c;
            }
        }
        for (std::size_t k = 0; k < m; ++k) {
            a[k * m + k] = std::sqrt(a[k * m + k]);
            for (std::size_t i = k + 1; i < m; ++i) a[i * m + k] /= a[k * m + k];
            for (std::size_t i = k + 1; i < m; ++i) {
                const double l = a[i * m + k];
                for (std::size_t j = k + 1; j <= i; ++j) a[i * m + j] -= l * a[j * m + k];
            }
        }
        for (std::size_t i = 0; i < m; ++i) {
            for (std::size_t k = 0; k < i; ++k) b[i] -= a[i * m + k] * b[k];
            b[i] /= a[i * m + i];
        }
        for (std::size_t i = m; i-- > 0;) {
            b[i] /= a[i * m + i];
            for (std::size_t k = 0; k < i; ++k) b[k] -= a[i * m + k] * b[i];
        }
        benchmark::DoNotOptimize(b[0]);
    }
}

BENCHMARK(red_completa)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(cholesky_sin_bloques)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(escalera_2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(escalera_como_red)->Unit(benchmark::kMicrosecond);

}  // namespace
