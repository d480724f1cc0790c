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

namespace estudio {

struct Orden {
    std::vector<std::string> casos;
    formatos::OpcionesDeCaso caso;
    // The line-to-earth tension of --kv, or of --kv-linea divided by the square root of 3.
    std::optional<double> kv;
    std::optional<std::string> csv, svg;
    bool json = false, ayuda = false, version = false;
    // The study of the run, at most one (the case as it stands without one), with its values;
    // the file of the measurements it takes, which are read for each case's n.
    estudios::Estudio estudio;
    std::optional<std::string> medidas;
    bool resumen = false;
};

// Where --help lists an option.
enum class Seccion { caso, fuga, tension, estudios, salidas };

// Options of one group exclude one another.
enum class Grupo { ninguno, tension, estudio };

// One option of the command, written once: the reader of the command line, --help, the manual
// page and the README follow it.
struct Opcion {
    std::string_view nombre;  // as typed: "--kv"
    std::string_view valor = {};  // the value's name in --help; empty for a flag
    std::string_view ayuda;   // what --help says of it, one paragraph
    Seccion seccion;
    bool repetible = false;    // given again, it adds a value; otherwise that is a mistake
    bool del_caso = false;     // a value of the case of the options: not with a CASO
    bool termina = false;      // --help and --version: nothing else is read
    Grupo grupo = Grupo::ninguno;
    std::string_view requiere = {};  // the option it can only be given with
    std::string_view excluye = {};   // an option it cannot be given with, and why
    std::string_view porque = {};
    // Puts one value as given ("" for a flag) where it goes in the order, or says what is
    // wrong with it in itself; `opcion` is the option's name.
    std::optional<formatos::ErrorDeUso> (*leer)(Orden& orden, std::string_view opcion, const std::string& valor);
};

// The options in the order --help lists them.
std::span<const Opcion> opciones();

// Reads the arguments after the program's name; a mistake names its option.
std::variant<Orden, formatos::ErrorDeUso> leer_orden(const std::vector<std::string>& argumentos);

inline constexpr std::string_view version_texto = "plovek-estudio (PLOVEK) 1.0\n";
inline constexpr std::string_view uso_linea = "Uso: plovek-estudio [CASO ...] [OPCIONES]\n";

// The text of --help, made from opciones(): the lines of an option's help are filled to 79
// columns beside it.
std::string ayuda();

// The line-to-earth tension of --kv (divisor 1) or --kv-linea (divisor the square root of 3),
// both commands' rule: a positive number of kV that a case can take.
std::variant<double, formatos::ErrorDeUso> tension_de_linea(std::string_view opcion, const std::string& valor,
                                                            double divisor);

// The lines of one option in a command's --help: "  --name VALUE", then its help filled to 79
// columns from column 21 (on the same line when the name leaves room).
std::string ayuda_de_opcion(std::string_view nombre, std::string_view valor, std::string_view texto);

}  // namespace estudio
