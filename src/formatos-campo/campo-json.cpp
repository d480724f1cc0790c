// The JSON object of a field solve: the Maxwell matrix of the conductors, their potentials,
// charges and surface fields, the mesh, and for a string its direct share, network and ladder.
#include "formatos-campo/campo-json.h"

#include "formatos-campo/axisimetrica.h"
#include "formatos-campo/campo-caso.h"
#include "formatos-campo/campo-corona.h"
#include "formatos/json.h"

namespace formatos {
namespace {

using Objeto = ObjetoJson;

// Three bare numbers in braces make a JSON array; the library makes an object only when every
// element is a pair that starts with a string.
Objeto punto(const campo::Punto& p) { return Objeto{p[0], p[1], p[2]}; }

// The estimated error of the result, when its solve made one.
void error_estimado(Objeto& o, const campo::Resultado& c) {
    if (c.error_estimado) o["error_estimado"] = json_de_error(*c.error_estimado);
}

}  // namespace

ObjetoJson json_de_error(const campo::ErrorEstimado& e) {
    Objeto error{{"capacidades_pct", e.capacidades_pct}};
    // The key is left out, not written as null, when the estimate has no figure for the share.
    if (e.reparto_puntos) error["reparto_puntos"] = *e.reparto_puntos;
    error["campo_pct"] = e.campo_pct;
    error["metodo"] = e.metodo;
    error["alcanzado"] = e.alcanzado;
    return error;
}

// Builds one object per part from the solve, then has json_de_corona add the margins to those same
// objects by name. The order matters: the assignment in the loop replaces a whole part, so margins
// written earlier would be lost.
ObjetoJson json_de_partes(const Resolucion& resolucion, ObjetoJson& de_corona) {
    const campo::Resultado& c = resolucion.campo;
    Objeto partes = Objeto::object();
    for (const campo::Parte& p : c.partes) {
        // This kv_cm is the field as solved, while the campo_kv_cm that json_de_corona adds is at
        // the margin's tension, so for a string the two can differ.
        Objeto parte{{"conductor", p.conductor}, {"kv_cm", p.maximo.kv_cm}, {"donde_mm", punto(p.maximo.donde)}};
        if (p.dielectrico) {
            parte["dielectrico_kv_cm"] = p.dielectrico->kv_cm;
            parte["dielectrico_donde_mm"] = punto(p.dielectrico->donde);
        }
        parte["campo_a"] = "cresta";
        partes[p.nombre] = parte;
    }
    // Whatever the caller passed is dropped, so after the call the key corona is present only if
    // this solve wrote it.
    de_corona = Objeto::object();
    if (!c.partes.empty()) json_de_corona(resolucion, corona_de(resolucion), partes, de_corona);
    return partes;
}

std::string json_de_campo(const Resolucion& resolucion) {
    // Null for a scene; this pointer decides below whether the string's keys are written.
    const campo::ResultadoCadena* de_cadena = resolucion.de_cadena;
    // For a string, the keys of a computed case, as plovek-estudio writes them.
    Objeto o = de_cadena ? objeto_json(reparto_directo(resolucion.geometria, *de_cadena)) : Objeto{{"titulo", resolucion.geometria.titulo}};
    const campo::Resultado& c = resolucion.campo;
    o["conductores"] = c.conductores;
    o["maxwell_pF"] = c.maxwell_pF;
    Objeto potencial = Objeto::object(), carga = Objeto::object(), campo_max = Objeto::object(), donde = Objeto::object();
    // The names, potentials, charges and fields are parallel lists: index k is the same conductor
    // in each, so they must have equal lengths.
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
    o["campo_a"] = "cresta";
    Objeto de_corona;
    o["partes"] = json_de_partes(resolucion, de_corona);
    // Read only after json_de_partes has filled it. A string without a known tension still has the
    // key, holding just its motivo.
    if (de_corona.contains("corona")) o["corona"] = de_corona["corona"];
    o["malla"] =
        Objeto{{"nodos", c.malla.nodos}, {"elementos", c.malla.elementos}, {"orden", c.malla.orden}, {"segundos", c.malla.segundos}};
    // Written only for a mesh whose factor is not 1, so a reader must take a missing key as 1.
    if (c.malla.refinamiento != 1) o["malla"]["refinamiento"] = c.malla.refinamiento;
    error_estimado(o, c);
    if (const auto omision = omision_de(resolucion.geometria)) json_de_omision(*omision, o);
    if (de_cadena) {
        Objeto acoplamientos = Objeto::array();
        // The mixed numbers become a three-element array, as in punto: indices 1 and 2 with 0.5 pF
        // give [1,2,0.5].
        for (const cadena::Acoplamiento& a : de_cadena->acoplamientos) acoplamientos.push_back(Objeto{a.i, a.j, a.valor});
        o["acoplamientos"] = acoplamientos;
        const cadena::Caso& escalera = de_cadena->escalera;
        o["escalera"] = Objeto{{"C", escalera.C},
                               {"CT", escalera.CT},
                               {"CC", escalera.CC},
                               {"tension_pu", de_cadena->reparto_escalera.tension},
                               {"desviacion_puntos", de_cadena->desviacion_puntos}};
    }
    return linea_json(o);
}

}  // namespace formatos
