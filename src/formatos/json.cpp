// The JSON Lines of computed cases: one object per case, keys in a fixed order.
#include <nlohmann/json.hpp>

#include <charconv>
#include <string_view>

#include "formatos/escritores.h"

namespace formatos {
namespace {

using Objeto = nlohmann::ordered_json;

Objeto aislador(const cadena::Aislador& a) {
    return Objeto{{"aislador", a.aislador}, {"tension_pu", a.tension_pu}};
}

Objeto objeto(const Resultado& r, bool resumen) {
    const cadena::Caso& caso = r.caso;
    Objeto o;
    o["titulo"] = caso.titulo;
    o["aisladores"] = caso.aisladores();
    o["unidad"] = cadena::nombre(caso.unidad);
    if (!resumen) {
        o["tension_pu"] = r.solucion.tension;
        o["potencial_pu"] = r.solucion.potencial;
    }
    o["eficiencia"] = r.analisis.eficiencia;
    o["mas_solicitado"] = aislador(r.analisis.mas_solicitado);
    o["menos_solicitado"] = aislador(r.analisis.menos_solicitado);
    if (caso.tension_kv) {
        o["tension_fase_tierra_kv"] = *caso.tension_kv;
        if (!resumen) {
            Objeto kv = Objeto::array();
            for (double v : r.solucion.tension) kv.push_back(v * *caso.tension_kv);
            o["tension_kv"] = std::move(kv);
        }
    }
    if (!r.solucion.fase.empty()) {
        o["frecuencia_hz"] = caso.frecuencia_hz;
        if (!resumen) o["fase_grados"] = r.solucion.fase;
    }
    if (!r.barrido.empty()) {
        Objeto b = Objeto::object();
        for (const auto& [nombre, valor] : r.barrido) b[nombre] = valor;
        o["barrido"] = std::move(b);
    }
    if (r.anillo_parcial) {
        o["anillo_X"] = cadena::en_unidad(r.anillo_parcial->X, caso.unidad);
        o["eficiencia_sin_anillo"] = r.anillo_parcial->eficiencia_sin_anillo;
    }
    if (!r.fallados.empty()) {
        o["fallados"] = r.fallados;
        if (r.mas_solicitado_sin_fallo) o["mas_solicitado_sin_fallo"] = aislador(*r.mas_solicitado_sin_fallo);
    }
    if (r.ajuste) {
        Objeto a;
        a["m"] = r.ajuste->m;
        if (r.ajuste->CC) a["CC"] = cadena::en_unidad(*r.ajuste->CC, caso.unidad);
        a["residuo"] = r.ajuste->residuo;
        a["sospechosos"] = r.ajuste->sospechosos;
        o["ajuste"] = std::move(a);
    }
    if (r.anillo) {
        if (!resumen) {
            Objeto CC = Objeto::array();
            for (std::size_t k = 0; k < r.anillo->CC.size(); ++k) {
                if (r.anillo->realizable[k]) {
                    CC.push_back(cadena::en_unidad(r.anillo->CC[k], caso.unidad));
                } else {
                    CC.push_back(nullptr);
                }
            }
            o["anillo_CC"] = std::move(CC);
        }
        o["anillo_realizable"] = r.anillo->todo_realizable();
    }
    return o;
}

bool en_numero(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The text of an object with every real number in the shortest form that reads back to the same
// double (the serializer's own form does so, but is not always the shortest). Integers and the
// texts of strings are left as they stand.
std::string con_cifras_minimas(std::string_view texto) {
    std::string s;
    s.reserve(texto.size());
    bool en_texto = false;
    for (std::size_t i = 0; i < texto.size();) {
        const char c = texto[i];
        if (en_texto || c == '"') {
            if (en_texto && c == '\\') s += texto[i++];
            else if (c == '"') en_texto = !en_texto;
            s += texto[i++];
            continue;
        }
        if (c != '-' && (c < '0' || c > '9')) {
            s += texto[i++];
            continue;
        }
        std::size_t fin = i;
        while (fin < texto.size() && en_numero(texto[fin])) ++fin;
        const std::string_view numero = texto.substr(i, fin - i);
        double x = 0;
        char cifras[32];
        const auto leido = std::from_chars(numero.data(), numero.data() + numero.size(), x);
        if (numero.find_first_of(".eE") == std::string_view::npos || leido.ec != std::errc{}) {
            s += numero;
        } else {
            s.append(cifras, std::to_chars(cifras, cifras + sizeof cifras, x).ptr);
        }
        i = fin;
    }
    return s;
}

}  // namespace

std::string json_lines(std::span<const Resultado> resultados, bool resumen) {
    std::string s;
    for (const Resultado& r : resultados) {
        // A title from a file name need not be valid UTF-8: what is not is replaced, not refused.
        s += con_cifras_minimas(
            objeto(r, resumen).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        s += '\n';
    }
    return s;
}

}  // namespace formatos
