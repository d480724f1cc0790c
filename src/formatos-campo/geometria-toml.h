// The geometry reader over a TOML table already parsed, for the library's own files that make
// geometries from one file's table (the points of a sweep): not for the command, which reads
// texts.
#pragma once

#include <string>
#include <string_view>

#include <toml++/toml.h>

#include "formatos-campo/geometria.h"

namespace formatos {

// The table of a geometry file's text, or the refusal of its TOML at its line.
Leido<toml::table> tabla_de_geometria(std::string_view texto, const std::string& archivo);

// The geometry of the table of the file `archivo`, every key checked as leer_geometria does.
Leido<Geometria> leer_geometria(const toml::table& raiz, const std::string& archivo);

}  // namespace formatos
