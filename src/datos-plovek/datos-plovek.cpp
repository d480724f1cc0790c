// The reading of a plovek data file through the record runtime's free-form value reader, over
// the file's bytes held in memory: the same comment lines, values, replacements and inner-node
// rule as plovek, with every failure returned instead of reported.
#include "datos-plovek/datos-plovek.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "cadena/texto.h"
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

    // The line (from 1) of the next character to read.
    int linea() { return linea_en(position()); }

    // The line of the last character read: that of the value at which a reading failed, or of
    // the last value of a record read (a value ended by its line end has already moved the
    // reading to the next record).
    int linea_leida() {
        const std::size_t pos = position();
        const int linea = linea_en(pos);
        return pos > 0 && text()[pos - 1] == '\n' ? linea - 1 : linea;
    }

private:
    // The reading only moves forward, so the line ends are counted once.
    int linea_en(std::size_t pos) {
        linea_ += static_cast<int>(std::count(text().begin() + static_cast<long>(contado_),
                                              text().begin() + static_cast<long>(pos), '\n'));
        contado_ = pos;
        return linea_;
    }

    std::size_t contado_ = 0;  // the line ends before this position are counted in linea_
    int linea_ = 1;
};

// A failure of the value reader in the system's words, with its number in the record runtime.
std::string en_espanol(recordio::Failure f) {
    using recordio::Failure;
    std::string texto;
    switch (f) {
    case Failure::integer_overflow: texto = "un numero entero es demasiado grande"; break;
    case Failure::invalid_integer: texto = "un numero entero no es valido"; break;
    case Failure::real_indefinite:
    case Failure::invalid_real: texto = "un valor no es un numero"; break;
    case Failure::real_overflow: texto = "un numero pasa del mayor valor de precision simple"; break;
    case Failure::repeat_not_positive: texto = "una repeticion (n*valor) necesita un entero positivo"; break;
    case Failure::multiple_repeat: texto = "un valor tiene mas de una repeticion (n*)"; break;
    case Failure::invalid_list_number: texto = "un valor entre comillas o parentesis no es un numero"; break;
    default: texto = "la lectura falla"; break;
    }
    return texto + " (F" + std::to_string(recordio::error_number(f)) + ")";
}

// What could not be read: the values a record holds, and the failure of the value reader.
Rechazo de_fallo(const std::string& archivo, Registros& r, const std::string& que) {
    const recordio::Failure f = *r.failure();
    if (f == recordio::Failure::end_of_file) {
        return Rechazo{archivo, 0, "el archivo termina antes de " + que};
    }
    return Rechazo{archivo, r.linea_leida(), "plovek no puede leer " + que + ": " + en_espanol(f)};
}

// The line that holds value `elemento` (0 CT, 1 CC) of the node record that begins at `inicio`
// on line `linea` and whose reading ended at `fin`: the first line at whose end the reader
// already has that value. A value that no line gives is a null one, on the record's last line.
int linea_del_valor(std::string_view texto, std::size_t inicio, std::size_t fin, int linea, std::size_t elemento) {
    for (std::size_t lf = texto.find('\n', inicio); lf != std::string_view::npos && lf + 1 < fin;
         lf = texto.find('\n', lf + 1), ++linea) {
        recordio::TextRecords parte(std::string(texto.substr(inicio, lf + 1 - inicio)));
        float valores[2] = {std::nanf(""), std::nanf("")};
        const recordio::Item items[] = {recordio::item(valores[0]), recordio::item(valores[1])};
        recordio::read_free(parte, items);
        if (!std::isnan(valores[elemento])) return linea;
    }
    return linea;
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
    const int linea_N = registros.linea_leida();
    if (!(CA > 0.0f)) CA = 1.0f;
    if (!(N > 0.0f)) N = 10.0f;
    std::int32_t NN = 0;
    if (!listing::inner_nodes(N, NN) || NN + 1 > cadena::aisladores_max) {
        return Rechazo{archivo, linea_N,
                       "N = " + cadena::texto_corto(N) + " pasa de " + std::to_string(cadena::aisladores_max) + " aisladores"};
    }

    cadena::Caso caso;
    caso.titulo = std::filesystem::path(archivo).filename().string();
    caso.unidad = cadena::Unidad::pu;
    caso.C.assign(static_cast<std::size_t>(NN) + 1, CA);
    caso.CT.reserve(static_cast<std::size_t>(NN));
    caso.CC.reserve(static_cast<std::size_t>(NN));
    // Where each node record begins and ends, and its first line.
    struct Registro {
        std::size_t inicio, fin;
        int linea;
    };
    std::vector<Registro> nudos;
    for (std::int32_t k = 1; k <= NN; ++k) {
        const std::string que = "CT y CC del nudo " + std::to_string(k) + " de " + std::to_string(NN);
        if (!registros.hasta_datos()) return Rechazo{archivo, 0, "el archivo termina antes de " + que};
        const std::size_t inicio = registros.position();
        const int linea = registros.linea();
        float CT = 0.0f, CC = 0.0f;
        const recordio::Item nudo_items[] = {recordio::item(CT), recordio::item(CC)};
        if (!recordio::read_free(registros, nudo_items)) return de_fallo(archivo, registros, que);
        nudos.push_back({inicio, registros.position(), linea});
        caso.CT.push_back(CT);
        caso.CC.push_back(CC);
    }
    if (const auto d = cadena::comprobar(caso)) {
        int linea = linea_caso;
        if (d->elemento && d->clave != "C") {
            const Registro& r = nudos[*d->elemento];
            linea = linea_del_valor(registros.text(), r.inicio, r.fin, r.linea, d->clave == "CT" ? 0 : 1);
        }
        return Rechazo{archivo, linea, cadena::quien(*d) + " " + d->texto};
    }
    return caso;
}

}  // namespace formatos
