// The least-squares fit of a string to measured insulator voltages.
#include "cadena/ajuste.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <utility>

#include "cadena/fallado.h"
#include "cadena/parada.h"

namespace cadena {
namespace {

// The parameters in the fit's own scale: m, and CC in units of the mean C, so that both are
// numbers of the same order.
using Parametros = std::array<double, 2>;

// The fit's view of one string: caso and medidas are only referred to, so both must outlive it.
// ajustar adds to fuera between rounds, and from then on each solve and each sum of squares
// follows the new list.
struct Modelo {
    const Caso& caso;
    std::span<const double> medidas;  // per unit
    std::vector<int> fuera;           // the suspects, short-circuited and left out
    bool con_CC;
    double C_medio;

    std::size_t cuantos() const { return con_CC ? 2 : 1; }

    Caso caso_de(const Parametros& p) const {
        Ajuste a;
        a.m = p[0];
        if (con_CC) a.CC = p[1] * C_medio;
        return con_ajuste(caso, a);
    }
    // The grid and the descent both reach the solver through here, so the check for a stop comes
    // before each solve of a long fit.
    std::vector<double> tensiones(const Parametros& p) const {
        comprobar_parada();
        return resolver_con_fallados(caso_de(p), fuera).tension;
    }
    // fuera counts insulators from 1 and k from 0: k = 2 looks for insulator 3.
    bool dentro(std::size_t k) const {
        return std::find(fuera.begin(), fuera.end(), static_cast<int>(k + 1)) == fuera.end();
    }
    // Measured minus model over the insulators kept.
    std::vector<double> residuos(const Parametros& p) const {
        // The insulators left out are skipped, not set to 0, so positions match between two calls
        // only while fuera stays the same, as it does throughout minimizar.
        const auto v = tensiones(p);
        std::vector<double> r;
        for (std::size_t k = 0; k < v.size(); ++k) {
            if (dentro(k)) r.push_back(medidas[k] - v[k]);
        }
        return r;
    }
    double coste(const Parametros& p) const {
        const auto r = residuos(p);
        return std::inner_product(r.begin(), r.end(), r.begin(), 0.0);
    }
};

// The best point of a grid of m (and CC / C) from 0 through 1e-4 .. 10 on a logarithmic scale.
Parametros inicio(const Modelo& modelo) {
    // Eight points per decade after the 0: i = 0 gives 1e-4, i = 8 gives 1e-3 and i = 40 gives 10.
    // With CC the 42 values are paired, 1764 solves.
    std::vector<double> rejilla{0.0};
    for (int i = 0; i <= 40; ++i) rejilla.push_back(std::pow(10.0, -4.0 + 5.0 * i / 40.0));
    Parametros mejor{0.0, 0.0};
    double coste = modelo.coste(mejor);
    for (double m : rejilla) {
        for (double cc : modelo.con_CC ? rejilla : std::vector<double>{0.0}) {
            const Parametros p{m, cc};
            const double c = modelo.coste(p);
            if (c < coste) coste = c, mejor = p;
        }
    }
    return mejor;
}

// Levenberg-Marquardt with forward-difference derivatives, each step projected onto p >= 0.
Parametros minimizar(const Modelo& modelo, Parametros p) {
    const std::size_t np = modelo.cuantos();
    double coste = modelo.coste(p), lambda = 1e-3;
    for (int iteracion = 0; iteracion < 200 && lambda < 1e12; ++iteracion) {
        const auto r = modelo.residuos(p);
        std::array<std::vector<double>, 2> J;  // derivative of the model's voltages
        for (std::size_t j = 0; j < np; ++j) {
            Parametros q = p;
            // The step is relative to the parameter, with a floor that keeps it above 0 at p = 0,
            // where h is 1e-11. It goes upwards, so q never leaves p >= 0.
            const double h = 1e-7 * std::max(p[j], 1e-4);
            q[j] += h;
            const auto rq = modelo.residuos(q);
            J[j].resize(r.size());
            // The measurements cancel in r - rq, which leaves model(q) - model(p): the derivative
            // of the voltages, with the sign that makes g point towards a lower cost.
            for (std::size_t i = 0; i < r.size(); ++i) J[j][i] = (r[i] - rq[i]) / h;
        }
        double A[2][2] = {{0, 0}, {0, 0}}, g[2] = {0, 0};
        for (std::size_t a = 0; a < np; ++a) {
            g[a] = std::inner_product(J[a].begin(), J[a].end(), r.begin(), 0.0);
            for (std::size_t b = 0; b < np; ++b) A[a][b] = std::inner_product(J[a].begin(), J[a].end(), J[b].begin(), 0.0);
        }
        // Tries steps from the same A and g until one lowers the cost; they stay valid because p
        // has not moved. A larger lambda gives a shorter step.
        for (;;) {
            double M[2][2] = {{A[0][0] * (1 + lambda), A[0][1]}, {A[1][0], A[1][1] * (1 + lambda)}};
            Parametros d{0.0, 0.0};
            if (np == 1) {
                d[0] = M[0][0] > 0.0 ? g[0] / M[0][0] : 0.0;
            } else {
                // Cramer's rule for the two unknowns. Without a positive determinant the step
                // stays 0, which cannot lower the cost, so lambda grows and the system is tried
                // again.
                const double det = M[0][0] * M[1][1] - M[0][1] * M[1][0];
                if (det > 0.0) {
                    d[0] = (g[0] * M[1][1] - g[1] * M[0][1]) / det;
                    d[1] = (M[0][0] * g[1] - M[1][0] * g[0]) / det;
                }
            }
            Parametros q{std::max(0.0, p[0] + d[0]), std::max(0.0, p[1] + d[1])};
            const double cq = modelo.coste(q);
            if (cq < coste) {
                // Compared before p is overwritten. The floor of 1e-6 lets a parameter resting at
                // 0 count as still.
                const bool quieto = std::fabs(q[0] - p[0]) <= 1e-13 * std::max(p[0], 1e-6) &&
                                    std::fabs(q[1] - p[1]) <= 1e-13 * std::max(p[1], 1e-6);
                // The lower bound keeps lambda above 0, since the factor of 4 could not raise it
                // again from there.
                p = q, coste = cq, lambda = std::max(lambda / 3.0, 1e-12);
                if (quieto) return p;
                break;
            }
            lambda *= 4.0;
            // No step, however short, improves on p. From 1e-3 this takes 25 refusals in a row.
            if (lambda >= 1e12) return p;
        }
    }
    return p;
}

}  // namespace

std::optional<Defecto> comprobar_ajuste(const Caso& caso, std::span<const double> medidas,
                                        const OpcionesDeAjuste& opciones) {
    const int parametros = opciones.ajustar_CC ? 2 : 1;
    if (caso.aisladores() < parametros + 2) {
        return Defecto{"aisladores", std::nullopt,
                       "el ajuste de " + std::string(opciones.ajustar_CC ? "m y CC" : "m") + " necesita al menos " +
                           std::to_string(parametros + 2) + " aisladores, no " + std::to_string(caso.aisladores())};
    }
    // Written as a negation so that a NaN is refused too.
    if (!(opciones.tolerancia >= 0.0 && opciones.tolerancia <= 100.0)) {
        return Defecto{"tolerancia", std::nullopt, "tolerancia es un porcentaje de 0 a 100", Culpa::estudio};
    }
    return comprobar_medidas(caso, medidas);
}

// Tells a wrong unit by the sum, which must lie within a factor of 2 of the tension in kV, or of 1
// when the case has none: for 220 kV, from 110 to 440.
std::optional<Defecto> comprobar_medidas(const Caso& caso, std::span<const double> medidas) {
    const auto falla = [](std::optional<std::size_t> elemento, std::string texto) {
        return Defecto{"medidas", elemento, std::move(texto), Culpa::medidas};
    };
    if (medidas.size() != caso.C.size()) {
        return falla(std::nullopt, "medidas debe tener " + std::to_string(caso.C.size()) + " valores, no " +
                                       std::to_string(medidas.size()));
    }
    double suma = 0.0;
    for (std::size_t k = 0; k < medidas.size(); ++k) {
        if (!(std::isfinite(medidas[k]) && medidas[k] >= 0.0)) {
            return falla(k, "medidas(" + std::to_string(k + 1) + ") debe ser un numero finito y no negativo");
        }
        suma += medidas[k];
    }
    // Finite values can still overflow when added, as two of 1e308 do.
    if (!std::isfinite(suma)) {
        return falla(std::nullopt, "medidas suman un numero demasiado grande: no son tensiones de la cadena");
    }
    if (suma == 0.0) return falla(std::nullopt, "medidas son todas 0: no hay tension que ajustar");
    const auto cerca = [&](double referencia) { return suma >= 0.5 * referencia && suma <= 2.0 * referencia; };
    const auto en_g = [](double x) {
        char texto[32];
        std::snprintf(texto, sizeof texto, "%g", x);
        return std::string(texto);
    };
    if (const auto kv = caso.tension_kv) {
        if (cerca(*kv)) return std::nullopt;
        // With 220 kV, a sum of 1 is taken for pu and one of 220000 for V.
        const std::string unidad = cerca(1.0)           ? ": parecen estar en pu, y con tension se dan en kV"
                                   : cerca(1000.0 * *kv) ? ": parecen estar en V, y se dan en kV"
                                                         : ": no parecen tensiones de esta cadena";
        return falla(std::nullopt, "medidas suman " + en_g(suma) + " kV, lejos de la tension de " + en_g(*kv) +
                                       " kV (de " + en_g(0.5 * *kv) + " a " + en_g(2.0 * *kv) + " kV)" + unidad);
    }
    if (cerca(1.0)) return std::nullopt;
    return falla(std::nullopt, "medidas suman " + en_g(suma) + " pu, lejos de 1 pu (de 0.5 a 2 pu)" +
                                   (suma > 2.0 ? ": parecen estar en kV, y sin tension se dan en pu"
                                               : ": no parecen tensiones de esta cadena"));
}

Caso con_ajuste(Caso caso, const Ajuste& ajuste) {
    caso.m = ajuste.m;
    // CT follows the new m, each joint from the C of the same index, so C must be at least as long
    // as CT.
    for (std::size_t k = 0; k < caso.CT.size(); ++k) caso.CT[k] = ajuste.m * caso.C[k];
    if (ajuste.CC) std::fill(caso.CC.begin(), caso.CC.end(), *ajuste.CC);
    return caso;
}

// Fits, leaves out the insulator that falls furthest below the model if it exceeds the tolerance,
// and fits again from a new grid search. Only one goes per round, since a low reading also shifts
// the fit of the others. unidad turns the measurements into per unit and the residual back, so it
// must not be 0.
Ajuste ajustar(const Caso& caso, std::span<const double> medidas, double unidad, const OpcionesDeAjuste& opciones) {
    std::vector<double> pu(medidas.begin(), medidas.end());
    for (double& v : pu) v /= unidad;
    const double C_medio = std::accumulate(caso.C.begin(), caso.C.end(), 0.0) / caso.C.size();
    Modelo modelo{caso, pu, {}, opciones.ajustar_CC, C_medio};
    const std::size_t n = caso.C.size();
    Parametros p{};
    for (;;) {
        p = minimizar(modelo, inicio(modelo));
        // Checked after the fit, so p always matches the final fuera. At least 3 insulators are
        // kept when fitting m, and 4 with CC.
        if (n - modelo.fuera.size() <= modelo.cuantos() + 2) break;
        const auto v = modelo.tensiones(p);
        std::size_t peor = n;
        double deficit = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            if (!modelo.dentro(k) || v[k] <= 0.0) continue;
            // The shortfall relative to the model: 0.07 measured against 0.10 gives 0.3, or 30 %.
            // A reading above the model gives a negative value, which no tolerance from 0 up
            // excludes.
            const double d = (v[k] - pu[k]) / v[k];
            if (peor == n || d > deficit) peor = k, deficit = d;
        }
        if (peor == n || deficit * 100.0 <= opciones.tolerancia) break;
        modelo.fuera.push_back(static_cast<int>(peor + 1));
    }
    Ajuste a;
    a.m = p[0];
    if (opciones.ajustar_CC) a.CC = p[1] * C_medio;
    a.sospechosos = modelo.fuera;
    // Root mean square over the insulators kept: a cost of 0.0004 over 4 of them is 0.01 pu, or
    // 2.2 with unidad = 220.
    a.residuo = std::sqrt(modelo.coste(p) / static_cast<double>(n - modelo.fuera.size())) * unidad;
    return a;
}

}  // namespace cadena
