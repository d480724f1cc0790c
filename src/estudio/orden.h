// The command line of plovek-estudio: the cases, the case given by options, the tension and
// the results to make, read through one table of the options from which --help is made.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formatos/caso-opciones.h"
#include "estudios/estudio.h"
#include "orden/orden.h"

namespace formatos {
struct Formato;
}

namespace estudio {

// A file the run makes: the option that names it, its name (`-` for standard output) and its
// format.
struct Salida {
    std::string opcion, archivo;
    const formatos::Formato* formato = nullptr;
};

struct Orden {
    std::vector<std::string> casos;
    formatos::OpcionesDeCaso caso;
    // The line-to-earth tension of --kv, or of --kv-linea divided by the square root of 3.
    std::optional<double> kv;
    std::vector<Salida> salidas;  // in the table's order
    bool json = false, ayuda = false, version = false;
    // The study of the run, at most one (the case as it stands without one), with its values;
    // the file of the measurements it takes, which are read for each case's n.
    estudios::Estudio estudio;
    std::optional<std::string> medidas;
    bool resumen = false;
};

// Where --help lists an option. The options of the case's sections (caso, fuga) give the case
// of the options: none of them goes with a CASO.
enum class Seccion { caso, fuga, tension, estudios, salidas };

// Options of one group exclude one another.
enum class Grupo { ninguno, tension, estudio };

using Opcion = orden::Opcion<Orden, Seccion, Grupo>;

// The options in the order --help lists them.
std::span<const Opcion> opciones();

// Reads the arguments after the program's name; a mistake names its option.
std::variant<Orden, orden::ErrorDeUso> leer_orden(const std::vector<std::string>& argumentos);

inline constexpr std::string_view version_texto = "plovek-estudio (PLOVEK) 1.0\n";
inline constexpr std::string_view uso_linea = "Uso: plovek-estudio [CASO ...] [OPCIONES]\n";

// The text of --help, made from opciones(): the lines of an option's help are filled to 79
// columns beside it.
std::string ayuda();

}  // namespace estudio
