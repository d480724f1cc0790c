// The text of computed cases for a reader: the summary of each string and its table.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "cadena/red.h"
#include "formatos/escritores.h"

namespace formatos {
namespace {

using estudios::Dato;
using estudios::Presentacion;
using estudios::Valor;

// Turns a solved case into plain text: a block of labelled lines, then a table with one row per
// insulator. caso_en_texto drives both and appends to the caller's string, taking the lines of the
// study and its warnings from texto_del_estudio. Values become text in valor_en_texto, which picks
// a form by the type the variant holds and calls itself for lists and objects. The presentacion of
// a Dato decides whether it becomes a summary line, a table column or neither.
constexpr int rotulo = 28;  // the width of the labels of the summary

// An insulator as the summary shows it: its number, pu, % and kV when the tension is known.
std::string aislador(const cadena::Aislador& a, const cadena::Caso& caso) {
    std::string s = fmt::format("{}  {:.6f} pu = {:.2f} %", a.aislador, a.tension_pu, 100.0 * a.tension_pu);
    // The tension in pu is a fraction of the phase-to-earth tension, so 0.25 pu with 80 kV adds "
    // = 20.000 kV".
    if (caso.tension_kv) s += fmt::format(" = {:.3f} kV", a.tension_pu * *caso.tension_kv);
    return s;
}

// Declared ahead of its definition because miembro and valor_en_texto call each other: an object
// is written member by member, and a member may itself hold a list or an object.
std::string valor_en_texto(const Valor& valor, Presentacion presentacion, const cadena::Caso& caso);

// A member of an object in its row: the label, the value and what follows it.
std::string miembro(const Dato& d, const cadena::Caso& caso) {
    return d.rotulo + valor_en_texto(d.valor, d.presentacion, caso) + d.despues;
}

std::string valor_en_texto(const Valor& valor, Presentacion presentacion, const cadena::Caso& caso) {
    struct Visita {
        Presentacion presentacion;
        const cadena::Caso& caso;
        std::string operator()(std::monostate) const { return "-"; }
        std::string operator()(double x) const {
            // Only a double heeds porcentaje: 0.1234 gives "12.34 %" there and "0.1234" in any
            // other presentation.
            return presentacion == Presentacion::porcentaje ? fmt::format("{:.2f} %", 100.0 * x) : fmt::format("{:.6g}", x);
        }
        std::string operator()(int k) const { return std::to_string(k); }
        std::string operator()(bool b) const { return b ? "si" : "no"; }
        std::string operator()(const estudios::Capacitancia& c) const {
            return fmt::format("{:.6g} {}", cadena::en_unidad(c.valor, caso.unidad), cadena::nombre(caso.unidad));
        }
        std::string operator()(const cadena::Aislador& a) const { return aislador(a, caso); }
        std::string operator()(const std::string& t) const { return t; }
        std::string operator()(const Valor::Lista& l) const {
            if (l.empty()) return "ninguno";
            std::string s;
            // The presentation of the list passes to its elements, so 0.5 and 0.25 under
            // porcentaje give "50.00 %, 25.00 %". An s still empty marks the first element, which
            // takes no comma before it.
            for (const Valor& v : l) s += (s.empty() ? "" : ", ") + valor_en_texto(v, presentacion, caso);
            return s;
        }
        std::string operator()(const Valor::Objeto& o) const {
            std::string s;
            for (const Dato& d : o) {
                // Members meant for the table or hidden are left out of the row. The others are
                // written with their own presentation, not that of the enclosing value.
                if (d.presentacion == Presentacion::oculto || d.presentacion == Presentacion::columna) continue;
                s += (s.empty() ? "" : ", ") + miembro(d, caso);
            }
            return s;
        }
    };
    return std::visit(Visita{presentacion, caso}, valor.v);
}

// A value in a column of the table: a capacitance without its unit (named in the summary).
std::string celda(const Valor& valor, const cadena::Caso& caso) {
    if (const auto* c = std::get_if<estudios::Capacitancia>(&valor.v)) {
        return fmt::format("{:.6g}", cadena::en_unidad(c->valor, caso.unidad));
    }
    // Passing fila makes a double print as a plain number, never as a percentage.
    return valor_en_texto(valor, Presentacion::fila, caso);
}

// An angle with 2 decimals in (-180, 180]: one that rounds to -180.00 is 180.00, and one that
// rounds to 0.00 shows without a sign.
std::string angulo(double grados) {
    // The tests below look at the rounded text, since the number itself need not be -180 or 0:
    // -179.998 becomes "-180.00" and then "180.00", and -0.004 becomes "-0.00" and then "0.00".
    std::string s = fmt::format("{:.2f}", grados);
    if (s == "-180.00") return "180.00";
    if (s == "-0.00") return "0.00";
    return s;
}

// Whether the voltage of insulator k opposes the conductor's: the potential falls from joint k-1
// to joint k (or, with leakage, the voltage is more than 90 degrees from the conductor's).
bool invertido(const Resultado& r, int k) {
    const double v = r.solucion.tension[k - 1];
    // The bound scales with the most stressed insulator, so a voltage that is only rounding
    // residue gets no mark: at 0.4 pu the bound is 4e-13. The negated comparison also turns away a
    // voltage that is not a number.
    if (!(v > 1e-12 * r.analisis.mas_solicitado.tension_pu)) return false;
    if (!r.solucion.fase.empty()) return std::fabs(r.solucion.fase[k - 1]) > 90.0;
    // potencial starts at joint 0 while tension and fase start at insulator 1, hence the different
    // indices for the same k.
    return r.solucion.potencial[k] < r.solucion.potencial[k - 1];
}

void caso_en_texto(std::string& s, const Resultado& r, const Vaciar& vaciar) {
    const cadena::Caso& caso = r.caso;
    const int n = caso.aisladores();
    // The iterator refers to the string and not to a position in it, so writes through it and
    // through s += can alternate, also after vaciar has changed s.
    auto out = std::back_inserter(s);
    const auto fila = [&](std::string_view etiqueta, const std::string& texto) {
        fmt::format_to(out, "{:<{}}{}\n", etiqueta, rotulo, texto);
    };
    fila("Caso:", caso.titulo);
    fila("Aisladores:", std::to_string(n));
    if (caso.tension_kv) fila("Tension fase-tierra:", fmt::format("{:.3f} kV", *caso.tension_kv));
    if (caso.red) {
        // The pairs the network couples above 0, each once, c(0, n) among them.
        const std::vector<cadena::Acoplamiento> red = cadena::red_de(caso);
        // Counts pairs with both ends among joints 1 to n-1 and at least one joint between them:
        // for n = 4, (1, 3) counts, while (1, 2), (0, 2) and (2, 4) do not.
        const auto lejanos = std::count_if(red.begin(), red.end(), [n](const cadena::Acoplamiento& a) {
            return a.i > 0 && a.j < n && a.j - a.i >= 2;
        });
        fila("Red de capacitancias:", fmt::format("{} acoplamientos, {} entre nudos interiores no vecinos",
                                                  red.size() + (caso.tierra_conductor > 0.0 ? 1 : 0), lejanos));
    }
    fila("Reparto uniforme:", fmt::format("1/{} = {:.6f} pu = {:.2f} %", n, 1.0 / n, 100.0 / n));
    fila("Aislador mas solicitado:", aislador(r.analisis.mas_solicitado, caso));
    fila("Aislador menos solicitado:", aislador(r.analisis.menos_solicitado, caso));
    fila("Eficiencia de la cadena:", fmt::format("{:.2f} %", 100.0 * r.analisis.eficiencia));
    if (!r.solucion.fase.empty()) {
        fila("Fuga:", fmt::format("G en cada aislador, a {} Hz (fase en grados respecto al conductor)", caso.frecuencia_hz));
    }
    if (!r.barrido.empty()) {
        std::string valores;
        for (const auto& [nombre, valor] : r.barrido) valores += fmt::format("{}{} = {}", valores.empty() ? "" : ", ", nombre, valor);
        fila("Barrido:", valores);
    }
    s += texto_del_estudio(r);
    std::vector<const Dato*> columnas;
    for (const Dato& d : r.datos) {
        if (d.presentacion == Presentacion::columna) columnas.push_back(&d);
    }

    // The column fits its heading, 5 characters, or the longest pair, which is the last: n = 1000
    // gives "999-1000", 8 characters.
    const int nodos = std::max<int>(5, static_cast<int>(fmt::formatted_size("{}-{}", n - 1, n)));
    fmt::format_to(out, "\n{:>9}  {:>{}}  {:>10}  {:>7}", "aislador", "nodos", nodos, "tension pu", "%");
    if (caso.tension_kv) fmt::format_to(out, "  {:>10}", "kV");
    if (!r.solucion.fase.empty()) fmt::format_to(out, "  {:>8}", "fase");
    for (const Dato* d : columnas) fmt::format_to(out, "  {:>12}", d->rotulo);
    s += '\n';
    bool hay_invertidos = false;
    for (int k = 1; k <= n; ++k) {
        const double v = r.solucion.tension[k - 1];
        fmt::format_to(out, "{:>9}  {:>{}}  {:>10.6f}  {:>7.2f}", k, fmt::format("{}-{}", k - 1, k), nodos, v,
                       100.0 * v);
        if (caso.tension_kv) fmt::format_to(out, "  {:>10.3f}", v * *caso.tension_kv);
        if (!r.solucion.fase.empty()) fmt::format_to(out, "  {:>8}", angulo(r.solucion.fase[k - 1]));
        for (const Dato* d : columnas) {
            // A Dato shown as a column must hold a list; std::get throws for any other type.
            const auto& valores = std::get<Valor::Lista>(d->valor.v);
            // A list may be shorter than the string: with n = 4 and 3 values, row 4 gets no cell
            // from it.
            if (static_cast<std::size_t>(k) <= valores.size()) {
                fmt::format_to(out, "  {:>12}", celda(valores[static_cast<std::size_t>(k - 1)], caso));
            }
        }
        if (invertido(r, k)) {
            s += "  *";
            hay_invertidos = true;
        }
        s += '\n';
        // Tested only after a complete row, so a row is never split between two calls. What
        // follows the last call stays in s for the caller.
        if (vaciar && s.size() >= bloque) vaciar(s);
    }
    if (hay_invertidos) s += "* polaridad invertida: la tension del aislador se opone a la del conductor\n";
}

}  // namespace

std::string texto_del_estudio(const Resultado& r) {
    std::string s;
    const auto fila = [&](std::string_view etiqueta, const std::string& texto) {
        fmt::format_to(std::back_inserter(s), "{:<{}}{}\n", etiqueta, rotulo, texto);
    };
    for (const Dato& d : r.datos) {
        if (d.presentacion == Presentacion::fila || d.presentacion == Presentacion::porcentaje) {
            fila(d.rotulo, valor_en_texto(d.valor, d.presentacion, r.caso) + d.despues);
        }
    }
    for (const std::string& aviso : r.avisos) fila("Aviso:", aviso);
    return s;
}

std::string texto(std::span<const Resultado> resultados) {
    std::string s;
    for (std::size_t i = 0; i < resultados.size(); ++i) {
        if (i > 0) s += '\n';
        // With no vaciar the whole text of the cases builds up in s.
        caso_en_texto(s, resultados[i], nullptr);
    }
    return s;
}

void texto(std::string& s, const Resultado& resultado, const Vaciar& vaciar) { caso_en_texto(s, resultado, vaciar); }

}  // namespace formatos
