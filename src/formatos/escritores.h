// The results of computed cases as text for a reader, JSON Lines, a table for a spreadsheet
// and a chart.
#pragma once

#include <span>
#include <string>

#include "estudios/resultado.h"
#include "formatos/numeros.h"

namespace formatos {

using estudios::Resultado;

// Per case its title, n, efficiency, most and least stressed insulator, the swept values, a row
// for each datum of its study (see estudios::Forma) and one per warning, and the table of every
// insulator: joints, pu with 6 decimals, % with 2, kV with 3 when the tension is known, the
// phase in degrees with 2 in (-180, 180] with leakage, the study's columns, and a mark "*" on an
// insulator whose voltage opposes the conductor's, explained below the table. Cases are
// separated by a blank line.
std::string texto(std::span<const Resultado> resultados);
// The rows that the case's study adds to the summary of the text, and one per warning.
std::string texto_del_estudio(const Resultado& r);

// One JSON object on one line (ended by LF) per case, numbers in the shortest form that reads
// back as the same double; the study's data with a key follow, in their order, capacitances in
// the case's unit. With `resumen` the per-insulator and per-joint arrays (the study's columns
// too) are left out.
std::string json_lines(std::span<const Resultado> resultados, bool resumen = false);

// One row per insulator per case, ';'-separated, with the header
// caso;aislador;tension_pu;potencial_pu;tension_kv and, in a sweep, one column per swept
// parameter (those of the first case).
std::string csv(std::span<const Resultado> resultados);
// The same in parts, for a sweep written as it is computed: the header line, then the rows.
std::string csv_cabecera(const Resultado& primero);
std::string csv_filas(std::span<const Resultado> resultados);

// The summary of a sweep: the header caso;<swept parameters>;eficiencia;aislador;tension_pu;
// tension_kv, then one line per case with its most stressed insulator (tension_kv empty without
// a tension).
std::string resumen_cabecera(const Resultado& primero);
std::string resumen(std::span<const Resultado> resultados);

// The voltage of every insulator in % of the total, one series per case with its title in the
// legend, and the uniform share 100/n % of each n: a self-contained SVG document.
std::string svg(std::span<const Resultado> resultados);

}  // namespace formatos
