// Networks of partial capacitances against solves written here: an exact one in whole numbers
// (Cramer's rule by fraction-free elimination) and Gaussian elimination with row interchanges.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "cadena/anillo-parcial.h"
#include "cadena/anillo.h"
#include "cadena/fallado.h"
#include "cadena/red.h"
#include "cadena/resolver.h"

namespace {

using cadena::Acoplamiento;
using cadena::Caso;
using Matriz = std::vector<std::vector<long long>>;  // c(i, j) of joints 0..n, symmetric

// The determinant of a whole-number matrix by Bareiss's elimination, every division exact.
__int128 determinante(std::vector<std::vector<__int128>> a) {
    const std::size_t m = a.size();
    // signo flips with each row exchange and previo holds the pivot of the step before, 1 at the
    // start. The matrix must have at least one row, which exacto ensures by returning early for n
    // < 2.
    __int128 signo = 1, previo = 1;
    for (std::size_t k = 0; k < m; ++k) {
        if (a[k][k] == 0) {
            std::size_t p = k + 1;
            while (p < m && a[p][k] == 0) ++p;
            // No row from k down has anything in this column, so the matrix is singular and its
            // determinant is 0.
            if (p == m) return 0;
            std::swap(a[k], a[p]);
            signo = -signo;
        }
        for (std::size_t i = k + 1; i < m; ++i) {
            // Each new entry is a minor of the original matrix, which is why the division leaves
            // no remainder. For {{2, 1}, {1, 3}} it gives (3 * 2 - 1 * 1) / 1 = 5, the
            // determinant. Column k below the pivot is left as it was because no later step reads
            // it.
            for (std::size_t j = k + 1; j < m; ++j) a[i][j] = (a[i][j] * a[k][k] - a[i][k] * a[k][j]) / previo;
        }
        previo = a[k][k];
    }
    return signo * a[m - 1][m - 1];
}

// The nodal matrix of the inner joints and its right-hand side (V(n) = 1).
void sistema(const Matriz& c, std::vector<std::vector<__int128>>& A, std::vector<__int128>& b) {
    const std::size_t n = c.size() - 1, m = n - 1;
    A.assign(m, std::vector<__int128>(m, 0));
    b.assign(m, 0);
    for (std::size_t k = 1; k < n; ++k) {
        // Every coupling of joint k adds to its diagonal, those to earth and to the line included.
        // Earth is at 0 and adds nothing else; the line is at 1, so its coupling moves to b. With
        // c(0,1) = 3 and c(1,2) = 5 this is 8 V(1) = 5, so V(1) = 0.625.
        for (std::size_t j = 0; j <= n; ++j) {
            if (j == k) continue;
            A[k - 1][k - 1] += c[k][j];
            if (j >= 1 && j < n) A[k - 1][j - 1] -= c[k][j];
        }
        b[k - 1] = c[k][n];
    }
}

// Every potential V(0..n) exactly, each the ratio of two determinants, rounded once.
std::vector<double> exacto(const Matriz& c) {
    const std::size_t n = c.size() - 1;
    std::vector<double> V(n + 1, 0.0);
    V[n] = 1.0;
    // A single insulator has no inner joint and so no equations: its ends are already fixed at 0
    // and 1.
    if (n < 2) return V;
    std::vector<std::vector<__int128>> A;
    std::vector<__int128> b;
    sistema(c, A, b);
    const __int128 d = determinante(A);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        // Cramer's rule replaces column k by the right-hand side, so each unknown starts again
        // from an untouched A. Unknown k is joint k + 1, hence the shift when the result is
        // stored.
        auto Ak = A;
        for (std::size_t i = 0; i + 1 < n; ++i) Ak[i][k] = b[i];
        const __int128 num = determinante(Ak);
        // Both below 2^106 here: their quotient in long double keeps more than 53 bits.
        V[k + 1] = static_cast<double>(static_cast<long double>(num) / static_cast<long double>(d));
    }
    return V;
}

