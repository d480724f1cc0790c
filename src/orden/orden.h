// The command line of both commands: the table of a command's options, the one reader of its
// arguments through that table, the text of --help made from it, the message of a command line
// that is wrongly written, and the reader of the line's tension that both commands take.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "orden/error-de-uso.h"

namespace orden {

using Error = std::optional<ErrorDeUso>;

// Puts one value as given ("" for a flag) where it goes in the command's Orden, or says what is
// wrong with it in itself; `opcion` is the option's name.
template <class Orden>
using Leer = Error (*)(Orden& o, std::string_view opcion, const std::string& valor);

// One option of a command, written once: the reader of the command line, --help, the manual
// page and the README follow it. `seccion` says where --help lists it; options of one group
// other than Grupo{} exclude one another.
template <class Orden, class Seccion = int, class Grupo = int>
struct Opcion {
    std::string_view nombre;      // as typed: "--kv"
    std::string_view valor = {};  // the value's name in --help; empty for a flag
    std::string_view ayuda;       // what --help says of it, one paragraph
    Seccion seccion = {};
    bool repetible = false;  // a value option given again adds a value; otherwise that is a mistake
    bool termina = false;    // --help and --version: nothing else is read
    Grupo grupo = {};
    std::string_view requiere = {};  // the option it can only be given with
    std::string_view excluye = {};   // an option it cannot be given with, and why
    std::string_view porque = {};
    Leer<Orden> leer;
};

// What a command line gives, as typed: for each option of the table, in the table's order, its
// values in the order given ("" each time a flag is given); and the arguments that are no
// option's, in order.
struct Dados {
    std::vector<std::string_view> nombres;
    std::vector<std::vector<std::string>> valores;
    std::vector<std::string> posicionales;

    // Whether the option of the table named `nombre` is given. Precondition: it is in the table.
    bool dada(std::string_view nombre) const;
};

// What the reader needs of each option: its name, whether it takes a value, whether it may be
// given again.
struct Firma {
    std::string_view nombre;
    bool con_valor = false;
    bool repetible = false;
};

// Splits the arguments after the program's name among the options: "--name VALUE" or
// "--name=VALUE" for an option with a value (an `=` with nothing after it takes the next
// argument), "--name" for a flag. After "--" every argument is no option's, and "--" itself is
// refused as an unknown option; "-" and "-" followed by a digit are no option's. Refused, in this
// order: an option with a value last with none; then, in the table's order, a flag given a value
// and an option that is not repeatable given again; then the first unknown option.
std::variant<Dados, ErrorDeUso> leer_argumentos(std::span<const Firma> opciones, const std::vector<std::string>& argumentos);

// What a command checks of its own beside its table.
template <class Orden>
struct Reglas {
    // Before the table's groups, requirements and exclusions: what the options given say with
    // the arguments that are no option's.
    Error (*antes)(const Dados& dados) = nullptr;
    // Once every value is in the order: takes the arguments that are no option's, and checks the
    // whole order.
    Error (*despues)(const Dados& dados, Orden& o) = nullptr;
};

// What the options given say together by the table: two of one group, one without the option it
// requires, one with an option it excludes; the first in the table's order.
template <class Orden, class Seccion, class Grupo>
Error juntas(std::span<const Opcion<Orden, Seccion, Grupo>> tabla, const Dados& d) {
    const auto dada = [&](std::size_t i) { return !d.valores[i].empty(); };
    for (std::size_t i = 0; i < tabla.size(); ++i) {
        if (!dada(i) || tabla[i].grupo == Grupo{}) continue;
        for (std::size_t j = 0; j < i; ++j) {
            if (dada(j) && tabla[j].grupo == tabla[i].grupo) {
                const std::string nombre(tabla[i].nombre);
                return ErrorDeUso{nombre, std::string(tabla[j].nombre) + " y " + nombre + " no pueden darse a la vez"};
            }
        }
    }
    for (std::size_t i = 0; i < tabla.size(); ++i) {
        if (!dada(i)) continue;
        const auto& op = tabla[i];
        if (!op.requiere.empty() && !d.dada(op.requiere)) {
            return ErrorDeUso{std::string(op.nombre), "solo puede darse con " + std::string(op.requiere)};
        }
        if (!op.excluye.empty() && d.dada(op.excluye)) {
            return ErrorDeUso{std::string(op.nombre),
                              "no puede darse con " + std::string(op.excluye) + (op.porque.empty() ? "" : ", " + std::string(op.porque))};
        }
    }
    return std::nullopt;
}

// Reads the arguments after the program's name through the table: leer_argumentos; then, when
// an option that ends the reading is given, only those options are put in the order; otherwise
// reglas.antes, juntas, every value of each option in the table's order, and reglas.despues. A
// mistake names its option.
template <class Orden, class Seccion, class Grupo>
std::variant<Orden, ErrorDeUso> leer(std::span<const Opcion<Orden, Seccion, Grupo>> tabla, const std::vector<std::string>& argumentos,
                                     Reglas<Orden> reglas = {}) {
    std::vector<Firma> firmas;
    for (const auto& op : tabla) firmas.push_back({op.nombre, !op.valor.empty(), op.repetible});
    auto leidos = leer_argumentos(firmas, argumentos);
    if (auto* e = std::get_if<ErrorDeUso>(&leidos)) return *e;
    const Dados& d = std::get<Dados>(leidos);
    Orden o;
    bool termina = false;
    for (std::size_t i = 0; i < tabla.size(); ++i) {
        if (tabla[i].termina && !d.valores[i].empty()) {
            tabla[i].leer(o, tabla[i].nombre, "");
            termina = true;
        }
    }
    if (termina) return o;
    if (reglas.antes) {
        if (auto e = reglas.antes(d)) return *e;
    }
    if (auto e = juntas(tabla, d)) return *e;
    for (std::size_t i = 0; i < tabla.size(); ++i) {
        for (const std::string& valor : d.valores[i]) {
            if (auto e = tabla[i].leer(o, tabla[i].nombre, valor)) return *e;
        }
    }
    if (reglas.despues) {
        if (auto e = reglas.despues(d, o)) return *e;
    }
    return o;
}

// True when every name of the table is "--" and more and given once, every option it requires or
// excludes is in it, and an option that ends the reading is a flag: for a static_assert beside a
// command's table.
template <class Orden, class Seccion, class Grupo, std::size_t N>
constexpr bool bien_formada(const Opcion<Orden, Seccion, Grupo> (&tabla)[N]) {
    const auto esta = [&](std::string_view nombre) {
        for (const auto& op : tabla) {
            if (op.nombre == nombre) return true;
        }
        return false;
    };
    for (std::size_t i = 0; i < N; ++i) {
        const auto& op = tabla[i];
        if (op.nombre.size() < 3 || !op.nombre.starts_with("--")) return false;
        if (op.termina && !op.valor.empty()) return false;
        if ((!op.requiere.empty() && !esta(op.requiere)) || (!op.excluye.empty() && !esta(op.excluye))) return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (tabla[j].nombre == op.nombre) return false;
        }
    }
    return true;
}

