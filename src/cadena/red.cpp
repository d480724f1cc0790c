// Networks of partial capacitances: their check, their place in a case and their dense solve.
#include "cadena/red.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "cadena/complejo.h"
#include "cadena/texto.h"

namespace cadena {
namespace {

// The sum of a[k] b[k] for k < n, in four running sums that the processor overlaps.
template <class T>
T producto(const T* a, const T* b, std::size_t n) {
    // The fixed pairing of these sums is part of the result: double addition is not associative,
    // so another number of sums or another final order can round differently. For n = 6 the first
    // loop takes terms 0 to 3 and the tail adds terms 4 and 5 to s0. Complex factors are
    // multiplied without conjugation, as L L^T of a symmetric, not Hermitian, matrix requires.
    T s0{}, s1{}, s2{}, s3{};
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        s0 += a[k] * b[k];
        s1 += a[k + 1] * b[k + 1];
        s2 += a[k + 2] * b[k + 2];
        s3 += a[k + 3] * b[k + 3];
    }
    for (; k < n; ++k) s0 += a[k] * b[k];
    return (s0 + s1) + (s2 + s3);
}

// A = L L^T in place of the lower triangle of the m x m matrix a (by rows).
// Subtle: rows are computed in blocks of `bloque`: every finished row j is read once per block
// and used by all the block's rows while it is in the cache, so that the memory is read some
// m / bloque times instead of m times.
template <class T>
void factorizar(std::vector<T>& a, std::size_t m) {
    constexpr std::size_t bloque = 48;
    for (std::size_t i0 = 0; i0 < m; i0 += bloque) {
        const std::size_t i1 = std::min(m, i0 + bloque);
        // For j < i0 row j is finished and updates every row of the block. From j = i0 on, i
        // starts at j itself, so the diagonal of row j is computed before the rows below divide by
        // it.
        for (std::size_t j = 0; j < i1; ++j) {
            const T* fila_j = &a[j * m];
            for (std::size_t i = std::max(i0, j); i < i1; ++i) {
                T* fila_i = &a[i * m];
                const T s = fila_i[j] - producto(fila_i, fila_j, j);
                // There is no pivoting: the real matrix must be positive definite, or s could
                // reach the root as zero or negative.
                fila_i[j] = i == j ? raiz(s) : cociente(s, fila_j[j]);
            }
        }
    }
}

// L L^T x = b with the factor of factorizar, b replaced by x.
template <class T>
void sustituir_en(const std::vector<T>& a, std::size_t m, std::vector<T>& b) {
    // Forward step: b[0..i) already holds the solution of L y = b, so b can be overwritten as it
    // is read.
    for (std::size_t i = 0; i < m; ++i) b[i] = cociente(b[i] - producto(&a[i * m], b.data(), i), a[i * m + i]);
    // Backward step with L^T, whose column i is row i of L: once x[i] is known its share is taken
    // from every earlier entry, which reads the matrix along contiguous rows.
    for (std::size_t i = m; i-- > 0;) {
        const T* fila = &a[i * m];
        b[i] = cociente(b[i], fila[i]);
        const T x = b[i];
        for (std::size_t k = 0; k < i; ++k) b[k] -= fila[k] * x;
    }
}

// Joint k is row k - 1. Only the diagonal and the lower triangle are filled, since the
// factorization and both substitutions read nothing above the diagonal; du holds the negative
// entries between neighbouring joints and serves as the subdiagonal by symmetry.
template <class T>
std::vector<T> matriz_de_red(const Caso& caso, int exponente, std::span<const T> d, std::span<const T> du) {
    const std::size_t m = d.size();
    std::vector<T> a(m * m, T{});
    for (std::size_t k = 0; k < m; ++k) {
        a[k * m + k] = d[k];
        if (k + 1 < m) a[(k + 1) * m + k] = du[k];
    }
    // These pairs must join inner joints, 1 <= i < j <= n - 1, as acoplar ensures; a joint 0 would
    // wrap the index. Each value takes the scale already applied to d, du and b. A coupling (1, 3)
    // adds v to a[0][0] and a[2][2] and subtracts it from a[2][0].
    for (const Acoplamiento& c : caso.acoplamientos) {
        const double v = std::ldexp(c.valor, exponente);
        const auto i = static_cast<std::size_t>(c.i - 1), j = static_cast<std::size_t>(c.j - 1);
        a[i * m + i] += v;
        a[j * m + j] += v;
        a[j * m + i] -= v;
    }
    return a;
}

template <class T>
void resolver_denso(const Caso& caso, int exponente, std::span<const T> d, std::span<const T> du, std::vector<T>& b) {
    std::vector<T> a = matriz_de_red(caso, exponente, d, du);
    factorizar(a, d.size());
    sustituir_en(a, d.size(), b);
}

}  // namespace

