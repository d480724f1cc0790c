// The results of computed cases as text for a reader, JSON Lines, a table for a spreadsheet
// and a chart.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "estudios/resultado.h"
#include "formatos/numeros.h"

namespace formatos {

using estudios::Resultado;

// Where a writer hands a long text as it makes it: called with the text made so far whenever
// that passes `bloque` bytes, it writes it out and empties it, so that the text of a string of a
// million insulators is never held whole. An empty Vaciar lets the text grow whole.
using Vaciar = std::function<void(std::string&)>;
inline constexpr std::size_t bloque = std::size_t{1} << 20;

// Per case its title, n, efficiency, most and least stressed insulator, the swept values, a row
// for each datum of its study (see estudios::Presentacion) and one per warning, and the table of every
// insulator: joints, pu with 6 decimals, % with 2, kV with 3 when the tension is known, the
// phase in degrees with 2 in (-180, 180] with leakage, the study's columns, and a mark "*" on an
// insulator whose voltage opposes the conductor's, explained below the table. Cases are
// separated by a blank line.
std::string texto(std::span<const Resultado> resultados);
// The text of one case appended to s, handed to vaciar in blocks (see Vaciar).
void texto(std::string& s, const Resultado& resultado, const Vaciar& vaciar);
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
// The same in parts, for cases written as they are computed: the header line with the swept
// parameters' names, then the rows of each case appended to s and handed to vaciar in blocks.
std::string csv_cabecera(std::span<const std::string> barridos);
void csv_filas(std::string& s, const Resultado& resultado, const Vaciar& vaciar);

// The summary of computed cases: the header caso;<swept parameters>;eficiencia;aislador;
// tension_pu;tension_kv, then one line per case with its most stressed insulator (tension_kv
// empty without a tension), appended to s.
std::string resumen_cabecera(std::span<const std::string> barridos);
void resumen(std::string& s, const Resultado& resultado);

// Text as XML character data: markup escaped, control characters and bytes that are not UTF-8
// replaced by '?'.
std::string xml(std::string_view t);

// The voltage of every insulator in % of the total, one series per case with its title in the
// legend, and the uniform share 100/n % of each n: a self-contained SVG document.
std::string svg(std::span<const Resultado> resultados);

// The same chart made case by case: each case added leaves only the points its line draws (a
// few thousand, however long the string), so that its result need not be kept.
class Grafico {
public:
    void anadir(const Resultado& resultado);
    // Moves the series of otro after these, leaving otro empty.
    void juntar(Grafico& otro);
    std::string svg() const;

private:
    struct Serie {
        std::string titulo;
        int aisladores = 0;
        double eficiencia = 0.0, mayor_pu = 0.0;
        // The insulators drawn (1-based) and their voltages in pu, in order.
        std::vector<std::pair<int, double>> puntos;
    };
    std::vector<Serie> series_;
};

// A file of results made case by case as a run computes them: its header, each case added to
// the text made of a chunk of cases (handed to vaciar in blocks when it is given), and its end
// once every case is in. A writer that keeps something of each case rather than text (the chart,
// the points of each series) keeps it in itself; the run joins what the writer of each chunk
// kept into its own, in order.
class Escritor {
public:
    virtual ~Escritor() = default;
    virtual std::string cabecera(std::span<const std::string> /*barridos*/) const { return {}; }
    virtual void anadir(std::string& s, const Resultado& resultado, const Vaciar& vaciar) = 0;
    // Moves what otro kept after what this keeps, leaving otro empty. Precondition: otro is a
    // writer of the same format.
    virtual void juntar(Escritor& /*otro*/) {}
    virtual std::string final() const { return {}; }
};

// A format of the files of results: how its writer is made, the bytes it writes per insulator at
// most (0 when a case takes a few whatever its length), which size the chunks of a sweep, and the
// reason it cannot take so many cases, when it has a limit.
struct Formato {
    std::unique_ptr<Escritor> (*escritor)();
    std::size_t bytes_por_aislador = 0;
    std::optional<std::string> (*no_admite)(std::uint64_t casos) = nullptr;
};

// A text as a field of CSV: quoted, its quotes doubled, when it holds a separator (;), a quote
// or a line end.
std::string campo_csv(const std::string& t);

// The table of csv(), written as csv_cabecera and csv_filas write it.
extern const Formato tabla_csv;
// The chart of svg(), of at most 50 cases.
extern const Formato grafico_svg;

}  // namespace formatos
