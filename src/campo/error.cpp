// The refinement of a solve until its estimated error meets the bounds, and the estimate itself.
#include "campo/error.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>
#include <vector>

#include <fmt/format.h>
#include <string>

namespace campo {
namespace {

constexpr double paso = paso_de_refinamiento;
constexpr double seguridad_de_dos = 3, seguridad_comprobada = 1.25;
constexpr double refinamiento_max = 16;

// What the estimate reads of one solve.
struct Muestra {
    double refinamiento;
    std::vector<std::vector<double>> maxwell_pF;
    std::vector<double> campos_kv_cm;  // the conductors' largest fields, then the parts'
    std::vector<double> reparto;       // pu, a string's only
};

Muestra muestra(const Resultado& r, double refinamiento, const std::vector<double>* reparto) {
    Muestra m{refinamiento, r.maxwell_pF, {}, reparto ? *reparto : std::vector<double>{}};
    for (const Maximo& c : r.campo_max) m.campos_kv_cm.push_back(c.kv_cm);
    for (const Parte& p : r.partes) m.campos_kv_cm.push_back(p.maximo.kv_cm);
    return m;
}

// The differences of the finer solve from the coarser: each Maxwell entry's against its row's
// diagonal, the share's (pu) and each largest field's relative to itself, the largest of each.
struct Diferencias {
    double capacidades = 0, reparto = 0, campo = 0;
};

Diferencias diferencias(const Muestra& gruesa, const Muestra& fina) {
    Diferencias d;
    for (std::size_t i = 0; i < fina.maxwell_pF.size(); ++i) {
        for (std::size_t j = 0; j < fina.maxwell_pF[i].size(); ++j) {
            const double diferencia = std::abs(fina.maxwell_pF[i][j] - gruesa.maxwell_pF[i][j]);
            d.capacidades = std::max(d.capacidades, diferencia / std::abs(fina.maxwell_pF[i][i]));
        }
    }
    for (std::size_t k = 0; k < fina.reparto.size() && k < gruesa.reparto.size(); ++k)
        d.reparto = std::max(d.reparto, std::abs(fina.reparto[k] - gruesa.reparto[k]));
    for (std::size_t k = 0; k < fina.campos_kv_cm.size() && k < gruesa.campos_kv_cm.size(); ++k) {
        if (fina.campos_kv_cm[k] > 0)
            d.campo = std::max(d.campo, std::abs(fina.campos_kv_cm[k] - gruesa.campos_kv_cm[k]) / fina.campos_kv_cm[k]);
    }
    return d;
}

// One quantity's estimate from its last difference and, when there is one, the difference
// before it (campo/error.h): q is the elements' own order of the quantity, q_sin_comprobar the
// order taken while no third solve checks it.
struct Extrapolacion {
    double error = 0;
    double orden = 0;  // the order used
    std::optional<double> observado;
    bool teorico = true;  // false when the observed order took the elements' place
    // True when the differences fall faster than the elements converge (observed above 1.5 q):
    // the meshes are short of their asymptotic range, and the last difference itself, times the
    // safety factor, is the estimate.
    bool sin_extrapolar = false;
    double seguridad = seguridad_de_dos;
};

Extrapolacion extrapolar(double ultima, std::optional<double> anterior, double q, double q_sin_comprobar) {
    Extrapolacion e;
    e.orden = q_sin_comprobar;
    if (anterior && ultima > 0 && *anterior > 0) {
        e.orden = q;
        e.observado = std::log(*anterior / ultima) / std::log(paso);
        if (*e.observado > 1.5 * q) {
            e.sin_extrapolar = true;
            e.error = e.seguridad * ultima;
            return e;
        }
        if (*e.observado >= 0.75 * q) e.seguridad = seguridad_comprobada;
        if (*e.observado < q) {
            e.teorico = false;
            e.orden = std::max(*e.observado, 0.5);
        }
    }
    e.error = e.seguridad * ultima / (std::pow(paso, e.orden) - 1);
    return e;
}

std::string numero(double x) { return fmt::format("{:.3g}", x); }

std::string como(const char* que, const Extrapolacion& e, double q) {
    if (e.sin_extrapolar)
        return fmt::format("{} la diferencia sin extrapolar (observado {}, mas que el de los elementos, {}) por {}", que,
                           numero(*e.observado), numero(q), numero(e.seguridad));
    std::string s = fmt::format("{} orden {}", que, numero(e.orden));
    if (!e.teorico) {
        s += fmt::format(" observado (el de los elementos, {})", numero(q));
    } else if (e.observado) {
        s += fmt::format(" (observado {})", numero(*e.observado));
    }
    return s + fmt::format(" por {}", numero(e.seguridad));
}

// The estimate of the last sample's error from the samples, coarse to fine (two at least), the
// meshes named by their refinement over the starting one's, `inicio`.
ErrorEstimado estimar(const std::vector<Muestra>& serie, int orden, bool de_cadena, double inicio) {
    const std::size_t n = serie.size();
    const Diferencias ultima = diferencias(serie[n - 2], serie[n - 1]);
    std::optional<Diferencias> anterior;
    if (n >= 3) anterior = diferencias(serie[n - 3], serie[n - 2]);
    const double q_capacidad = 2.0 * orden, q_campo = orden;
    const auto de = [&](double Diferencias::*que, double q, double q_sin_comprobar) {
        return extrapolar(ultima.*que, anterior ? std::optional<double>((*anterior).*que) : std::nullopt, q, q_sin_comprobar);
    };
    const Extrapolacion c = de(&Diferencias::capacidades, q_capacidad, orden + 1.0),
                        r = de(&Diferencias::reparto, q_capacidad, orden + 1.0), e = de(&Diferencias::campo, q_campo, q_campo);
    ErrorEstimado error;
    error.capacidades_pct = 100 * c.error;
    if (de_cadena) error.reparto_puntos = 100 * r.error;
    error.campo_pct = 100 * e.error;
    error.metodo = fmt::format("Richardson entre las mallas de refinamiento {} y {}: {}", numero(serie[n - 2].refinamiento / inicio),
                               numero(serie[n - 1].refinamiento / inicio), como("capacidades", c, q_capacidad));
    if (de_cadena) error.metodo += "; " + como("reparto", r, q_capacidad);
    error.metodo += "; " + como("campos", e, q_campo);
    return error;
}

double desde(std::chrono::steady_clock::time_point inicio) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

// The refinement of solves of R, each by `resolver_en(opciones)`, read by `leer(r)` as its
// Resultado and its share (nullptr for a scene); `dimension` 2 or 3 foresees the time of a
// finer solve.
template <class R, class Resolver, class Leer>
R refinar(const Opciones& opciones, const Cotas& cotas, int dimension, Resolver resolver_en, Leer leer) {
    const auto inicio = std::chrono::steady_clock::now();
    const double r0 = opciones.refinamiento;
    std::vector<Muestra> serie;
    std::optional<R> ultimo;
    const auto resolver_a = [&](double refinamiento, bool completo) {
        Opciones o = opciones;
        o.refinamiento = refinamiento;
        o.con_campo = completo && opciones.con_campo;
        R r = resolver_en(o);
        const auto [campo, reparto] = leer(r);
        serie.push_back(muestra(campo, refinamiento, reparto));
        if (completo) ultimo = std::move(r);
    };
    // Subtle: a companion that does not mesh (coarser than any fineness names) gives its place
    // to the next step finer, and the result is then that finer solve's.
    bool con_companera = true;
    try {
        resolver_a(r0 / paso, false);
    } catch (const MemoriaInsuficiente&) {
        // A coarser mesh that does not fit says that none finer would.
        throw;
    } catch (const ErrorDeCampo&) {
        con_companera = false;
    }
    double refinamiento = r0;
    resolver_a(refinamiento, true);
    if (!con_companera) {
        refinamiento *= paso;
        resolver_a(refinamiento, true);
    }
    const bool de_cadena = leer(*ultimo).second != nullptr;
    ErrorEstimado error;
    while (true) {
        const double segundos = leer(*ultimo).first.malla.segundos;
        error = estimar(serie, opciones.orden, de_cadena, r0);
        const bool cumple =
            error.capacidades_pct <= cotas.error_max_pct && (!error.reparto_puntos || *error.reparto_puntos <= cotas.reparto_max_puntos);
        if (cumple) break;
        const std::string falta =
            fmt::format("se da la malla de refinamiento {}, con un error estimado de {} % en las capacidades (se pide {} %)",
                        numero(refinamiento / r0), numero(error.capacidades_pct), numero(cotas.error_max_pct));
        const std::string y_reparto = error.reparto_puntos ? fmt::format(" y de {} puntos en el reparto (se piden {})",
                                                                         numero(*error.reparto_puntos), numero(cotas.reparto_max_puntos))
                                                           : "";
        error.alcanzado = false;
        if (refinamiento * paso > refinamiento_max * r0 * (1 + 1e-9)) {
            error.aviso = fmt::format("la malla no se afina mas de {} veces la inicial: {}{}", numero(refinamiento_max), falta, y_reparto);
            break;
        }
        // Subtle: a solve's memory grows with its factor, at least as its elements do, so the
        // next one is foreseen from the most the process has held so far.
        const std::optional<double> memoria = cotas.memoria_gb ? cotas.memoria_gb : memoria_disponible_gb();
        const std::optional<double> pico = memoria_pico_gb();
        const double prevista_gb = pico ? *pico * std::pow(paso, dimension + 1) : 0;
        if (memoria && prevista_gb > *memoria) {
            error.aviso = fmt::format("la malla siguiente necesitaria unos {} GB y hay {} GB: {}{}", numero(prevista_gb),
                                      numero(*memoria), falta, y_reparto);
            break;
        }
        const double previsto = segundos * std::pow(paso, dimension + 1);
        if (cotas.tiempo_max_s && desde(inicio) + previsto > *cotas.tiempo_max_s) {
            error.aviso = fmt::format("el tiempo maximo de {} s llega antes que el error pedido: {}{}", numero(*cotas.tiempo_max_s), falta,
                                      y_reparto);
            break;
        }
        try {
            resolver_a(refinamiento * paso, true);
            refinamiento *= paso;
        } catch (const std::bad_alloc&) {
            error.aviso = fmt::format("la malla siguiente no cabe en la memoria: {}{}", falta, y_reparto);
            break;
        } catch (const ErrorDeCampo& e) {
            error.aviso = fmt::format("la malla siguiente no se resuelve ({}): {}{}", e.what(), falta, y_reparto);
            break;
        }
        error = {};
    }
    R r = std::move(*ultimo);
    leer(r).first.error_estimado = std::move(error);
    return r;
}

}  // namespace

Resultado resolver_con_error(const Escena& escena, const Opciones& opciones, const Cotas& cotas) {
    return refinar<Resultado>(
        opciones, cotas, escena.axisimetrica ? 2 : 3, [&](const Opciones& o) { return resolver(escena, o); },
        [](auto& r) { return std::pair<decltype(r)&, const std::vector<double>*>(r, nullptr); });
}

ResultadoCadena resolver_cadena_con_error(const CadenaDeDiscos& discos, const Opciones& opciones, const Cotas& cotas) {
    const int dimension = escena_de(discos).axisimetrica ? 2 : 3;
    return refinar<ResultadoCadena>(
        opciones, cotas, dimension, [&](const Opciones& o) { return resolver_cadena(discos, o); },
        [](auto& r) { return std::pair<decltype(r.campo)&, const std::vector<double>*>(r.campo, &r.reparto.tension); });
}

}  // namespace campo
