// Each study's check and computation, and the named values it adds to a result.
#include "estudios/estudio.h"

#include <span>
#include <utility>

#include <fmt/format.h>

#include "cadena/aisladores-para.h"
#include "cadena/anillo-parcial.h"
#include "cadena/anillo.h"
#include "cadena/fallado.h"
#include "estudios/fichas.h"

namespace estudios {
namespace {

// Takes the case by value and keeps it in the result, so that what a study reports is the case it
// solved, ring, fit or new n included. The failed insulators go to both the solver and the
// analysis; without any, the string is solved as healthy.
Resultado resuelto(cadena::Caso caso, std::span<const int> fallados = {}) {
    Resultado r;
    r.caso = std::move(caso);
    // Solves r.caso, not caso, which the move above has emptied.
    r.solucion = cadena::resolver_con_fallados(r.caso, fallados);
    r.analisis = cadena::analizar(r.solucion, fallados);
    return r;
}

// A full solution of the case as healthy, of which only the efficiency is kept. The ring studies
// call it with the case they were given, for the figure without the ring.
double eficiencia(const cadena::Caso& caso) { return cadena::analizar(cadena::resolver(caso)).eficiencia; }

Valor::Lista enteros(const std::vector<int>& numeros) {
    Valor::Lista l;
    for (int k : numeros) l.emplace_back().v = k;
    return l;
}

// Shared by both ring studies, so that their results carry the same key. e is a fraction, such as
// 0.85.
Dato eficiencia_sin_anillo(double e) {
    return {"eficiencia_sin_anillo", {e}, "Eficiencia sin anillo:", Presentacion::porcentaje, ""};
}

// The failed insulators and the most stressed one of the healthy string, when there are any.
void con_fallados(Resultado& r, const cadena::Caso& sana, const std::vector<int>& fallados) {
    // A fit that finds no suspects also ends here, and its result then has neither key.
    if (fallados.empty()) return;
    r.datos.push_back({"fallados", {enteros(fallados)}, "Aisladores fallados:", Presentacion::fila, " (en cortocircuito)"});
    // r.analisis already has the short-circuits in it, so the healthy string is solved again for
    // this value.
    r.datos.push_back({"mas_solicitado_sin_fallo", {cadena::analizar(cadena::resolver(sana)).mas_solicitado},
                       "Mas solicitado sin fallo:", Presentacion::fila, ""});
}

// One overload for each alternative of Estudio, chosen by the visit in comprobar. A new
// alternative without its overload does not compile; the same holds for calcular_de.
std::optional<cadena::Defecto> comprobar_de(const cadena::Caso&, const Sencillo&) { return std::nullopt; }
std::optional<cadena::Defecto> comprobar_de(const cadena::Caso& caso, const Anillo&) {
    return cadena::comprobar_anillo(caso);
}
std::optional<cadena::Defecto> comprobar_de(const cadena::Caso& caso, const AnilloParcial& e) {
    return cadena::comprobar_anillo_parcial(caso, e.K);
}
std::optional<cadena::Defecto> comprobar_de(const cadena::Caso& caso, const Fallados& e) {
    return cadena::comprobar_fallados(caso, e.aisladores);
}
std::optional<cadena::Defecto> comprobar_de(const cadena::Caso& caso, const AisladoresPara& e) {
    return cadena::comprobar_aisladores_para(caso, e.kv_max);
}
std::optional<cadena::Defecto> comprobar_de(const cadena::Caso& caso, const Ajuste& e) {
    return cadena::comprobar_ajuste(caso, e.medidas, e.opciones);
}
// The refusal of a study by a case given as a network.
cadena::Defecto de_red(std::string_view razon) {
    return {"acoplamientos", std::nullopt, "no se aplica a un caso dado como red (acoplamientos): " + std::string(razon),
            cadena::Culpa::red};
}

// A network takes the sweeps of the tension alone: the others change the ladder's values or n,
// which a network does not have.
std::optional<cadena::Defecto> comprobar_de(const cadena::Caso& caso, const Barrido& e) {
    // One range of another parameter is enough to refuse the whole sweep: kv together with m is
    // refused for m.
    for (const cadena::Eje& eje : e.barrido.ejes) {
        const auto p = eje.parametro;
        if (caso.red && p != cadena::Parametro::kv && p != cadena::Parametro::kv_linea) {
            return de_red(fmt::format("un barrido de {} cambia valores de la escalera; en una red solo se barren kv y kv_linea",
                                      cadena::nombre(p)));
        }
    }
    // The engine gives only a text here, which is wrapped as a fault of the study under the key
    // barrido.
    auto texto = cadena::comprobar_barrido(e.barrido, caso);
    if (!texto) return std::nullopt;
    return cadena::Defecto{"barrido", std::nullopt, std::move(*texto), cadena::Culpa::estudio};
}

Resultado calcular_de(const cadena::Caso& caso, const Sencillo&) { return resuelto(caso); }

// "los nudos 1, 2, 5" in a line of the summary; beyond a line's worth, how many and the first
// few (the table and the JSON name each).
std::string los_nudos(const std::vector<int>& nudos) {
    // Ten joints are listed in full; eleven give "11 nudos, los primeros 1, 2, ..." up to the
    // tenth of the list. Past the return below there are more than ten, so begin() + primeros
    // stays within the vector.
    constexpr std::size_t primeros = 10;
    if (nudos.size() <= primeros) return fmt::format("los nudos {}", fmt::join(nudos, ", "));
    return fmt::format("{} nudos, los primeros {}", nudos.size(),
                       fmt::join(nudos.begin(), nudos.begin() + primeros, ", "));
}

Resultado calcular_de(const cadena::Caso& caso, const Anillo&) {
    const cadena::Anillo a = cadena::disenar_anillo(caso);
    Resultado r = resuelto(cadena::con_anillo(caso, a));
    // A network has no CC: there the ring's values are capacitances added between joint k and the
    // conductor, and the text says so.
    const std::string unidad = caso.red ? fmt::format("c(k, n) anadida en {}", cadena::nombre(caso.unidad))
                                        : fmt::format("CC en {}", cadena::nombre(caso.unidad));
    Valor::Lista CC;
    std::vector<int> no_realizables;
    for (std::size_t k = 0; k < a.CC.size(); ++k) {
        if (a.realizable[k]) {
            CC.push_back({Capacitancia{a.CC[k]}});
        } else {
            // An entry is added even for a joint without a value, so that position k of the list
            // stays joint k + 1. With realizable = {true, false, true}, the second entry is left
            // unset and no_realizables is {2}.
            CC.push_back({});
            no_realizables.push_back(static_cast<int>(k + 1));
        }
    }
    std::string estado;
    // Tested first: with no inner joints no_realizables is empty too, and the next branch would
    // claim a ring.
    if (a.CC.empty()) {
        estado = "sin nudos interiores";
    } else if (no_realizables.empty()) {
        estado = fmt::format("realizable en todos los nudos ({})", unidad);
    } else {
        estado = fmt::format("no realizable en {}: {} ({})", los_nudos(no_realizables),
                             caso.red ? "no se les anade nada" : "toman CC = 0", unidad);
    }
    const double sin_anillo = eficiencia(caso);
    r.datos.push_back({"anillo_CC", {std::move(CC)}, "CC anillo", Presentacion::columna, ""});
    r.datos.push_back({"anillo_realizable", {a.todo_realizable()}, "", Presentacion::oculto, ""});
    r.datos.push_back({"", {std::move(estado)}, "Anillo de guarda:", Presentacion::fila, ""});
    r.datos.push_back(eficiencia_sin_anillo(sin_anillo));
    // The relative margin empate keeps a difference of mere rounding from raising the warning.
    if (r.analisis.eficiencia < sin_anillo * (1.0 - cadena::empate)) {
        // With 2 decimals, or as many more as show the two apart.
        int decimales = 2;
        // Compares the printed texts, not the numbers. 85.001 and 85.004 both print as 85.00, so a
        // third decimal is added and the loop stops; 12 decimals bound it.
        while (decimales < 12 && fmt::format("{:.{}f}", 100.0 * r.analisis.eficiencia, decimales) ==
                                     fmt::format("{:.{}f}", 100.0 * sin_anillo, decimales)) {
            ++decimales;
        }
        r.avisos.push_back(fmt::format("el anillo realizable (CC = 0 en {}) da una eficiencia de {:.{}f} %, "
                                       "menor que la de la cadena sin anillo, {:.{}f} %",
                                       los_nudos(no_realizables), 100.0 * r.analisis.eficiencia, decimales,
                                       100.0 * sin_anillo, decimales));
    }
    return r;
}

Resultado calcular_de(const cadena::Caso& caso, const AnilloParcial& e) {
    const double sin_anillo = eficiencia(caso);
    const cadena::AnilloParcial a = cadena::disenar_anillo_parcial(caso, e.K);
    Resultado r = resuelto(cadena::con_anillo_parcial(caso, e.K, a.X));
    r.datos.push_back({"anillo_X", {Capacitancia{a.X}}, "Anillo parcial (X):", Presentacion::fila,
                       fmt::format(" en los {} nudos mas cercanos al conductor", e.K)});
    r.datos.push_back(eficiencia_sin_anillo(sin_anillo));
    // X is exactly 0 when no ring helps. The result is still given, with a warning.
    if (a.X == 0.0) {
        r.avisos.push_back(fmt::format("ningun anillo en los {} nudos mas cercanos al conductor alivia al aislador mas "
                                       "solicitado: X = 0",
                                       e.K));
    }
    return r;
}

Resultado calcular_de(const cadena::Caso& caso, const Fallados& e) {
    Resultado r = resuelto(caso, e.aisladores);
    con_fallados(r, caso, e.aisladores);
    return r;
}

Resultado calcular_de(const cadena::Caso& caso, const AisladoresPara& e) {
    // Read without a test because calcular requires that comprobar found no fault, and that check
    // has already run this search with the same limit.
    const int n = *cadena::aisladores_para(caso, e.kv_max).aisladores;
    // The case may have come without n; the one solved and returned has the n found.
    Resultado r = resuelto(cadena::con_aisladores(caso, n));
    r.datos.push_back({"aisladores_para",
                       {Valor::Objeto{{"kv_max", {e.kv_max}, "", Presentacion::fila, " kV o menos en el mas solicitado"},
                                      {"aisladores", {n}, "n = ", Presentacion::fila, ""}}},
                       "Aisladores para:",
                       Presentacion::fila,
                       ""});
    return r;
}

Resultado calcular_de(const cadena::Caso& caso, const Ajuste& e) {
    // Without a tension the measurements are in pu, and a scale of 1 leaves them so; the
    // residual's unit below follows the same choice.
    const cadena::Ajuste a = cadena::ajustar(caso, e.medidas, caso.tension_kv.value_or(1.0), e.opciones);
    const cadena::Caso ajustado = cadena::con_ajuste(caso, a);
    Resultado r = resuelto(ajustado, a.sospechosos);
    // The healthy string compared is the fitted one, so the two differ only by the short-circuits
    // and not by m or CC as well.
    con_fallados(r, ajustado, a.sospechosos);
    Valor::Objeto ajuste{{"m", {a.m}, "m = ", Presentacion::fila, ""}};
    if (a.CC) ajuste.push_back({"CC", {Capacitancia{*a.CC}}, "CC = ", Presentacion::fila, ""});
    ajuste.push_back({"residuo", {a.residuo}, "residuo = ", Presentacion::fila, caso.tension_kv ? " kV" : " pu"});
    // The list goes in twice: here under its key but hidden, and below as a labelled row without a
    // key.
    ajuste.push_back({"sospechosos", {enteros(a.sospechosos)}, "", Presentacion::oculto, ""});
    r.datos.push_back({"ajuste", {std::move(ajuste)}, "Ajuste a las medidas:", Presentacion::fila, ""});
    r.datos.push_back({"", {enteros(a.sospechosos)}, "Sospechosos (valor cero):", Presentacion::fila, ""});
    return r;
}

Resultado calcular_de(const cadena::Caso& caso, const Barrido& e) {
    Resultado r = resuelto(cadena::caso_del_barrido(caso, e.barrido, e.valores));
    // valores[j] belongs to ejes[j], so the pairs keep the order of the ranges.
    for (std::size_t j = 0; j < e.valores.size(); ++j) {
        r.barrido.emplace_back(cadena::nombre(e.barrido.ejes[j].parametro), e.valores[j]);
    }
    return r;
}

}  // namespace

const Ficha& ficha_de(const Estudio& estudio) {
    // Searched by alternativa, not indexed: the table follows the order of --help, not that of the
    // variant. Barrido is alternative 6 but the record at position 4.
    for (const Ficha& f : fichas) {
        if (f.alternativa == estudio.index()) return f;
    }
    return fichas[0];  // never: every study has its record
}

std::optional<cadena::Defecto> en_red(const cadena::Caso& caso, const Estudio& estudio) {
    // The sweep's record gives no reason, so a network passes here and the sweep's own check
    // judges its ranges.
    const std::string_view razon = ficha_de(estudio).no_en_red;
    if (!caso.red || razon.empty()) return std::nullopt;
    return de_red(razon);
}

std::optional<cadena::Defecto> comprobar(const cadena::Caso& caso, const Estudio& estudio) {
    // Goes first, so that the engine's checks of a fit or of insulators for a limit are not run on
    // a network.
    if (auto d = en_red(caso, estudio)) return d;
    return std::visit([&](const auto& e) { return comprobar_de(caso, e); }, estudio);
}

Resultado calcular(const cadena::Caso& caso, const Estudio& estudio) {
    return std::visit([&](const auto& e) { return calcular_de(caso, e); }, estudio);
}

}  // namespace estudios
