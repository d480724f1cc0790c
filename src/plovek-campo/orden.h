// The command line of plovek-campo: the geometry, the mesh, the tension and the results to
// make, read through one table of the options from which --help and the manual page follow.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cadena/barrido.h"
#include "campo/escena.h"
#include "formatos-campo/campo-texto.h"
#include "formatos-campo/resolucion.h"
#include "orden/orden.h"

namespace plovek_campo {

// What the command makes of a solve: the writer of its text, whether that writer needs the
// solved field, and why a scene gives none (empty when every geometry gives one).
struct Formato {
    formatos::EscritorDeCampo escribir;
    bool con_campo = false;
    std::string_view solo_de_cadena = {};
};

// A file to make, with the option that names it, in the order of the table.
struct Salida {
    std::string_view opcion;
    std::string archivo;
    Formato formato;
};

struct Orden {
    std::string geometria;
    campo::Malla malla = campo::Malla::media;
    int orden = 2;
    // The bounds of the estimated error (percent of the capacitances) and of the time (s).
    double error_max = 0.5;
    std::optional<double> tiempo_max;
    // The line-to-earth tension of --kv, or of --kv-linea divided by the square root of 3.
    std::optional<double> kv;
    // The corona margin: a fixed limit of the field (kV/cm, crest) that replaces Peek's onset,
    // and the margin below which a part is marked.
    std::optional<double> limite_campo;
    double margen = 1;
    std::vector<Salida> salidas;
    // A sweep of the geometry: each key of --barrido by its path under the geometry's table,
    // with its values as written; --csv its rows as CSV, --casos the folder of each point's
    // network.
    struct Eje {
        std::string clave;
        cadena::Rango rango;
    };
    std::vector<Eje> barrido;
    bool csv = false;
    std::string casos;
    // How a sweep runs: its worker processes (none: chosen by the sweep), the folder whose
    // points it keeps and reuses, and the part of its points it runs (K of N, from 1).
    std::optional<int> trabajos;
    std::string continuar;
    int parte = 1, partes = 1;
    // What standard output shows: the text report, or with --json the JSON object.
    formatos::EscritorDeCampo estandar = formatos::texto_de_campo;
    bool json = false;
    bool ayuda = false, version = false;
};

// The most points a sweep of the geometry solves.
inline constexpr std::uint64_t puntos_max = 100000;

// Options of one group exclude one another.
enum class Grupo { ninguno, tension };

using Opcion = orden::Opcion<Orden, int, Grupo>;

// The options in the order --help lists them.
std::span<const Opcion> opciones();

// Reads the arguments after the program's name; a mistake names its option.
std::variant<Orden, orden::ErrorDeUso> leer_orden(const std::vector<std::string>& argumentos);

inline constexpr std::string_view version_texto = "plovek-campo (PLOVEK) 1.0\n";
inline constexpr std::string_view uso_linea = "Uso: plovek-campo GEOMETRIA.toml [OPCIONES]\n";

// The text of --help, made from opciones(): the lines of an option's help are filled to 79
// columns beside it.
std::string ayuda();

}  // namespace plovek_campo
