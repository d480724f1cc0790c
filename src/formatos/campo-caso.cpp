// The network of a string's field solve as a case of the string engine: the case file that
// plovek-estudio and the module read, and the computed case of the direct share.
#include <nlohmann/json.hpp>

#include "cadena/analisis.h"
#include "formatos/descripcion.h"
#include "formatos/geometria.h"
#include "formatos/numeros.h"

namespace formatos {
namespace {

// The case of the network: its couplings in pF, the geometry's title and tension.
cadena::Caso caso_de_la_red(const Geometria& geometria, const campo::ResultadoCadena& cadena) {
    // Sets the same keys that caso_de_red writes as text, so a key changed here has to change
    // there too.
    Descripcion d;
    d.archivo = geometria.archivo;
    d["titulo"].dato = geometria.titulo;
    d["unidad"].dato = std::string("pF");
    d["aisladores"].dato = static_cast<long long>(cadena.tension_pu.size());
    if (geometria.tension_kv) d["tension_kv"].dato = *geometria.tension_kv;
    std::vector<Terna> ternas;
    for (const auto& a : cadena.acoplamientos) ternas.push_back({double(a.i), double(a.j), a.pF});
    d["acoplamientos"].dato = std::move(ternas);
    auto caso = caso_de(d);
    // The reason is read through n, which points into caso, so this has to come before caso is
    // moved from.
    if (auto* n = std::get_if<Negativa>(&caso)) throw campo::Rechazo("la red de la cadena no es un caso: " + n->texto);
    return std::get<cadena::Caso>(std::move(caso));
}

// A text as a TOML basic string: a JSON string is one.
std::string entre_comillas(const std::string& texto) { return nlohmann::json(texto).dump(); }

}  // namespace

// Takes the voltages straight from the field solve; the network is not solved but only fills
// r.caso, and datos, avisos and barrido stay empty.
estudios::Resultado reparto_directo(const Geometria& geometria, const campo::ResultadoCadena& cadena) {
    estudios::Resultado r;
    r.caso = caso_de_la_red(geometria, cadena);
    const int n = static_cast<int>(cadena.tension_pu.size());
    r.solucion.tension = cadena.tension_pu;
    // Nodes run from 0 to n, hence n + 1 entries: node 0 keeps this 0.0 and node n is set to 1.0
    // below.
    r.solucion.potencial.assign(static_cast<std::size_t>(n) + 1, 0.0);
    const campo::Resultado& c = cadena.campo;
    double linea = 0;
    // A pass of its own, since a joint may come before the line in conductores and is divided by
    // the line's potential.
    for (std::size_t k = 0; k < c.conductores.size(); ++k) {
        if (c.conductores[k] == "linea") linea = c.potencial_kv[k];
    }
    for (std::size_t k = 0; k < c.conductores.size(); ++k) {
        const std::string& nombre = c.conductores[k];
        if (nombre.starts_with("nudo ")) {
            // With "nudo 2" at 30 kV and the line at 120 kV, potencial[2] becomes 0.25. Numbers
            // outside 1 to n - 1 are passed over, which leaves both ends alone.
            const int j = std::stoi(nombre.substr(5));
            if (j >= 1 && j < n) r.solucion.potencial[static_cast<std::size_t>(j)] = c.potencial_kv[k] / linea;
        }
    }
    r.solucion.potencial[static_cast<std::size_t>(n)] = 1.0;
    r.analisis = cadena::analizar(r.solucion);
    return r;
}

std::string_view nombre_de_malla(campo::Malla malla) {
    switch (malla) {
        case campo::Malla::gruesa: return "gruesa";
        case campo::Malla::media: return "media";
        case campo::Malla::fina: return "fina";
    }
    return "media";
}

std::string caso_de_red(const Geometria& geometria, const campo::ResultadoCadena& cadena, campo::Malla malla) {
    const campo::DatosMalla& m = cadena.campo.malla;
    std::string nombre = geometria.archivo;
    // A line break in the name would end the TOML comment it goes into. The cast keeps UTF-8 bytes
    // from 0x80 up from comparing as negative, and so becoming '?', where char is signed.
    for (char& ch : nombre) {
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = '?';
    }
    std::string s = "# La red de capacitancias parciales de la cadena de " + nombre + ", calculada por plovek-campo\n";
    s += "# en la malla " + std::string(nombre_de_malla(malla)) + " de " + std::to_string(m.nodos) + " nodos y " + std::to_string(m.elementos) +
         " elementos de orden " + std::to_string(m.orden) + ".\n";
    s += "titulo = " + entre_comillas(geometria.titulo) + "\n";
    s += "unidad = \"pF\"\n";
    s += "aisladores = " + std::to_string(cadena.tension_pu.size()) + "\n";
    if (geometria.tension_kv) s += "tension_kv = " + corto(*geometria.tension_kv) + "\n";
    s += "acoplamientos = [\n";
    // TOML allows a comma after an array's last entry, so the rows need no special case.
    for (const auto& a : cadena.acoplamientos) {
        s += "  [" + std::to_string(a.i) + ", " + std::to_string(a.j) + ", " + corto(a.pF) + "],\n";
    }
    s += "]\n";
    return s;
}

}  // namespace formatos
