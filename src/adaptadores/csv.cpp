// The table of computed cases for a spreadsheet: one row per insulator per case.
#include <iterator>

#include <fmt/format.h>

#include "adaptadores/escritores.h"

namespace adaptadores {
namespace {

// A title as a field: quoted, with its quotes doubled, when it holds a separator, a quote or
// a line end.
std::string campo(const std::string& t) {
    if (t.find_first_of(";\"\r\n") == std::string::npos) return t;
    std::string q = "\"";
    for (char c : t) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

}  // namespace

std::string csv(std::span<const Resultado> resultados) {
    std::string s = "caso;aislador;tension_pu;potencial_pu;tension_kv\n";
    auto out = std::back_inserter(s);
    for (const Resultado& r : resultados) {
        const std::string caso = campo(r.caso.titulo);
        for (int k = 1; k <= r.caso.aisladores(); ++k) {
            const double v = r.solucion.tension[k - 1];
            fmt::format_to(out, "{};{};{};{};", caso, k, v, r.solucion.potencial[k]);
            if (r.caso.tension_kv) fmt::format_to(out, "{}", v * *r.caso.tension_kv);
            s += '\n';
        }
    }
    return s;
}

}  // namespace adaptadores
