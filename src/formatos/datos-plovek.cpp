// The reading of a plovek data file through the record runtime's free-form value reader, over
// the file's bytes held in memory: the same comment lines, values, replacements and inner-node
// rule as plovek, with every failure returned instead of reported.
#include "formatos/datos-plovek.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "listing/inner-nodes.h"
#include "recordio/free-form.h"
#include "recordio/text-records.h"

namespace formatos {
namespace {

// The records of the file; a last record without its line end is read as if it had one.
class Registros : public recordio::TextRecords {
public:
    explicit Registros(std::string_view texto)
        : TextRecords(!texto.empty() && texto.back() != '\n' ? std::string(texto) + '\n'
                                                             : std::string(texto)) {}

    // The data-line filter: passes over the comment lines (first character '*' or 'C') from the
    // next record on. False when the file ends first.
    bool hasta_datos() {
        const std::string& t = text();
        std::size_t pos = position();
        while (pos < t.size() && (t[pos] == '*' || t[pos] == 'C')) {
            const std::size_t lf = t.find('\n', pos);
            pos = lf == std::string::npos ? t.size() : lf + 1;
        }
        move_to(pos);
        return pos < t.size();
    }

    // The line (from 1) of the next character to read. The reading only moves forward, so the
    // line ends are counted once.
    int linea() {
        const std::size_t pos = position();
        linea_ += static_cast<int>(std::count(text().begin() + static_cast<long>(contado_),
                                              text().begin() + static_cast<long>(pos), '\n'));
        contado_ = pos;
        return linea_;
    }

private:
    std::size_t contado_ = 0;  // the line ends before this position are counted in linea_
    int linea_ = 1;
};

// What could not be read: the values a record holds, and the failure of the value reader.
Rechazo de_fallo(const std::string& archivo, Registros& r, const std::string& que) {
    const recordio::Failure f = *r.failure();
    if (f == recordio::Failure::end_of_file) {
        return Rechazo{archivo, 0, "el archivo termina antes de " + que};
    }
    return Rechazo{archivo, r.linea(),
                   "plovek no puede leer " + que + ": F" + std::to_string(recordio::error_number(f)) + " " +
                       std::string(recordio::failure_message(f))};
}

// The shortest text that reads back as the single-precision value.
std::string corto(float x) {
    char texto[32];
    return std::string(texto, std::to_chars(texto, texto + sizeof texto, x).ptr);
}

}  // namespace

Leido<cadena::Caso> leer_datos_plovek(std::string_view texto, const std::string& archivo) {
    Registros registros(texto);
    if (!registros.hasta_datos()) {
        return Rechazo{archivo, 0, "no hay datos: falta el registro de CA y N"};
    }
    const int linea_caso = registros.linea();
    float CA = 0.0f, N = 0.0f;
    const recordio::Item caso_items[] = {recordio::item(CA), recordio::item(N)};
    if (!recordio::read_free(registros, caso_items)) return de_fallo(archivo, registros, "CA y N");
    if (!(CA > 0.0f)) CA = 1.0f;
    if (!(N > 0.0f)) N = 10.0f;
    std::int32_t NN = 0;
    if (!listing::inner_nodes(N, NN) || NN + 1 > cadena::aisladores_max) {
        return Rechazo{archivo, linea_caso,
                       "N = " + corto(N) + " pasa de " + std::to_string(cadena::aisladores_max) + " aisladores"};
    }

    cadena::Caso caso;
    caso.titulo = std::filesystem::path(archivo).filename().string();
    caso.unidad = cadena::Unidad::pu;
    caso.C.assign(static_cast<std::size_t>(NN) + 1, CA);
    caso.CT.reserve(static_cast<std::size_t>(NN));
    caso.CC.reserve(static_cast<std::size_t>(NN));
    std::vector<int> lineas;
    for (std::int32_t k = 1; k <= NN; ++k) {
        const std::string que = "CT y CC del nudo " + std::to_string(k) + " de " + std::to_string(NN);
        if (!registros.hasta_datos()) return Rechazo{archivo, 0, "el archivo termina antes de " + que};
        lineas.push_back(registros.linea());
        float CT = 0.0f, CC = 0.0f;
        const recordio::Item nudo_items[] = {recordio::item(CT), recordio::item(CC)};
        if (!recordio::read_free(registros, nudo_items)) return de_fallo(archivo, registros, que);
        caso.CT.push_back(CT);
        caso.CC.push_back(CC);
    }
    if (const auto d = cadena::comprobar(caso)) {
        const int linea = d->elemento && d->clave != "C" ? lineas[*d->elemento] : linea_caso;
        return Rechazo{archivo, linea, cadena::quien(*d) + " " + d->texto};
    }
    return caso;
}

}  // namespace formatos