// The order of the checks matters: joint numbers are bounded first because they later index
// vectors of n + 1 entries, and negative values are gone before the neighbour check treats "not
// above 0" as zero.
std::optional<Defecto> comprobar_red(int n, std::span<const Acoplamiento> acoplamientos) {
    const std::string clave = "acoplamientos";
    std::vector<std::size_t> orden;
    orden.reserve(acoplamientos.size());
    for (std::size_t e = 0; e < acoplamientos.size(); ++e) {
        const Acoplamiento& a = acoplamientos[e];
        if (a.i < 0 || a.j > n || a.i >= a.j) {
            return Defecto{clave, e,
                           "une los nudos " + std::to_string(a.i) + " y " + std::to_string(a.j) +
                               ": debe ser 0 <= i < j <= " + std::to_string(n) + " (los nudos de la cadena)"};
        }
        // Comes before the sign test, which a NaN would pass.
        if (!std::isfinite(a.valor)) return Defecto{clave, e, "debe ser un numero finito"};
        if (a.valor < 0.0) return Defecto{clave, e, "no puede ser negativo, no " + texto_corto(a.valor)};
        orden.push_back(e);
    }
    const auto par = [&](std::size_t e) { return std::pair(acoplamientos[e].i, acoplamientos[e].j); };
    // Stability keeps equal pairs in list order, so the later element of two equal neighbours is
    // the repetition. For (0,1), (1,2), (1,2), (0,1) the order is 0, 3, 1, 2; elements 3 and 2
    // both repeat, and the smaller, 2, is reported.
    std::stable_sort(orden.begin(), orden.end(), [&](std::size_t x, std::size_t y) { return par(x) < par(y); });
    std::optional<std::size_t> repetido;
    for (std::size_t k = 1; k < orden.size(); ++k) {
        if (par(orden[k]) == par(orden[k - 1]) && (!repetido || orden[k] < *repetido)) repetido = orden[k];
    }
    if (repetido) {
        const Acoplamiento& a = acoplamientos[*repetido];
        return Defecto{clave, *repetido,
                       "el par de nudos " + std::to_string(a.i) + " y " + std::to_string(a.j) + " se da mas de una vez"};
    }
    std::vector<bool> acoplado(static_cast<std::size_t>(n) + 1, false);
    // Indexed by insulator number, the upper joint of the pair; it lets the fault point at the
    // element given as 0, or at no element when the pair is absent.
    std::vector<std::optional<std::size_t>> en_cero(static_cast<std::size_t>(n) + 1);
    for (std::size_t e = 0; e < acoplamientos.size(); ++e) {
        const Acoplamiento& a = acoplamientos[e];
        if (a.j != a.i + 1) continue;
        if (a.valor > 0.0) acoplado[static_cast<std::size_t>(a.j)] = true;
        else en_cero[static_cast<std::size_t>(a.j)] = e;
    }
    for (int k = 1; k <= n; ++k) {
        if (acoplado[static_cast<std::size_t>(k)]) continue;
        return Defecto{clave, en_cero[static_cast<std::size_t>(k)],
                       "el aislador " + std::to_string(k) + " necesita un acoplamiento mayor que 0 entre los nudos " +
                           std::to_string(k - 1) + " y " + std::to_string(k)};
    }
    return std::nullopt;
}

// Needs i < j and arrays already sized, and adds to what is there, so merged joints accumulate.
// The neighbour test goes first so that (0, 1) and (n-1, n) count as insulators. With n = 4, (0,3)
// goes to CT[2], (1,4) to CC[0], (1,3) to the list and (0,4) to tierra_conductor.
void acoplar(Caso& caso, int i, int j, double valor) {
    const int n = caso.aisladores();
    if (j == i + 1) {
        caso.C[static_cast<std::size_t>(j - 1)] += valor;
    } else if (i == 0 && j < n) {
        caso.CT[static_cast<std::size_t>(j - 1)] += valor;
    } else if (j == n && i > 0) {
        caso.CC[static_cast<std::size_t>(i - 1)] += valor;
    } else if (i > 0) {
        caso.acoplamientos.push_back({i, j, valor});
        caso.red = true;
    } else {
        caso.tierra_conductor += valor;
    }
}

