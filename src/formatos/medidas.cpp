// The reading of a file of measured insulator voltages.
#include "formatos/medidas.h"

#include <algorithm>
#include <cmath>

#include "formatos/numeros.h"

namespace formatos {

Leido<std::vector<double>> leer_medidas(std::string_view texto, const std::string& archivo, int n) {
    // The line where the file ends: after its last line end, or on its last line without one.
    const int final = static_cast<int>(std::count(texto.begin(), texto.end(), '\n')) +
                      (texto.empty() || texto.back() == '\n' ? 1 : 0);
    std::vector<double> medidas;
    int linea = 0;
    while (!texto.empty()) {
        // Blank lines are counted too, before they are passed over, so that a refusal gives the
        // line an editor shows.
        ++linea;
        const std::size_t fin = texto.find('\n');
        std::string_view l = texto.substr(0, fin);
        // A last line without a line end takes all that remains, which ends the loop. Otherwise
        // the line end goes with its line.
        texto.remove_prefix(fin == std::string_view::npos ? texto.size() : fin + 1);
        const std::size_t desde = l.find_first_not_of(" \t\r");
        if (desde == std::string_view::npos) continue;
        l = l.substr(desde, l.find_last_not_of(" \t\r") - desde + 1);
        const auto v = numero_de(l);
        // The finite check is needed because numero_de also accepts "inf" and "nan", which
        // std::from_chars reads as numbers.
        if (!v || !std::isfinite(*v) || *v < 0.0) {
            return Rechazo{archivo, linea,
                           "se espera una tension medida (un numero no negativo), no \"" + std::string(l) + "\""};
        }
        // Tested only once a line has proved to hold a number, and before storing it: blank lines
        // after the last measurement do no harm, and the refusal points at value n + 1.
        if (medidas.size() == static_cast<std::size_t>(n)) {
            return Rechazo{archivo, linea, "hay mas medidas que los " + std::to_string(n) + " aisladores de la cadena"};
        }
        medidas.push_back(*v);
    }
    if (medidas.size() != static_cast<std::size_t>(n)) {
        return Rechazo{archivo, final,
                       "hay " + std::to_string(medidas.size()) + " medidas para los " + std::to_string(n) +
                           " aisladores de la cadena"};
    }
    return medidas;
}

}  // namespace formatos