// The same nodal equations solved by Gaussian elimination with partial pivoting, with an
// admittance y(k) across each insulator besides the capacitances (a complex solve when given).
template <class T>
std::vector<T> denso(const std::vector<std::vector<double>>& c, const std::vector<T>& y = {}) {
    const std::size_t n = c.size() - 1, m = n - 1;
    std::vector<std::vector<T>> A(m, std::vector<T>(m + 1, T{}));
    // y[i] belongs to insulator i + 1, between joints i and i + 1, and is added whichever way
    // round the pair is asked for. The matrix stays symmetric and the diagonal counts the same
    // admittance as the entries beside it.
    const auto entre = [&](std::size_t i, std::size_t j) {
        T v = c[i][j];
        if (!y.empty() && j == i + 1) v += y[i];
        if (!y.empty() && i == j + 1) v += y[j];
        return v;
    };
    for (std::size_t k = 1; k < n; ++k) {
        for (std::size_t j = 0; j <= n; ++j) {
            if (j == k) continue;
            A[k - 1][k - 1] += entre(k, j);
            if (j >= 1 && j < n) A[k - 1][j - 1] -= entre(k, j);
        }
        A[k - 1][m] = entre(k, n);
    }
    for (std::size_t k = 0; k < m; ++k) {
        std::size_t p = k;
        for (std::size_t i = k + 1; i < m; ++i) {
            if (std::abs(A[i][k]) > std::abs(A[p][k])) p = i;
        }
        std::swap(A[k], A[p]);
        for (std::size_t i = k + 1; i < m; ++i) {
            const T f = A[i][k] / A[k][k];
            for (std::size_t j = k; j <= m; ++j) A[i][j] -= f * A[k][j];
        }
    }
    std::vector<T> V(n + 1, T{});
    V[n] = 1.0;
    // The unsigned index is tested before it is lowered, so m = 3 visits 2, 1, 0 and stops without
    // wrapping. The line's potential is not subtracted here because column m already contains it.
    for (std::size_t k = m; k-- > 0;) {
        T s = A[k][m];
        for (std::size_t j = k + 1; j < m; ++j) s -= A[k][j] * V[j + 1];
        V[k + 1] = s / A[k][k];
    }
    return V;
}

std::vector<std::vector<double>> en_reales(const Matriz& c) {
    std::vector<std::vector<double>> r(c.size());
    for (std::size_t i = 0; i < c.size(); ++i) r[i].assign(c[i].begin(), c[i].end());
    return r;
}

