// The table of computed cases for a spreadsheet, one row per insulator per case, and the
// summary of a sweep, one line per case.
#include <iterator>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "formatos/escritores.h"

namespace formatos {

std::string campo_csv(const std::string& t) {
    if (t.find_first_of(";\"\r\n") == std::string::npos) return t;
    std::string q = "\"";
    for (char c : t) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

namespace {

// The names of the parameters the case was swept over.
std::vector<std::string> nombres(const Resultado& r) {
    std::vector<std::string> v;
    for (const auto& [nombre, valor] : r.barrido) v.push_back(nombre);
    return v;
}

// The table as a file of results.
class Tabla final : public Escritor {
public:
    std::string cabecera(std::span<const std::string> barridos) const override { return csv_cabecera(barridos); }
    void anadir(std::string& s, const Resultado& r, const Vaciar& vaciar) override { csv_filas(s, r, vaciar); }
};

}  // namespace

// A row of a case takes up to about 128 bytes.
const Formato tabla_csv{[]() -> std::unique_ptr<Escritor> { return std::make_unique<Tabla>(); }, 128};

std::string csv(std::span<const Resultado> resultados) {
    std::string s = csv_cabecera(resultados.empty() ? std::vector<std::string>() : nombres(resultados.front()));
    for (const Resultado& r : resultados) csv_filas(s, r, nullptr);
    return s;
}

std::string csv_cabecera(std::span<const std::string> barridos) {
    std::string s = "caso;aislador;tension_pu;potencial_pu;tension_kv";
    for (const std::string& nombre : barridos) s += ";" + nombre;
    return s + "\n";
}

void csv_filas(std::string& s, const Resultado& r, const Vaciar& vaciar) {
    auto out = std::back_inserter(s);
    const std::string caso = campo_csv(r.caso.titulo);
    for (int k = 1; k <= r.caso.aisladores(); ++k) {
        const double v = r.solucion.tension[k - 1];
        fmt::format_to(out, "{};{};{};{};", caso, k, v, r.solucion.potencial[k]);
        if (r.caso.tension_kv) fmt::format_to(out, "{}", v * *r.caso.tension_kv);
        for (const auto& [nombre, valor] : r.barrido) fmt::format_to(out, ";{}", valor);
        s += '\n';
        if (vaciar && s.size() >= bloque) vaciar(s);
    }
}

std::string resumen_cabecera(std::span<const std::string> barridos) {
    std::string s = "caso";
    for (const std::string& nombre : barridos) s += ";" + nombre;
    return s + ";eficiencia;aislador;tension_pu;tension_kv\n";
}

void resumen(std::string& s, const Resultado& r) {
    auto out = std::back_inserter(s);
    s += campo_csv(r.caso.titulo);
    for (const auto& [nombre, valor] : r.barrido) fmt::format_to(out, ";{}", valor);
    const cadena::Aislador& a = r.analisis.mas_solicitado;
    fmt::format_to(out, ";{};{};{};", r.analisis.eficiencia, a.aislador, a.tension_pu);
    if (r.caso.tension_kv) fmt::format_to(out, "{}", a.tension_pu * *r.caso.tension_kv);
    s += '\n';
}

}  // namespace formatos
