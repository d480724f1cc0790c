// The reader of plovek-campo's geometry files: a scene of bodies or a string of discs, every key
// checked, and the refusals of their field solve told at the lines of the file.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "campo/cadena.h"
#include "campo/corona.h"
#include "campo/escena.h"
#include "formatos/rechazo.h"

namespace formatos {

// A geometry file read: a scene (`[escena]`) or a string (`[cadena]`) and its title (by default
// the file's name without its folder and ".toml"). The line-to-earth tension given in the file
// (tension_kv, or tension_linea_kv over the square root of 3) is the string's.
struct Geometria {
    std::string archivo;
    std::string titulo;
    std::variant<campo::Escena, campo::CadenaDeDiscos> modelo;
    // The line of each [[escena.cuerpo]] of a scene, body 1 first.
    std::vector<int> lineas_cuerpos{};
    // The line of each key a string gives, named as a refusal of its solve names it: the disc's
    // keys by themselves ("paso"), the others after their table ("conductor.diametro"), the
    // tables by their name ("cruceta", "conductor") and the rings as "anillo 1", "anillo 2".
    std::map<std::string, int> lineas_claves{};
    // The air of the corona margin ([aire]: altitud_m, temperatura_c, rugosidad,
    // rugosidad_conductor) and, for a string, the highest voltage for equipment it gives
    // (tension_max_linea_kv, kV between phases; by default that of the standard series).
    campo::Aire aire{};
    std::optional<double> tension_max_linea_kv{};
};

// The most insulators a string of a geometry file has.
inline constexpr int aisladores_max_geometria = 100;

// Reads the geometry file `archivo` whose bytes are `texto`: every key checked, a refusal names
// the file, the line and the key.
Leido<Geometria> leer_geometria(std::string_view texto, const std::string& archivo);

// The message of a refusal of the field solve of the geometry (campo::ErrorDeCampo's text),
// "ARCHIVO:LINEA: texto": for a scene each body it names ("el cuerpo 2") is followed by its line
// in the file, and the message's line is that of the first one named; for a string the line is
// that of the first key or table the text names that the file gives (see lineas_claves).
std::string mensaje_del_campo(const Geometria& geometria, const std::string& texto);

}  // namespace formatos
