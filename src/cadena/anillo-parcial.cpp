// The search for the capacitance of a partial grading ring.
#include "cadena/anillo-parcial.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "cadena/analisis.h"
#include "cadena/complejo.h"
#include "cadena/fuga.h"
#include "cadena/parada.h"
#include "cadena/red.h"
#include "cadena/resolver.h"

namespace cadena {

std::optional<Defecto> comprobar_anillo_parcial(const Caso& caso, int K) {
    const int n = caso.aisladores();
    if (n < 2) return Defecto{"K", std::nullopt, "una cadena de un aislador no tiene nudos interiores para el anillo",
                              Culpa::estudio};
    if (K < 1 || K > n - 1) {
        return Defecto{"K", std::nullopt,
                       "K debe estar entre 1 y " + std::to_string(n - 1) + " (los nudos interiores), no " + std::to_string(K),
                       Culpa::estudio};
    }
    return std::nullopt;
}

Caso con_anillo_parcial(Caso caso, int K, double X) {
    const std::size_t n = caso.C.size();
    // Joint k is stored at CC[k - 1]: with n = 5 and K = 2, joints 3 and 4 are CC[2] and CC[3].
    for (std::size_t k = n - static_cast<std::size_t>(K); k < n; ++k) caso.CC[k - 1] += X;
    return caso;
}

namespace {

// x solved in place from the k x k system a x = x (by rows) by Gaussian elimination with
// partial pivoting.
template <class T>
void eliminar(std::vector<T>& a, std::size_t k, std::vector<T>& x) {
    const auto abs1 = [](const T& z) { return std::fabs(std::real(z)) + std::fabs(std::imag(z)); };
    for (std::size_t j = 0; j < k; ++j) {
        std::size_t p = j;
        for (std::size_t i = j + 1; i < k; ++i) {
            if (abs1(a[i * k + j]) > abs1(a[p * k + j])) p = i;
        }
        if (p != j) {
            for (std::size_t c = 0; c < k; ++c) std::swap(a[j * k + c], a[p * k + c]);
            std::swap(x[j], x[p]);
        }
        for (std::size_t i = j + 1; i < k; ++i) {
            const T f = cociente(a[i * k + j], a[j * k + j]);
            for (std::size_t c = j; c < k; ++c) a[i * k + c] -= f * a[j * k + c];
            x[i] -= f * x[j];
        }
    }
    for (std::size_t j = k; j-- > 0;) {
        T s = x[j];
        for (std::size_t c = j + 1; c < k; ++c) s -= a[j * k + c] * x[c];
        x[j] = cociente(s, a[j * k + j]);
    }
}

// The solves of a network with couplings beyond neighbours (a dense matrix A) as X is added to
// CC of the ring's K joints: A + s U U^T, where U holds the K unit columns of those joints and s
// is X scaled as A is; the right-hand side gains s U 1. With A factorised once, x0 = A^-1 b,
// Z = A^-1 U and S = U^T Z, the solution of each X is x = x0 + s Z w with
// (I + s S) w = 1 - U^T x0, a system of K unknowns (Woodbury's identity): each trial costs
// O(K^3 + n K) instead of a factorisation's O(n^3).
template <class T>
class RedConAnillo {
public:
    RedConAnillo(const Caso& caso, int K, const Ecuaciones<T>& e)
        : m_(e.d.size()), K_(static_cast<std::size_t>(K)), exponente_(e.exponente) {
        const std::vector<T> factor = factor_de_red<T>(caso, e.exponente, e.d, e.du);
        x0_ = e.b;
        sustituir(factor, x0_);
        Z_.assign(K_ * m_, T{});
        for (std::size_t j = 0; j < K_; ++j) {
            std::vector<T> z(m_, T{});
            z[primero() + j] = 1.0;
            sustituir(factor, z);
            std::copy(z.begin(), z.end(), Z_.begin() + static_cast<std::ptrdiff_t>(j * m_));
        }
    }