// The lines of one option in --help: "  --name VALUE", then its help filled to 79 columns from
// column 21 (on the same line when the name leaves room).
std::string ayuda_de_opcion(std::string_view nombre, std::string_view valor, std::string_view texto);

// A part of --help: the options of one section, after a blank line and the title (its own lines,
// or none).
template <class Seccion>
struct Apartado {
    Seccion seccion = {};
    std::string_view titulo = {};
};

// The text of --help: the header, each part in turn with the lines of its section's options in the
// table's order, and the foot.
template <class Orden, class Seccion, class Grupo>
std::string ayuda(std::string_view cabecera, std::span<const Opcion<Orden, Seccion, Grupo>> tabla, std::string_view pie,
                  std::span<const Apartado<Seccion>> apartados) {
    std::string s(cabecera);
    for (const Apartado<Seccion>& a : apartados) {
        s += "\n";
        s += a.titulo;
        for (const auto& op : tabla) {
            if (op.seccion == a.seccion) s += ayuda_de_opcion(op.nombre, op.valor, op.ayuda);
        }
    }
    return s + std::string(pie);
}

// The same with every option in one part without a title.
template <class Orden, class Seccion, class Grupo>
std::string ayuda(std::string_view cabecera, std::span<const Opcion<Orden, Seccion, Grupo>> tabla, std::string_view pie) {
    const Apartado<Seccion> una[] = {{}};
    return ayuda(cabecera, tabla, pie, std::span<const Apartado<Seccion>>(una));
}

// What a command says on standard error of a command line wrongly written:
// "programa: --opcion: texto", its line of use, and where to learn more.
std::string mensaje_de_uso(std::string_view programa, std::string_view uso_linea, const ErrorDeUso& e);

// A positive number of kV: the tension of an option, or why it is not one.
std::variant<double, ErrorDeUso> tension_en_kv(std::string_view opcion, const std::string& valor);

// How the line's tension is given: line to earth (--kv) or between phases (--kv-linea).
enum class Tension { fase_tierra, entre_fases };

// The line-to-earth tension of an option, both commands' rule: a positive number of kV that a
// case can take, divided by the square root of 3 when given between phases.
std::variant<double, ErrorDeUso> tension_de_linea(std::string_view opcion, const std::string& valor, Tension dada_como);

// The readers of a value that the commands' tables share, for the member of the order that
// each names.
template <class T>
struct ClaseDe;
template <class C, class M>
struct ClaseDe<M C::*> {
    using tipo = C;
};
template <auto campo>
using Clase = typename ClaseDe<decltype(campo)>::tipo;

// A flag: true.
template <auto campo>
Error bandera(Clase<campo>& o, std::string_view, const std::string&) {
    o.*campo = true;
    return std::nullopt;
}

// The name of a file to read or make, which cannot be empty.
template <auto campo>
Error archivo(Clase<campo>& o, std::string_view opcion, const std::string& valor) {
    if (valor.empty()) return ErrorDeUso{std::string(opcion), "el nombre del archivo esta vacio"};
    o.*campo = valor;
    return std::nullopt;
}

// The line-to-earth tension, by tension_de_linea.
template <auto campo, Tension dada_como>
Error tension(Clase<campo>& o, std::string_view opcion, const std::string& valor) {
    auto t = tension_de_linea(opcion, valor, dada_como);
    if (auto* e = std::get_if<ErrorDeUso>(&t)) return *e;
    o.*campo = std::get<double>(t);
    return std::nullopt;
}

}  // namespace orden