Caso con_red(Caso caso, int n, std::span<const Acoplamiento> acoplamientos) {
    const auto cuantos = static_cast<std::size_t>(n);
    // Zeroed because acoplar adds; n must be at least 1, or cuantos - 1 wraps.
    caso.C.assign(cuantos, 0.0);
    caso.CT.assign(cuantos - 1, 0.0);
    caso.CC.assign(cuantos - 1, 0.0);
    caso.m.reset();
    caso.unicos = {};
    caso.acoplamientos.clear();
    caso.tierra_conductor = 0.0;
    for (const Acoplamiento& a : acoplamientos) acoplar(caso, a.i, a.j, a.valor);
    // Set here as well because acoplar sets it only for a pair of inner joints that are not
    // neighbours.
    caso.red = true;
    return caso;
}

std::vector<Acoplamiento> red_de(const Caso& caso) {
    const int n = caso.aisladores();
    std::vector<Acoplamiento> red;
    const auto poner = [&](int i, int j, double v) {
        if (v > 0.0) red.push_back({i, j, v});
    };
    for (int k = 1; k <= n; ++k) {
        const auto K = static_cast<std::size_t>(k);
        double v = caso.C[K - 1];
        // Joint 1 neighbours earth and joint n - 1 the conductor, so these capacitances lie in
        // parallel with the end insulators and share their pair. With n = 2 the pairs are (0,1) =
        // C[0] + CT[0] and (1,2) = C[1] + CC[0]. The conditions below skip them so that they are
        // not counted twice.
        if (k == 1 && n > 1) v += caso.CT[0];
        if (k == n && n > 1) v += caso.CC[K - 2];
        poner(k - 1, k, v);
        if (k >= 2 && k < n) poner(0, k, caso.CT[K - 1]);
        if (k + 1 < n) poner(k, n, caso.CC[K - 1]);
    }
    for (const Acoplamiento& a : caso.acoplamientos) poner(a.i, a.j, a.valor);
    std::sort(red.begin(), red.end(), [](const Acoplamiento& x, const Acoplamiento& y) {
        return std::pair(x.i, x.j) < std::pair(y.i, y.j);
    });
    // Couplings between the same inner joints given more than once in the case add up.
    std::vector<Acoplamiento> unicos;
    // Sorting has made equal pairs adjacent, so comparing with the last one kept is enough.
    for (const Acoplamiento& a : red) {
        if (!unicos.empty() && unicos.back().i == a.i && unicos.back().j == a.j) {
            unicos.back().valor += a.valor;
        } else {
            unicos.push_back(a);
        }
    }
    return unicos;
}

// On entry b is the right-hand side at the same power of two as d and du; that scale cancels, and
// b leaves with the unscaled potentials of the inner joints.
void resolver_red(const Caso& caso, int exponente, std::span<const double> d, std::span<const double> du,
                  std::vector<double>& b) {
    resolver_denso(caso, exponente, d, du, b);
}

void resolver_red(const Caso& caso, int exponente, std::span<const std::complex<double>> d,
                  std::span<const std::complex<double>> du, std::vector<std::complex<double>>& b) {
    resolver_denso(caso, exponente, d, du, b);
}

// The first half of resolver_denso on its own: one factorization can serve many right-hand sides
// through sustituir, each scaled by the same exponente.
template <class T>
std::vector<T> factor_de_red(const Caso& caso, int exponente, std::span<const T> d, std::span<const T> du) {
    std::vector<T> a = matriz_de_red(caso, exponente, d, du);
    factorizar(a, d.size());
    return a;
}

template <class T>
void sustituir(const std::vector<T>& factor, std::vector<T>& b) {
    // The row length is taken from b, so b must have as many entries as the d that was factored.
    sustituir_en(factor, b.size(), b);
}

// The template bodies live in this source file, so other sources can link only against the types
// instantiated here.
template std::vector<double> factor_de_red(const Caso&, int, std::span<const double>, std::span<const double>);
template std::vector<std::complex<double>> factor_de_red(const Caso&, int, std::span<const std::complex<double>>,
                                                         std::span<const std::complex<double>>);
template void sustituir(const std::vector<double>&, std::vector<double>&);
template void sustituir(const std::vector<std::complex<double>>&, std::vector<std::complex<double>>&);

}  // namespace cadena
