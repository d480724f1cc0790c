// The elimination along the band of the nodal equations of a string.
#include "cadena/resolver.h"

#include <algorithm>
#include <cmath>

#include "cadena/complejo.h"
#include "cadena/fuga.h"
#include "cadena/red.h"

namespace cadena {

// The elimination is written so that every step adds, multiplies or divides values that are
// not negative: the pivot of joint k is C(k+1) + e(k), where e(k) is the admittance to earth of
// everything below joint k,
//   e(1) = C(1) + CT(1) + CC(1),  e(k) = CT(k) + CC(k) + C(k) e(k-1) / (C(k) + e(k-1)),
// and the right-hand side is r(1) = CC(1), r(k) = CC(k) + C(k) r(k-1) / (C(k) + e(k-1)). No
// subtraction means no cancellation: every potential is found to a few units of rounding,
// relative to itself, whatever n and the spread of the capacitances.
// Subtle: the capacitances are first scaled by one power of two (exact) so that the largest is
// near 1; the products and sums can then neither overflow nor lose all their digits, and the
// potentials, which do not depend on the common scale of the capacitances, are those of any
// finite case (1e308 in per unit included) that comprobar accepts.
Ecuaciones<double> ecuaciones(const Caso& caso) {
    const std::size_t n = caso.C.size();
    double mayor = *std::max_element(caso.C.begin(), caso.C.end());
    for (std::size_t k = 0; k + 1 < n; ++k) mayor = std::max({mayor, caso.CT[k], caso.CC[k]});
    for (const Acoplamiento& a : caso.acoplamientos) mayor = std::max(mayor, a.valor);
    Ecuaciones<double> e;
    e.exponente = -std::ilogb(mayor);
    const bool producto = std::abs(e.exponente) < 1000;
    const double escala = producto ? std::ldexp(1.0, e.exponente) : 1.0;
    const auto escalado = [&](double x) { return producto ? x * escala : std::ldexp(x, e.exponente); };
    const auto C = [&](std::size_t k) { return escalado(caso.C[k - 1]); };
    const auto Y = [&](std::size_t k) { return escalado(caso.CT[k - 1]) + escalado(caso.CC[k - 1]); };
    const std::size_t m = n - 1;
    e.d.resize(m);
    e.du.resize(m - 1);
    e.b.resize(m);
    for (std::size_t k = 1; k <= m; ++k) {
        e.d[k - 1] = C(k) + C(k + 1) + Y(k);
        e.b[k - 1] = escalado(caso.CC[k - 1]);
        if (k < m) e.du[k - 1] = -C(k + 1);
    }
    e.b[m - 1] += C(n);
    return e;
}

Solucion resolver(const Caso& caso) {
    Solucion s;
    resolver(caso, s);
    return s;
}

void solucion_de(const std::vector<double>& V, Solucion& s) {
    const std::size_t n = V.size() - 1;
    s.fase.clear();
    s.potencial = V;
    s.tension.resize(n);
    for (std::size_t k = 1; k <= n; ++k) s.tension[k - 1] = std::fabs(V[k] - V[k - 1]);
}

void solucion_de(const std::vector<std::complex<double>>& V, Solucion& s) {
    const std::size_t n = V.size() - 1;
    s.potencial.resize(n + 1);
    s.tension.resize(n);
    s.fase.resize(n);
    for (std::size_t k = 0; k <= n; ++k) s.potencial[k] = modulo(V[k]);
    for (std::size_t k = 1; k <= n; ++k) {
        const std::complex<double> v = V[k] - V[k - 1];
        s.tension[k - 1] = modulo(v);
        s.fase[k - 1] = grados(v);
    }
}

void resolver(const Caso& caso, Solucion& s) {
    const std::size_t n = caso.C.size();
    if (!caso.G.empty()) {
        solucion_de(potenciales_con_fuga(caso), s);
        return;
    }
    s.fase.clear();
    s.potencial.assign(n + 1, 0.0);
    s.tension.assign(n, 0.0);
    s.potencial[n] = 1.0;
    if (n >= 2) {
        double mayor = *std::max_element(caso.C.begin(), caso.C.end());
        for (std::size_t k = 0; k + 1 < n; ++k) mayor = std::max({mayor, caso.CT[k], caso.CC[k]});
        for (const Acoplamiento& a : caso.acoplamientos) mayor = std::max(mayor, a.valor);
        const int exponente = -std::ilogb(mayor);
        // Scaling by a power of two is exact, as a product by it is where that power is itself
        // a double (all but the most extreme cases), which costs less than a scaling each time.
        const bool producto = std::abs(exponente) < 1000;
        const double escala = producto ? std::ldexp(1.0, exponente) : 1.0;
        const auto escalado = [&](double x) { return producto ? x * escala : std::ldexp(x, exponente); };
        const auto C = [&](std::size_t k) { return escalado(caso.C[k - 1]); };
        // Subtle: CT and CC are scaled before they are added, so that their sum cannot overflow.
        const auto Y = [&](std::size_t k) { return escalado(caso.CT[k - 1]) + escalado(caso.CC[k - 1]); };
        const auto CC = [&](std::size_t k) { return escalado(caso.CC[k - 1]); };

        if (!caso.acoplamientos.empty()) {
            Ecuaciones<double> e = ecuaciones(caso);
            resolver_red(caso, e.exponente, e.d, e.du, e.b);
            std::copy(e.b.begin(), e.b.end(), s.potencial.begin() + 1);
            for (std::size_t k = 1; k <= n; ++k) s.tension[k - 1] = std::fabs(s.potencial[k] - s.potencial[k - 1]);
            return;
        }
        // e(k) and r(k) for k = 1..n-1 are kept in tension[k] and potencial[k]; V(k) is then
        // built in place of r(k), and the voltages in place of e.
        std::vector<double>& e = s.tension;
        std::vector<double>& r = s.potencial;
        e[1] = C(1) + Y(1);
        r[1] = CC(1);
        for (std::size_t k = 2; k < n; ++k) {
            const double c = C(k), paso = c / (c + e[k - 1]);
            e[k] = Y(k) + paso * e[k - 1];
            r[k] = CC(k) + paso * r[k - 1];
        }
        double arriba = 1.0;
        for (std::size_t k = n - 1; k >= 1; --k) {
            const double c = C(k + 1);
            arriba = (r[k] + c * arriba) / (c + e[k]);
            s.potencial[k] = arriba;
        }
    }
    for (std::size_t k = 1; k <= n; ++k) {
        s.tension[k - 1] = std::fabs(s.potencial[k] - s.potencial[k - 1]);
    }
}

}  // namespace cadena