// The case of the network in per unit, from its upper triangle.
template <class M>
Caso caso_de(const M& c) {
    const int n = static_cast<int>(c.size()) - 1;
    std::vector<Acoplamiento> red;
    for (int i = 0; i <= n; ++i) {
        for (int j = i + 1; j <= n; ++j) {
            const auto v = c[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            // An absent pair and a zero one mean the same between distant joints, so zeros are
            // left out. Across an insulator the value must be positive, or comprobar_red refuses
            // the list.
            if (v != 0) red.push_back({i, j, static_cast<double>(v)});
        }
    }
    // EXPECT and not ASSERT, because the fatal macros return without a value and cannot be used in
    // a function that returns a Caso.
    EXPECT_FALSE(cadena::comprobar_red(n, red));
    Caso caso;
    caso.unidad = cadena::Unidad::pu;
    caso = cadena::con_red(caso, n, red);
    EXPECT_FALSE(cadena::comprobar(caso));
    return caso;
}

// A random dense network of n insulators: whole values 1..9 across each insulator, 0..9
// elsewhere, about one pair in `ralo` absent.
Matriz aleatoria(int n, std::mt19937& azar, int ralo = 3) {
    std::uniform_int_distribution<int> valor(0, 9), hueco(0, ralo - 1);
    Matriz c(static_cast<std::size_t>(n) + 1, std::vector<long long>(static_cast<std::size_t>(n) + 1, 0));
    for (int i = 0; i <= n; ++i) {
        for (int j = i + 1; j <= n; ++j) {
            // hueco is 0 once in ralo draws on average. valor is drawn only when it is not, so
            // changing ralo also changes the sequence of every network that follows from the same
            // generator.
            long long v = hueco(azar) == 0 ? 0 : valor(azar);
            if (j == i + 1) v = 1 + valor(azar) % 9;
            c[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = c[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = v;
        }
    }
    return c;
}

void iguales(const std::vector<double>& obtenido, const std::vector<double>& esperado, double tolerancia) {
    // A size mismatch leaves this helper before the loop could read past the end of obtenido; the
    // calling test goes on.
    ASSERT_EQ(obtenido.size(), esperado.size());
    for (std::size_t k = 0; k < esperado.size(); ++k) EXPECT_NEAR(obtenido[k], esperado[k], tolerancia) << "nudo " << k;
}

TEST(Red, RandomDenseNetworksGiveTheExactPotentials) {
    std::mt19937 azar(2026);
    for (int n = 2; n <= 12; ++n) {
        for (int vez = 0; vez < 6; ++vez) {
            // Odd rounds drop about a third of the pairs and even rounds about one in fifty, so
            // both sparse and nearly full networks are solved. The whole numbers in determinante
            // grow with n, so a limit above 12 needs their range worked out again.
            const Matriz c = aleatoria(n, azar, vez % 2 ? 3 : 50);
            const Caso caso = caso_de(c);
            iguales(cadena::resolver(caso).potencial, exacto(c), 1e-12);
        }
    }
}

TEST(Red, ALadderGivenAsANetworkIsTheLadder) {
    std::mt19937 azar(7);
    std::uniform_real_distribution<double> valor(0.5, 40.0);
    for (int n : {1, 2, 3, 9, 40, 1000}) {
        Caso escalera;
        escalera.unidad = cadena::Unidad::pu;
        for (int k = 1; k <= n; ++k) escalera.C.push_back(valor(azar));
        for (int k = 1; k < n; ++k) {
            escalera.CT.push_back(valor(azar) / 10.0);
            escalera.CC.push_back(k % 3 ? valor(azar) / 20.0 : 0.0);
        }
        // CT of joint 1 lies in parallel with insulator 1, and CC of the last inner joint with
        // insulator n. As a network each of those is one pair of joints, which may appear only
        // once, so red_de has to give the sum. The potentials are compared rather than the
        // capacitances for that reason.
        const auto red = cadena::red_de(escalera);
        ASSERT_FALSE(cadena::comprobar_red(n, red));
        const Caso como_red = cadena::con_red(escalera, n, red);
        EXPECT_TRUE(como_red.red);
        // Every pair of a ladder fits in C, CT or CC, so nothing may be left over in the list of
        // extra couplings.
        EXPECT_TRUE(como_red.acoplamientos.empty());
        iguales(cadena::resolver(como_red).potencial, cadena::resolver(escalera).potencial, 1e-14);
    }
}

TEST(Red, AUniformStringCoupledToTheSecondNeighbourMatchesADenseSolve) {
    for (int n : {3, 13, 60}) {
        std::vector<std::vector<double>> c(static_cast<std::size_t>(n) + 1, std::vector<double>(static_cast<std::size_t>(n) + 1, 0.0));
        const auto poner = [&](int i, int j, double v) {
            // Added and not assigned because the groups below overlap: the pair 0, 1 collects 35 +
            // 3.5 = 38.5, and the pair 0, 2 collects 0.6 + 3.5 = 4.1.
            c[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] += v;
            c[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] += v;
        };
        for (int k = 1; k <= n; ++k) poner(k - 1, k, 35.0);
        for (int k = 1; k + 1 <= n; ++k) poner(k - 1, k + 1, 0.6);
        for (int k = 1; k < n; ++k) {
            poner(0, k, 3.5);
            poner(k, n, 0.4);
        }
        iguales(cadena::resolver(caso_de(c)).potencial, denso<double>(c), 1e-13);
    }
}

TEST(Red, LeakageGivesTheComplexDenseSolve) {
    std::mt19937 azar(11);
    for (int n : {2, 5, 12}) {
        const Matriz entera = aleatoria(n, azar, 3);
        auto c = en_reales(entera);
        for (auto& fila : c) {
            for (double& v : fila) v *= 1e-12;
        }
        Caso caso = caso_de(entera);
        // caso_de marks the whole numbers as per unit; relabelled as pF and converted, a 5 becomes
        // 5e-12 F, matching the scaling of c above. This has to precede the conductances, which
        // are given in siemens.
        caso.unidad = cadena::Unidad::pF;
        caso = cadena::en_faradios(caso);
        const double f = 50.0, w = 2.0 * std::numbers::pi * f;
        std::vector<std::complex<double>> y;
        for (int k = 1; k <= n; ++k) {
            caso.G.push_back(k % 2 ? 3e-9 : 2e-8);
            // G / (j w) = -j G / w. At 50 Hz, 3e-9 S becomes about 9.5e-12, the same order as the
            // capacitances, so leakage really shifts the result.
            y.emplace_back(0.0, -caso.G.back() / w);  // the equations divided by j w
        }
        const auto V = denso<std::complex<double>>(c, y);
        const auto s = cadena::resolver(caso);
        for (int k = 0; k <= n; ++k) EXPECT_NEAR(s.potencial[static_cast<std::size_t>(k)], std::abs(V[static_cast<std::size_t>(k)]), 1e-12);
        for (int k = 1; k <= n; ++k) {
            const auto v = V[static_cast<std::size_t>(k)] - V[static_cast<std::size_t>(k - 1)];
            EXPECT_NEAR(s.tension[static_cast<std::size_t>(k - 1)], std::abs(v), 1e-12);
            EXPECT_NEAR(s.fase[static_cast<std::size_t>(k - 1)], std::arg(v) * 180.0 / std::numbers::pi, 1e-9);
        }
    }
}

// The joints of each failed insulator merged by hand in the matrix.
Matriz fusionada(const Matriz& c, const std::vector<int>& fallados) {
    const std::size_t n = c.size() - 1;
    std::vector<std::size_t> r(n + 1, 0);
    for (std::size_t j = 1; j <= n; ++j) {
        const bool falla = std::find(fallados.begin(), fallados.end(), static_cast<int>(j)) != fallados.end();
        // A failed insulator gives its upper joint the number of its lower one. With n = 3 and
        // insulators 2 and 3 failed, r is 0, 1, 1, 1 and a single insulator remains.
        r[j] = r[j - 1] + (falla ? 0 : 1);
    }
    Matriz f(r[n] + 1, std::vector<long long>(r[n] + 1, 0));
    for (std::size_t i = 0; i <= n; ++i) {
        for (std::size_t j = 0; j <= n; ++j) {
            // Couplings inside a merged group join points at one potential and carry nothing, so
            // they are dropped; those between two groups are in parallel and add up.
            if (r[i] != r[j]) f[r[i]][r[j]] += c[i][j];
        }
    }
    return f;
}

TEST(Red, FailedInsulatorsMergeTheirJoints) {
    std::mt19937 azar(5);
    struct Fila {
        int n;
        std::vector<int> fallados;
    };
    for (const Fila& fila : {Fila{6, {3}}, Fila{8, {1, 8}}, Fila{10, {4, 5, 9}}, Fila{3, {2, 3}}}) {
        const Matriz c = aleatoria(fila.n, azar);
        const auto s = cadena::resolver_con_fallados(caso_de(c), fila.fallados);
        const Matriz f = fusionada(c, fila.fallados);
        const auto V = exacto(f);
        std::size_t r = 0;
        for (int j = 0; j <= fila.n; ++j) {
            // r advances exactly as in fusionada, before the potential is read. With insulator 3
            // of 6 failed, joints 2 and 3 both compare with V[2].
            if (j > 0 && std::find(fila.fallados.begin(), fila.fallados.end(), j) == fila.fallados.end()) ++r;
            EXPECT_NEAR(s.potencial[static_cast<std::size_t>(j)], V[r], 1e-12) << "n = " << fila.n << ", nudo " << j;
        }
    }
}

TEST(Red, APartialRingAddsXBetweenTheJointsNearestTheLineAndTheLine) {
    std::mt19937 azar(9);
    for (int K : {1, 3, 6}) {
        Matriz c = aleatoria(7, azar);
        const Caso caso = caso_de(c);
        const long long X = 5;
        // The coupling goes into the matrix after caso was made from it, so caso is still the
        // string without a ring and c is the reference with one. K = 1 touches joint 6 alone, K =
        // 6 every inner joint.
        for (int k = 7 - K; k < 7; ++k) c[static_cast<std::size_t>(k)][7] = c[7][static_cast<std::size_t>(k)] += X;
        iguales(cadena::resolver(cadena::con_anillo_parcial(caso, K, static_cast<double>(X))).potencial, exacto(c), 1e-12);
        // The X the search finds is where the exact worst voltage is least among its neighbours.
        const double mejor = cadena::disenar_anillo_parcial(caso, K).X;
        const auto peor = [&](double x) {
            const auto s = cadena::resolver(cadena::con_anillo_parcial(caso, K, x));
            return *std::max_element(s.tension.begin(), s.tension.end());
        };
        EXPECT_LE(peor(mejor), peor(mejor * 1.01) + 1e-12);
        EXPECT_LE(peor(mejor), peor(mejor * 0.99) + 1e-12);
    }
}

TEST(Red, TheIdealRingGivesEveryInsulatorItsShare) {
    std::mt19937 azar(3);
    for (int n : {2, 5, 11}) {
        Matriz c = aleatoria(n, azar);
        // Strong couplings to earth, weak ones to the joint two and three below and none to the
        // line but the last insulator's make every joint realisable.
        const auto poner = [&](int i, int j, long long v) {
            c[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = c[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = v;
        };
        for (int i = 1; i < n; ++i) {
            poner(0, i, 60);
            // Starting at i + 2 keeps the random values of insulators 2 to n. Joint 1 is the
            // tightest: at worst 60 - 9 - 2 * 2 - 2 * 3 = 41, still positive, so its ring
            // capacitance is too.
            for (int j = i + 2; j <= n; ++j) poner(i, j, j < n && j - i <= 3 ? 2 : 0);
        }
        const Caso caso = caso_de(c);
        const cadena::Anillo a = cadena::disenar_anillo(caso);
        ASSERT_TRUE(a.todo_realizable());
        auto con_anillo = en_reales(c);
        for (int k = 1; k < n; ++k) {
            con_anillo[static_cast<std::size_t>(k)][static_cast<std::size_t>(n)] += a.CC[static_cast<std::size_t>(k - 1)];
            con_anillo[static_cast<std::size_t>(n)][static_cast<std::size_t>(k)] += a.CC[static_cast<std::size_t>(k - 1)];
        }
        std::vector<double> reparto(static_cast<std::size_t>(n) + 1);
        for (int k = 0; k <= n; ++k) reparto[static_cast<std::size_t>(k)] = static_cast<double>(k) / n;
        // The ring's capacitances, added by hand, are first proved by a solve that shares no code
        // with the library; only then is the library's own route through con_anillo held to the
        // same shares k / n.
        iguales(denso<double>(con_anillo), reparto, 1e-12);
        iguales(cadena::resolver(cadena::con_anillo(caso, a)).potencial, reparto, 1e-12);
    }
}

TEST(Red, TheIdealRingMarksTheJointsThatWouldNeedANegativeCapacitance) {
    // Joint 1 of three equal insulators with a strong coupling to the line already has more
    // than its share: it would need less than nothing.
    Matriz c(4, std::vector<long long>(4, 0));
    const auto poner = [&](int i, int j, long long v) {
        c[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = c[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = v;
    };
    // poner overwrites, so the pair 1, 2 given twice stays at 10, the value used in the expected
    // numbers below.
    poner(0, 1, 10), poner(1, 2, 10), poner(2, 3, 10), poner(1, 3, 9), poner(0, 2, 1), poner(1, 2, 10);
    const cadena::Anillo a = cadena::disenar_anillo(caso_de(c));
    // a(1) = (c(1,0) (1 - 0) + c(1,2) (1 - 2) + c(1,3) (1 - 3)) / 2, a(2) = (c(2,0) 2 + c(2,1) 1 + c(2,3) (-1)) / 1
    EXPECT_DOUBLE_EQ(a.CC[0], (10.0 - 10.0 - 18.0) / 2.0);
    EXPECT_DOUBLE_EQ(a.CC[1], 2.0 + 10.0 - 10.0);
    // CC[0] is expected to be -9 and not cut to 0: the negative value is reported as it comes out,
    // and realizable is what tells a caller that it cannot be built.
    EXPECT_FALSE(a.realizable[0]);
    EXPECT_TRUE(a.realizable[1]);
}

TEST(Red, TheChecksNameTheCouplingAtFault) {
    struct Fila {
        int n;
        std::vector<Acoplamiento> red;
        std::optional<std::size_t> elemento;
        std::string texto;
    };
    // elemento counts list entries from 0, while the texts number joints and insulators. A
    // repeated pair is blamed on its second appearance, entry 3 in the fifth row. A missing
    // insulator has no entry to point at, so elemento is empty.
    const Fila filas[] = {
        {2, {{0, 1, 1}, {1, 3, 1}, {1, 2, 1}}, 1, "une los nudos 1 y 3: debe ser 0 <= i < j <= 2 (los nudos de la cadena)"},
        {2, {{0, 1, 1}, {2, 1, 1}}, 1, "une los nudos 2 y 1: debe ser 0 <= i < j <= 2 (los nudos de la cadena)"},
        {2, {{0, 1, 1}, {1, 2, -1}}, 1, "no puede ser negativo, no -1"},
        {2, {{0, 1, 1}, {1, 2, NAN}}, 1, "debe ser un numero finito"},
        {3, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {0, 1, 2}}, 3, "el par de nudos 0 y 1 se da mas de una vez"},
        {3, {{0, 1, 1}, {1, 2, 0}, {2, 3, 1}}, 1, "el aislador 2 necesita un acoplamiento mayor que 0 entre los nudos 1 y 2"},
        {3, {{0, 1, 1}, {1, 2, 1}, {1, 3, 1}}, std::nullopt,
         "el aislador 3 necesita un acoplamiento mayor que 0 entre los nudos 2 y 3"},
    };
    for (const Fila& f : filas) {
        const auto d = cadena::comprobar_red(f.n, f.red);
        ASSERT_TRUE(d) << f.texto;
        EXPECT_EQ(d->clave, "acoplamientos");
        EXPECT_EQ(d->elemento, f.elemento) << f.texto;
        EXPECT_EQ(d->texto, f.texto);
    }
    Caso grande;
    grande = cadena::con_red(grande, cadena::aisladores_max_red + 1, {});
    // Gives every insulator a valid capacitance, so that the complaint expected below is about the
    // couplings and not about C. The pair 1, 3 skips a joint and touches neither earth nor line,
    // so it cannot be held in C, CT or CC.
    for (double& v : grande.C) v = 1.0;
    cadena::acoplar(grande, 1, 3, 1.0);
    const auto d = cadena::comprobar(grande);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->clave, "acoplamientos");
}

}  // namespace
