// The JSON object of a field solve: the Maxwell matrix of the conductors, their potentials,
// charges and surface fields, the mesh, and for a string its direct share, network and ladder.
#include <nlohmann/json.hpp>

#include "formatos/escritores.h"
#include "formatos/geometria.h"

namespace formatos {
namespace {

using Objeto = nlohmann::ordered_json;

// Three numbers in braces make a JSON array; nlohmann makes an object only when each element is a
// pair led by a string, as in the parts and the mesh below.
Objeto punto(const campo::Punto& p) { return Objeto{p[0], p[1], p[2]}; }

}  // namespace

std::string json_de_campo(const Geometria& geometria, const campo::Resultado& resultado,
                          const campo::ResultadoCadena* cadena) {
    Objeto o = Objeto::object();
    if (cadena) {
        // The keys of a computed case, as plovek-estudio writes them.
        const estudios::Resultado r = reparto_directo(geometria, *cadena);
        // The case's line is parsed back rather than built again here, so its keys follow
        // json_lines; the ordered type keeps their order and the field's new keys go after them.
        const std::string linea = json_lines(std::span(&r, 1));
        o = Objeto::parse(linea);
    } else {
        o["titulo"] = geometria.titulo;
    }
    const campo::Resultado& c = resultado;
    o["conductores"] = c.conductores;
    o["maxwell_pF"] = c.maxwell_pF;
    Objeto potencial = Objeto::object(), carga = Objeto::object(), campo_max = Objeto::object(),
           donde = Objeto::object();
    // The vectors run parallel to conductores: index k is the same conductor in each, and its name
    // becomes the key.
    for (std::size_t k = 0; k < c.conductores.size(); ++k) {
        potencial[c.conductores[k]] = c.potencial_kv[k];
        carga[c.conductores[k]] = c.carga_nC[k];
        campo_max[c.conductores[k]] = c.campo_max[k].kv_cm;
        donde[c.conductores[k]] = punto(c.campo_max[k].donde);
    }
    o["potencial_kv"] = potencial;
    o["carga_nC"] = carga;
    o["campo_max_kv_cm"] = campo_max;
    o["campo_max_donde_mm"] = donde;
    Objeto partes = Objeto::object();
    for (const campo::Parte& p : c.partes) {
        partes[p.nombre] = Objeto{{"conductor", p.conductor}, {"kv_cm", p.maximo.kv_cm}, {"donde_mm", punto(p.maximo.donde)}};
    }
    o["partes"] = partes;
    o["malla"] = Objeto{{"nodos", c.malla.nodos},
                        {"elementos", c.malla.elementos},
                        {"orden", c.malla.orden},
                        {"segundos", c.malla.segundos}};
    if (cadena) {
        Objeto acoplamientos = Objeto::array();
        for (const auto& a : cadena->acoplamientos) acoplamientos.push_back(Objeto{a.i, a.j, a.pF});
        o["acoplamientos"] = acoplamientos;
        // The ladder's tension_pu sits inside its own object, apart from the direct share at the
        // top level.
        o["escalera"] = Objeto{{"C", cadena->C},
                               {"CT", cadena->CT},
                               {"CC", cadena->CC},
                               {"tension_pu", cadena->tension_escalera_pu},
                               {"desviacion_puntos", cadena->desviacion_puntos}};
    }
    // Without an indent, dump gives a single line and escapes line breaks inside texts; it throws
    // on a text that is not valid UTF-8.
    return o.dump() + "\n";
}

}  // namespace formatos
