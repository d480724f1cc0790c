// The rows of a sweep of a geometry: what each point's solve gives (the share, the largest share
// with one insulator failed, the corona margins, the estimated error), or why it has none, and
// their text, JSON Lines, CSV and chart.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "campo/campo.h"
#include "formatos-campo/resolucion.h"
#include "formatos/json.h"

namespace formatos {

// One point: its values (one per swept key) and its solve's summary, or the reason it has none.
struct FilaDeBarrido {
    std::vector<double> valores;
    bool ok = false;
    std::string motivo;
    // Of a string: the most stressed insulator and its share (pu), the line-end insulator's, the
    // efficiency, and the largest share of a healthy insulator with any one insulator failed
    // (none for a string of one), from the point's network.
    bool de_cadena = false;
    int aislador = 0;
    double tension_pu_max = 0, tension_pu_linea = 0, eficiencia = 0;
    std::optional<double> fallado_peor;
    std::optional<double> margen_min;
    std::optional<campo::ErrorEstimado> error;
    // As a single run's JSON has them: `partes` with the margins, `corona`, `axisimetrica`.
    ObjetoJson json = ObjetoJson::object();
};

// The row of a point that was solved, and of one that was not.
FilaDeBarrido fila_de(const Resolucion& resolucion, std::vector<double> valores);
FilaDeBarrido fila_fallida(std::vector<double> valores, std::string motivo);

// The row that json_de_fila wrote as `objeto` (a point computed in another process, or kept from
// an earlier run): the same row, bit for bit; none for an object that is not such a row.
std::optional<FilaDeBarrido> fila_de_json(std::span<const std::string> claves, const ObjetoJson& objeto);

// The row as one line of JSON Lines: punto (the swept keys' values by key), estado ("ok" or
// "fallo"), motivo (of a failure), mas_solicitado (aislador, tension_pu), tension_pu_linea,
// eficiencia, fallado_peor, partes, corona, margen_min, error_estimado, axisimetrica.
std::string json_de_fila(std::span<const std::string> claves, const FilaDeBarrido& fila);

// CSV as plovek-estudio writes it (";" between fields): the swept keys, then estado,
// aislador_mas_solicitado, tension_pu_max, tension_pu_linea, eficiencia, fallado_peor,
// margen_min, error_capacidades_pct; a value a row does not have is empty.
std::string csv_cabecera_de_barrido(std::span<const std::string> claves);
std::string csv_de_fila(const FilaDeBarrido& fila);

// The text: a header naming the geometry, the keys and the points, a line of column names, and
// a line per row (the failures with their reason); the rows below `margen` are marked.
std::string texto_cabecera_de_barrido(const Geometria& geometria, std::span<const std::string> claves, std::size_t puntos);
std::string texto_de_fila(std::span<const std::string> claves, const FilaDeBarrido& fila, double margen);
// What follows the rows: the marks' legend and the note of an axisymmetric string.
std::string texto_final_de_barrido(const Geometria& geometria, std::span<const FilaDeBarrido> filas, double margen);

// The sweep's chart: the largest share and the largest with one insulator failed (%) and the
// least corona margin against the last swept key, a line for each combination of the others, the
// uniform share and the margin asked for drawn.
std::string svg_de_barrido(const Geometria& geometria, std::span<const std::string> claves, std::span<const FilaDeBarrido> filas,
                           double margen);

}  // namespace formatos
