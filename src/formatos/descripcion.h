// The description of a case that every case source fills (a case file, the command's options,
// the module's keywords, the page's fields): its keys as given, each with where it came from,
// and the one making of a case from it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cadena/caso.h"

namespace formatos {

// What a key takes: a text, a whole number, a number, a number (given once) or an array of
// one value per insulator (n) or per inner joint (n - 1), or a list of triples [i, j, valor]
// (the couplings of a network).
enum class Forma { texto, entero, numero, por_aislador, por_union, ternas };

struct Clave {
    std::string_view nombre;  // as a case file and the module's keywords write it
    Forma forma;
    std::string_view opcion;  // the option of plovek-estudio that gives it; empty for none
};

// Every key of a case, in the order of a case file.
inline constexpr std::array<Clave, 12> claves{{
    {"titulo", Forma::texto, "--titulo"},
    {"unidad", Forma::texto, "--unidad"},
    {"aisladores", Forma::entero, "--aisladores"},
    {"C", Forma::por_aislador, "--C"},
    {"CT", Forma::por_union, "--CT"},
    {"m", Forma::numero, "--m"},
    {"CC", Forma::por_union, "--CC"},
    {"tension_kv", Forma::numero, "--kv"},
    {"tension_linea_kv", Forma::numero, "--kv-linea"},
    {"G", Forma::por_aislador, "--G"},
    {"frecuencia_hz", Forma::numero, "--frecuencia-hz"},
    {"acoplamientos", Forma::ternas, ""},
}};

// The key of that name, or none.
const Clave* clave_de(std::string_view nombre);

// Who filled a description, which says how its keys are named in a refusal: a case file and the
// keywords by the key ("C"), the options by the option ("--C"), the page by its field, the
// option without its dashes ("C").
enum class Procedencia { archivo, palabras, opciones, campos };

// A value of a kind its key does not take (a text for a number, a nested array): the whole
// value, or the element of an array (0-based).
struct Ajeno {
    std::optional<std::size_t> elemento;
};

// A triple [i, j, valor] as given.
using Terna = std::array<double, 3>;

// One key as given, and where: in a file, the line of the key and of each element of an array.
struct Valor {
    std::variant<std::monostate, Ajeno, long long, double, std::vector<double>, std::string, std::vector<Terna>> dato;
    int linea = 0;
    std::vector<int> lineas;

    bool dado() const { return !std::holds_alternative<std::monostate>(dato); }
};

struct Descripcion {
    Procedencia procedencia = Procedencia::archivo;
    // The file read (its name without ".toml" is the default title); empty for the other
    // sources, whose case is titled "caso".
    std::string archivo;
    // For a study that finds n: aisladores may be left out, and the case is then one without n
    // (cadena::Caso::sin_aisladores), each of whose values must be given once.
    bool admite_sin_aisladores = false;
    std::array<Valor, claves.size()> valores;

    // The value of a key of the table.
    Valor& operator[](std::string_view clave);
    const Valor& operator[](std::string_view clave) const;
};

// Why a description makes no case: the fault (its key as given: m rather than CT,
// tension_linea_kv rather than tension_kv), the line at fault in a file (0 for none), the name
// a front end puts before the text (the option or the field; empty for a file and the
// keywords) and the text in the source's own words ("C(3) debe ser mayor que 0, no -1" for a
// file, "debe ser mayor que 0, no -1" for --C).
struct Negativa {
    cadena::Defecto defecto;
    int linea = 0;
    std::string nombre;
    std::string texto;
};

// The case the description gives, capacitances in farads (or per unit) and G in siemens, or
// the first fault: a key missing or given with another it excludes, a value of the wrong kind,
// an array of the wrong length, a value the case cannot take (cadena::comprobar), a tension
// above cadena::tension_kv_max. A value given once is kept in Caso::unicos.
// With acoplamientos (a network, the alternative to C, CT, m and CC, none of which may be given
// with it) n is aisladores, or the largest joint j when aisladores is not given; the couplings
// are checked by cadena::comprobar_red (i and j whole numbers), a refusal naming the triple.
std::variant<cadena::Caso, Negativa> caso_de(const Descripcion& descripcion);

}  // namespace formatos
