// The reading of a command line among a table's options, the lines of --help, the message of a
// command line wrongly written and the reader of the line's tension.
#include "orden/orden.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "cadena/caso.h"
#include "cadena/texto.h"

namespace orden {
namespace {

// Whether c can open an option's name after its dashes: "---x", "-!" and "- x" are no option.
bool abre_nombre(char c) { return c != '-' && c != '!' && c != ' ' && c != '\n'; }

// Whether the argument is an option's name, with its value after '=' when it has one: "--name",
// or "-x" with x not a digit ("-5" is a value). "--" is one, of no option.
bool es_opcion(const std::string& a) {
    // Needs its own test: with two characters it skips the next check, and the last one refuses a
    // second dash, so it would pass for a plain argument.
    if (a == "--") return true;
    if (a.size() > 2 && a.starts_with("--")) return abre_nombre(a[2]);
    return a.size() > 1 && a[0] == '-' && abre_nombre(a[1]) && !(a[1] >= '0' && a[1] <= '9');
}

}  // namespace

// The position found in `nombres` serves as index into `valores`, so both must stay in the table's
// order, as leer_argumentos fills them. A flag counts as given because each use stores an empty
// string, which makes its list non-empty.
bool Dados::dada(std::string_view nombre) const {
    const auto i = std::find(nombres.begin(), nombres.end(), nombre);
    if (i == nombres.end()) throw std::logic_error("no option " + std::string(nombre) + " in the table");
    return !valores[static_cast<std::size_t>(i - nombres.begin())].empty();
}

std::variant<Dados, ErrorDeUso> leer_argumentos(std::span<const Firma> opciones, const std::vector<std::string>& argumentos) {
    Dados d;
    for (const Firma& f : opciones) d.nombres.push_back(f.nombre);
    d.valores.resize(opciones.size());
    // A flag's unwanted value and an unknown name are only noted during the loop and reported
    // after it, so a missing value found later in the line still comes first.
    std::vector<bool> con_valor_de_bandera(opciones.size());
    std::optional<std::string> desconocida;
    bool solo_valores = false;
    for (std::size_t k = 0; k < argumentos.size(); ++k) {
        const std::string& a = argumentos[k];
        if (solo_valores || !es_opcion(a)) {
            d.posicionales.push_back(a);
            continue;
        }
        // Once this is true the test above sends every later argument to `posicionales`, so it is
        // never set back.
        solo_valores = a == "--";
        const std::size_t igual = a.find('=');
        // Cuts at the first '=' only: "--a=b=c" gives the name "--a" and the value "b=c". Without
        // '=', `igual` is npos and substr takes the whole argument.
        const std::string nombre = a.substr(0, igual);
        const auto f = std::find_if(opciones.begin(), opciones.end(), [&](const Firma& o) { return o.nombre == nombre; });
        if (f == opciones.end()) {
            if (!desconocida) desconocida = nombre;
            continue;
        }
        const auto i = static_cast<std::size_t>(f - opciones.begin());
        std::string valor = igual == std::string::npos ? "" : a.substr(igual + 1);
        if (!f->con_valor) {
            // "--x=" leaves `valor` empty, so it passes as the plain flag.
            if (!valor.empty()) con_valor_de_bandera[i] = true;
            d.valores[i].emplace_back();
            continue;
        }
        if (valor.empty()) {
            if (k + 1 == argumentos.size()) return ErrorDeUso{nombre, "falta su valor"};
            // The next argument is taken without looking at its form, so a value may begin with a
            // dash; advancing `k` keeps it from being read again as an option.
            valor = argumentos[++k];
        }
        d.valores[i].push_back(std::move(valor));
    }
    for (std::size_t i = 0; i < opciones.size(); ++i) {
        const std::string nombre(opciones[i].nombre);
        if (con_valor_de_bandera[i]) return ErrorDeUso{nombre, "no lleva valor"};
        if (opciones[i].con_valor && !opciones[i].repetible && d.valores[i].size() > 1) return ErrorDeUso{nombre, "se da mas de una vez"};
    }
    if (desconocida) return ErrorDeUso{*desconocida, "opcion desconocida"};
    return d;
}

std::string ayuda_de_opcion(std::string_view nombre, std::string_view valor, std::string_view texto) {
    constexpr std::size_t ancho = 79, sangria = 20;
    std::string s;
    std::string linea = "  " + std::string(nombre) + (valor.empty() ? "" : " " + std::string(valor));
    // "  --kv KV" has 9 characters and gets 11 spaces to reach 20; a start of 20 or more gets two
    // spaces and the help follows at once.
    linea += linea.size() < sangria ? std::string(sangria - linea.size(), ' ') : "  ";
    bool vacia = true;
    std::istringstream palabras{std::string(texto)};
    for (std::string palabra; palabras >> palabra;) {
        // The 1 is the space before the word: 70 characters and a word of 8 make 79 and stay, a
        // word of 9 wraps. A line's first word is never wrapped, so a very long one overruns the
        // width.
        if (!vacia && linea.size() + 1 + palabra.size() > ancho) {
            s += linea + "\n";
            linea = std::string(sangria, ' ');
            vacia = true;
        }
        linea += (vacia ? "" : " ") + palabra;
        vacia = false;
    }
    return s + linea + "\n";
}

std::string mensaje_de_uso(std::string_view programa, std::string_view uso_linea, const ErrorDeUso& e) {
    std::string s(programa);
    s += ": ";
    if (!e.opcion.empty()) s += e.opcion + ": ";
    s += e.texto + "\n";
    // Added as it stands, so `uso_linea` must bring its own line end.
    s += uso_linea;
    return s + "Para mas informacion: " + std::string(programa) + " --help\n";
}

std::variant<double, ErrorDeUso> tension_en_kv(std::string_view opcion, const std::string& valor) {
    const auto kv = cadena::numero_de(valor);
    // The finite test is needed beside the comparison: infinity is above zero, and NaN compares
    // false with everything.
    if (!kv || !std::isfinite(*kv) || *kv <= 0.0) {
        return ErrorDeUso{std::string(opcion), "espera una tension positiva en kV, no \"" + valor + "\""};
    }
    return *kv;
}

std::variant<double, ErrorDeUso> tension_de_linea(std::string_view opcion, const std::string& valor, Tension dada_como) {
    auto t = tension_en_kv(opcion, valor);
    if (auto* e = std::get_if<ErrorDeUso>(&t)) return *e;
    const double kv = std::get<double>(t);
    // Checked on the number as typed, before any conversion: 132 between phases is judged as 132,
    // then becomes about 76.2 to earth.
    if (auto e = cadena::defecto_de_tension(kv)) return ErrorDeUso{std::string(opcion), *e};
    return dada_como == Tension::entre_fases ? cadena::fase_tierra(kv) : kv;
}

}  // namespace orden