    // The potentials of joints 0..n with X added at the ring's joints, as resolver gives them.
    void resolver(double X, Solucion& s) const {
        const double escalado = std::ldexp(X, exponente_);
        std::vector<T> a(K_ * K_), w(K_);
        for (std::size_t i = 0; i < K_; ++i) {
            for (std::size_t j = 0; j < K_; ++j) a[i * K_ + j] = escalado * Z_[j * m_ + primero() + i];
            a[i * K_ + i] += 1.0;
            w[i] = 1.0 - x0_[primero() + i];
        }
        eliminar(a, K_, w);
        std::vector<T> V(m_ + 2, T{});
        V[m_ + 1] = 1.0;
        for (std::size_t k = 0; k < m_; ++k) {
            T x = x0_[k];
            for (std::size_t j = 0; j < K_; ++j) x += escalado * Z_[j * m_ + k] * w[j];
            V[k + 1] = x;
        }
        solucion_de(V, s);
    }

private:
    // The ring's first joint n-K, at index n-K-1 of the inner joints.
    std::size_t primero() const { return m_ - K_; }

    std::size_t m_, K_;
    int exponente_;
    std::vector<T> x0_, Z_;
};

}  // namespace

AnilloParcial disenar_anillo_parcial(const Caso& caso, int K) {
    const int n = caso.aisladores();
    // A network with couplings beyond neighbours keeps its factorisation from trial to trial; a
    // ladder is solved whole each time, in O(n).
    std::optional<RedConAnillo<double>> red;
    std::optional<RedConAnillo<Complejo>> red_con_fuga;
    if (!caso.acoplamientos.empty() && caso.G.empty()) red.emplace(caso, K, ecuaciones(caso));
    if (!caso.acoplamientos.empty() && !caso.G.empty()) red_con_fuga.emplace(caso, K, ecuaciones_con_fuga(caso));
    Solucion s;
    const auto peor = [&](double X) {
        comprobar_parada();
        if (red) {
            red->resolver(X, s);
        } else if (red_con_fuga) {
            red_con_fuga->resolver(X, s);
        } else {
            cadena::resolver(con_anillo_parcial(caso, K, X), s);
        }
        return analizar(s).mas_solicitado;
    };

    double X_max = *std::max_element(caso.C.begin(), caso.C.end());
    for (int i = 0; i < 200 && peor(X_max).aislador > n - K; ++i) X_max *= 2.0;
    X_max *= 2.0;

    constexpr int pasos = 100;
    const AnilloParcial sin_anillo{0.0, peor(0.0).tension_pu};
    AnilloParcial mejor = sin_anillo;
    int i_mejor = 0;
    for (int i = 1; i <= pasos; ++i) {
        const double X = X_max * i / pasos, v = peor(X).tension_pu;
        if (v < mejor.peor) mejor = {X, v}, i_mejor = i;
    }

    const double razon = (std::sqrt(5.0) - 1.0) / 2.0;
    double a = X_max * std::max(0, i_mejor - 1) / pasos, b = X_max * std::min(pasos, i_mejor + 1) / pasos;
    double x1 = b - razon * (b - a), x2 = a + razon * (b - a);
    double v1 = peor(x1).tension_pu, v2 = peor(x2).tension_pu;
    while (b - a > tolerancia_anillo_parcial * std::max(0.5 * (a + b), 1e-6 * X_max)) {
        if (v1 <= v2) {
            b = x2, x2 = x1, v2 = v1;
            x1 = b - razon * (b - a);
            v1 = peor(x1).tension_pu;
        } else {
            a = x1, x1 = x2, v1 = v2;
            x2 = a + razon * (b - a);
            v2 = peor(x2).tension_pu;
        }
    }
    const double X = 0.5 * (a + b), v = peor(X).tension_pu;
    if (v <= mejor.peor) mejor = {X, v};
    // Subtle: where no X helps, the search still ends on a rounding-level X just above 0.
    if (mejor.peor >= sin_anillo.peor * (1.0 - 1e-12)) return sin_anillo;
    return mejor;
}

}  // namespace cadena
