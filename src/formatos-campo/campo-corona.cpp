// The corona margin of a solve: at the highest voltage for equipment of a string, in the air of
// its geometry, written in the text report and the JSON object.
#include "formatos-campo/campo-corona.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "formatos-campo/campo-texto.h"

namespace formatos {
namespace {


}  // namespace

// Works in two stages: it picks the voltage and scale of the margins from the geometry, then
// campo::corona_de judges the solved parts under that request. No new field solve is made. A
// string without a known tension returns early with motivo set and corona empty, which both
// writers below test before reading the margins.
CoronaDeSolucion corona_de(const Resolucion& r) {
    const Geometria& g = r.geometria;
    CoronaDeSolucion c;
    campo::PedidoDeCorona pedido;
    pedido.aire = g.aire;
    pedido.limite_kv_cm = r.corona.limite_campo_kv_cm;
    campo::Escena escena;
    if (const auto* discos = std::get_if<campo::CadenaDeDiscos>(&g.modelo)) {
        // The geometry's own highest voltage wins over the one derived from the string's tension.
        // tension_kv is phase to ground while tension_max_de_equipo is given a voltage between
        // phases, hence the root of three: 127 kV becomes about 220 kV.
        if (g.tension_max_linea_kv) c.tension_max_linea_kv = g.tension_max_linea_kv;
        else if (discos->tension_kv) c.tension_max_linea_kv = campo::tension_max_de_equipo(*discos->tension_kv * std::sqrt(3.0));
        if (!c.tension_max_linea_kv) {
            c.motivo = "la cadena no da su tension (tension_kv, tension_linea_kv o tension_max_linea_kv, o --kv)";
            return c;
        }
        // The field is linear in the applied voltage, so the solved fields only need a factor: the
        // phase-to-ground value of the highest voltage over the voltage of the solve. With 145 kV
        // between phases and a solve at 100 kV it is 83.72 / 100 = 0.837. A scene leaves the
        // request's default scale.
        pedido.escala = *c.tension_max_linea_kv / std::sqrt(3.0) / discos->tension_del_campo_kv();
        pedido.trenzadas = {"conductor"};
        escena = campo::escena_de(*discos);
    } else {
        escena = std::get<campo::Escena>(g.modelo);
    }
    c.corona = campo::corona_de(escena, r.campo.partes, pedido);
    return c;
}

std::string texto_de_corona(const Resolucion& r, const CoronaDeSolucion& c) {
    // Tested before the missing margins, so a solve without parts prints nothing at all, not even
    // the reason.
    if (r.campo.partes.empty()) return {};
    if (!c.corona) return "\nMargen de corona:           ninguno: " + c.motivo + "\n";
    const campo::Corona& corona = *c.corona;
    const campo::Aire& aire = r.geometria.aire;
    std::string s = "\n";
    if (c.tension_max_linea_kv) {
        // The crest of the phase-to-ground voltage is the line value times root two over root
        // three: 145 kV between phases gives 118.392 kV.
        s += fmt::format("Margen de corona a la tension maxima del equipo, {} kV entre fases (campos a la cresta de {} kV):\n",
                         fijo(*c.tension_max_linea_kv, 3), fijo(*c.tension_max_linea_kv * std::sqrt(2.0 / 3.0), 3));
    } else {
        s += "Margen de corona a los potenciales de la escena (campos a la cresta):\n";
    }
    s += fmt::format(" aire a {} m y {} grados: densidad relativa {}; rugosidad {}, del conductor {}\n", fijo(aire.altitud_m, 0),
                     fijo(aire.temperatura_c, 1), fijo(corona.densidad, 4), fijo(aire.rugosidad, 2), fijo(aire.rugosidad_conductor, 2));
    const bool limite = r.corona.limite_campo_kv_cm.has_value();
    if (limite) s += fmt::format(" el inicio es el limite dado, {} kV/cm\n", fijo(*r.corona.limite_campo_kv_cm, 3));
    // Five is the length of the heading "parte"; longer part names widen the column for the
    // heading and the rows alike.
    std::size_t ancho = 5;
    for (const campo::MargenDeParte& m : corona.partes) ancho = std::max(ancho, m.parte.size());
    s += fmt::format(" {:<{}}  {:<11}  {:>8}  {:>4}  {:>11}  {:>12}  {:>8}\n", "parte", ancho, "ley", "radio mm", "m", "campo kV/cm",
                     limite ? "limite kV/cm" : "inicio kV/cm", "margen");
    bool marcadas = false;
    for (const campo::MargenDeParte& m : corona.partes) {
        // Only these two laws have a radius to show; under another law the cell stays blank.
        const bool con_radio = m.curvatura.ley == campo::Ley::cilindro || m.curvatura.ley == campo::Ley::esfera;
        // The comparison is strict, so a margin equal to the one asked for is not marked, and
        // neither is a part without a margin.
        const bool bajo = m.margen && *m.margen < r.corona.margen;
        marcadas = marcadas || bajo;
        s += fmt::format(" {:<{}}  {:<11}  {:>8}  {:>4}  {:>11}  {:>12}  {:>8}{}\n", m.parte, ancho, campo::nombre_de_ley(m.curvatura.ley),
                         con_radio ? fijo(m.curvatura.radio_mm, 1) : "", fijo(m.rugosidad, 2), fijo(m.campo_kv_cm, 4),
                         m.inicio_kv_cm ? fijo(*m.inicio_kv_cm, 4) : "", m.margen ? fijo(*m.margen, 3) : "", bajo ? " *" : "");
    }
    if (marcadas) s += "* margen menor que " + fijo(r.corona.margen, 3) + "\n";
    if (corona.margen_min) {
        std::string donde;
        // The match is exact, and the minimum is known to hold a value here, so a part without a
        // margin cannot match. When parts tie, the first in the list is named.
        for (const campo::MargenDeParte& m : corona.partes)
            if (m.margen == corona.margen_min) {
                donde = m.parte;
                break;
            }
        s += fmt::format("{:<28}{}, en {}\n", "Margen minimo:", fijo(*corona.margen_min, 3), donde);
    }
    return s;
}

void json_de_corona(const Resolucion& r, const CoronaDeSolucion& c, ObjetoJson& partes, ObjetoJson& objeto) {
    if (!c.corona) {
        objeto["corona"] = ObjetoJson{{"motivo", c.motivo}};
        return;
    }
    const campo::Corona& corona = *c.corona;
    ObjetoJson bajo = ObjetoJson::array();
    for (const campo::MargenDeParte& m : corona.partes) {
        // The part is found by name in the object the caller has already filled, so its earlier
        // keys stay and the margin joins them.
        ObjetoJson& parte = partes[m.parte];
        parte["margen"] = m.margen ? ObjetoJson(*m.margen) : ObjetoJson();
        ObjetoJson detalle{{"ley", campo::nombre_de_ley(m.curvatura.ley)}};
        if (m.curvatura.ley == campo::Ley::cilindro || m.curvatura.ley == campo::Ley::esfera) detalle["radio_mm"] = m.curvatura.radio_mm;
        detalle["rugosidad"] = m.rugosidad;
        detalle["campo_kv_cm"] = m.campo_kv_cm;
        detalle["inicio_kv_cm"] = m.inicio_kv_cm ? ObjetoJson(*m.inicio_kv_cm) : ObjetoJson();
        parte["corona"] = detalle;
        // The same strict test as the text report's asterisk, so this list and the marked rows
        // name the same parts.
        if (m.margen && *m.margen < r.corona.margen) bajo.push_back(m.parte);
    }
    const campo::Aire& aire = r.geometria.aire;
    ObjetoJson o = ObjetoJson::object();
    if (c.tension_max_linea_kv) o["tension_max_linea_kv"] = *c.tension_max_linea_kv;
    o["densidad_relativa"] = corona.densidad;
    o["altitud_m"] = aire.altitud_m;
    o["temperatura_c"] = aire.temperatura_c;
    o["rugosidad"] = aire.rugosidad;
    o["rugosidad_conductor"] = aire.rugosidad_conductor;
    if (r.corona.limite_campo_kv_cm) o["limite_kv_cm"] = *r.corona.limite_campo_kv_cm;
    o["margen_pedido"] = r.corona.margen;
    o["margen_min"] = corona.margen_min ? ObjetoJson(*corona.margen_min) : ObjetoJson();
    o["bajo_el_margen"] = bajo;
    o["campo_a"] = "cresta";
    objeto["corona"] = o;
}

}  // namespace formatos
