// The results of computed cases as text for a reader, JSON Lines, a table for a spreadsheet
// and a chart.
#pragma once

#include <span>
#include <string>

#include "adaptadores/resultado.h"

namespace adaptadores {

// Per case its title, n, efficiency, most and least stressed insulator, the ring when there is
// one, and the table of every insulator: joints, pu with 6 decimals, % with 2 and kV with 3
// when the tension is known. Cases are separated by a blank line.
std::string texto(std::span<const Resultado> resultados);

// One JSON object on one line (ended by LF) per case, numbers in the shortest form that reads
// back as the same double.
std::string json_lines(std::span<const Resultado> resultados);

// One row per insulator per case, ';'-separated, with the header
// caso;aislador;tension_pu;potencial_pu;tension_kv.
std::string csv(std::span<const Resultado> resultados);

// The voltage of every insulator in % of the total, one series per case with its title in the
// legend, and the uniform share 100/n % of each n: a self-contained SVG document.
std::string svg(std::span<const Resultado> resultados);

// The shortest text that reads back as the same double.
std::string corto(double x);

}  // namespace adaptadores
