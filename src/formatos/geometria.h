// The reader of plovek-campo's geometry files and the writers of what its field solve gives:
// JSON, the network as a case file, the solved field for other viewers and the section as SVG.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "campo/cadena.h"
#include "campo/campo.h"
#include "estudios/resultado.h"
#include "formatos/rechazo.h"

namespace formatos {

// A geometry file read: a scene (`[escena]`) or a string (`[cadena]`), its title (by default
// the file's name without its folder and ".toml") and the line-to-earth tension given in it
// (tension_kv, or tension_linea_kv over the square root of 3), if any.
struct Geometria {
    std::string archivo;
    std::string titulo;
    std::variant<campo::Escena, campo::Cadena> modelo;
    std::optional<double> tension_kv;
    // The line of each [[escena.cuerpo]] of a scene, body 1 first.
    std::vector<int> lineas_cuerpos{};
    // The line of each key a string gives, named as a refusal of its solve names it: the disc's
    // keys by themselves ("paso"), the others after their table ("conductor.diametro"), the
    // tables by their name ("cruceta", "conductor") and the rings as "anillo 1", "anillo 2".
    std::map<std::string, int> lineas_claves{};
};

// The most insulators a string of a geometry file has.
inline constexpr int aisladores_max_geometria = 100;

// Reads the geometry file `archivo` whose bytes are `texto`: every key checked, a refusal names
// the file, the line and the key.
Leido<Geometria> leer_geometria(std::string_view texto, const std::string& archivo);

// The message of a refusal of the field solve of the geometry (campo::Rechazo's text),
// "ARCHIVO:LINEA: texto": for a scene each body it names ("el cuerpo 2") is followed by its line
// in the file, and the message's line is that of the first one named; for a string the line is
// that of the first key or table the text names that the file gives (see lineas_claves).
std::string mensaje_del_campo(const Geometria& geometria, const std::string& texto);

// The share of the string's field solve as a computed case of the string engine, for its
// writers: the network case of the couplings (pF, with the geometry's title and tension), the
// voltages and potentials from the field directly, and their analysis.
estudios::Resultado reparto_directo(const Geometria& geometria, const campo::ResultadoCadena& cadena);

// One JSON object (ended by LF): titulo, conductores, maxwell_pF, potencial_kv, carga_nC,
// campo_max_kv_cm and campo_max_donde_mm (by conductor), partes (by name: conductor, kv_cm,
// donde_mm), malla; for a string the keys of a computed case for the direct share come first
// (its titulo among them), and acoplamientos ([i, j, pF]) and escalera (C, CT, CC, tension_pu,
// desviacion_puntos) last.
std::string json_de_campo(const Geometria& geometria, const campo::Resultado& resultado,
                          const campo::ResultadoCadena* cadena);

// The name of a mesh's fineness, as the command line and the outputs write it: "gruesa",
// "media" or "fina".
std::string_view nombre_de_malla(campo::Malla malla);

// The string's network as a case file (acoplamientos in pF, the title, the tension, and a
// comment naming the geometry and its mesh of fineness `malla`) that plovek-estudio and the
// module read.
std::string caso_de_red(const Geometria& geometria, const campo::ResultadoCadena& cadena, campo::Malla malla);

// The solved field as a mesh with the nodes' potential (kV) and the elements' field magnitude
// (kV/cm): gmsh's format (version 2.2) or ParaView's unstructured grid (.vtu).
std::string msh_de_campo(const campo::CampoResuelto& campo);
std::string vtu_de_campo(const campo::CampoResuelto& campo);

// The geometry cut by the plane y = 0 (that of a string's axis and its conductor; the section
// itself, mirrored, for an axisymmetric scene) with the equipotentials every 5 % of the largest
// conductor potential and, for a string, each insulator labelled with its share: a
// self-contained SVG document. Needs resultado.campo.
std::string svg_de_seccion(const Geometria& geometria, const campo::Resultado& resultado,
                           const campo::ResultadoCadena* cadena);

}  // namespace formatos
