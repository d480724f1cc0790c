// The computation of one case for the writers.
#include "estudios/resultado.h"

#include <utility>

#include <fmt/format.h>

#include "cadena/aisladores-para.h"
#include "cadena/anillo-parcial.h"
#include "cadena/fallado.h"

namespace estudios {

Resultado calcular(cadena::Caso caso, bool anillo) {
    Resultado r;
    if (anillo) {
        r.anillo = cadena::disenar_anillo(caso);
        caso = cadena::con_CC(std::move(caso), r.anillo->realizado());
    }
    r.caso = std::move(caso);
    r.solucion = cadena::resolver(r.caso);
    r.analisis = cadena::analizar(r.solucion);
    return r;
}

Resultado calcular_anillo_parcial(cadena::Caso caso, int K) {
    const double sin_anillo = cadena::analizar(cadena::resolver(caso)).eficiencia;
    const cadena::AnilloParcial a = cadena::disenar_anillo_parcial(caso, K);
    Resultado r = calcular(cadena::con_anillo_parcial(std::move(caso), K, a.X), false);
    r.anillo_parcial = AnilloParcial{K, a.X, sin_anillo};
    return r;
}

Resultado calcular_fallados(cadena::Caso caso, std::vector<int> fallados) {
    Resultado r;
    r.mas_solicitado_sin_fallo = cadena::analizar(cadena::resolver(caso)).mas_solicitado;
    r.caso = std::move(caso);
    r.solucion = cadena::resolver_con_fallados(r.caso, fallados);
    r.analisis = cadena::analizar(r.solucion, fallados);
    r.fallados = std::move(fallados);
    return r;
}

Resultado calcular_ajuste(cadena::Caso caso, cadena::Ajuste ajuste) {
    Resultado r = calcular_fallados(cadena::con_ajuste(std::move(caso), ajuste), ajuste.sospechosos);
    if (r.fallados.empty()) r.mas_solicitado_sin_fallo.reset();
    r.ajuste = std::move(ajuste);
    return r;
}

std::optional<std::string> anillo_no_cabe(const cadena::Caso& caso) {
    if (caso.G.empty()) return std::nullopt;
    return "con fuga (G) no hay anillo capacitivo que iguale un reparto resistivo";
}

std::variant<cadena::Caso, std::string> con_aisladores_para(const cadena::Caso& caso, double kv,
                                                            std::string_view tension) {
    if (!caso.tension_kv) return "necesita la tension de la linea (" + std::string(tension) + ")";
    if (!cadena::uniforme(caso)) return "necesita un unico valor de C, CT, CC y G para toda la cadena";
    const auto n = cadena::aisladores_para(caso, kv);
    if (!n) {
        return "ninguna cadena de hasta " + std::to_string(cadena::aisladores_para_max) +
               " aisladores deja al mas solicitado en " + fmt::format("{}", kv) + " kV o menos";
    }
    return cadena::con_aisladores(caso, *n);
}

}  // namespace estudios
