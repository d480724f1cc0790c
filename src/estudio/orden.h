// The command line of plovek-estudio: the cases, the case given by options, the tension and
// the results to make.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formatos/caso-opciones.h"
#include "cadena/ajuste.h"
#include "cadena/barrido.h"

namespace estudio {

struct Orden {
    std::vector<std::string> casos;
    formatos::OpcionesDeCaso caso;
    // The line-to-earth tension of --kv, or of --kv-linea divided by the square root of 3.
    std::optional<double> kv;
    std::optional<std::string> csv, svg;
    bool json = false, anillo = false, ayuda = false, version = false;
    // The studies; at most one of them in a run.
    std::optional<int> anillo_parcial;       // K
    std::vector<int> fallados;               // each K once, as given
    cadena::Barrido barrido;                 // no ranges without --barrido
    std::optional<double> aisladores_para;   // the limit in kV
    std::optional<std::string> ajustar;      // the file of measurements
    cadena::OpcionesDeAjuste ajuste;
    bool resumen = false;
};

// Reads the arguments after the program's name; a mistake names its option.
std::variant<Orden, formatos::ErrorDeUso> leer_orden(const std::vector<std::string>& argumentos);

inline constexpr std::string_view version_texto = "plovek-estudio (PLOVEK) 1.0\n";
inline constexpr std::string_view uso_linea = "Uso: plovek-estudio [CASO ...] [OPCIONES]\n";
extern const std::string_view ayuda_texto;

}  // namespace estudio
