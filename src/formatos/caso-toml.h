// The reader of a case file, one case of a string in TOML with every key checked, and its
// writer.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "formatos/rechazo.h"
#include "cadena/caso.h"

namespace formatos {

// Reads the case file `archivo` whose bytes are `texto`. The title defaults to the file's name
// without its folder and its ".toml" ending. An unknown key, a wrong type, a wrong array
// length or a value the case cannot take is refused with the line of the key or element.
// With `admite_sin_aisladores` the key aisladores may be left out (for a study that finds n):
// the case is then one without n, whose values must be single numbers.
Leido<cadena::Caso> leer_caso_toml(std::string_view texto, const std::string& archivo,
                                   bool admite_sin_aisladores = false);

// The case file of a case, which leer_caso_toml reads back to it: the title, the unit, n and the
// tension, then the values in the case's unit (the case as given, before cadena::en_faradios):
// a network's couplings, one [i, j, valor] a line in the order i, then j (those above 0, as
// cadena::red_de gives them), or a ladder's C, CT and CC; with leakage G and frecuencia_hz.
// `red`, when not empty, is the network as its source gave it (the case is cadena::con_red of
// it), written in the case's place: its couplings of 0 and one between earth and the line, which
// the case drops, included.
std::string toml_de_caso(const cadena::Caso& caso, std::span<const cadena::Acoplamiento> red = {});

// The reason of a TOML syntax error in the system's words, from the parser's own English text
// ("Error while parsing array: encountered end-of-file"); a reason without a Spanish wording
// keeps the parser's text in parentheses.
std::string razon_toml(std::string_view descripcion);

// The file's name without its folder and without `final` at its end.
std::string titulo_de(const std::string& archivo, std::string_view final);

}  // namespace formatos
