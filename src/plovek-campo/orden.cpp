// The table of the options of plovek-campo, the reading of its command line through it, and the
// help text made from it.
#include "plovek-campo/orden.h"

#include <cmath>

#include <CLI/CLI.hpp>

#include "estudio/orden.h"
#include "formatos-campo/campo-caso.h"
#include "formatos-campo/campo-json.h"
#include "formatos-campo/campo-malla.h"
#include "formatos-campo/campo-svg.h"

namespace plovek_campo {
namespace {

using formatos::ErrorDeUso;
using Error = std::optional<ErrorDeUso>;

// The tension of the line, read as plovek-estudio reads it.
Error la_tension(Orden& o, std::string_view opcion, const std::string& valor, double divisor) {
    auto t = estudio::tension_de_linea(opcion, valor, divisor);
    if (auto* e = std::get_if<ErrorDeUso>(&t)) return *e;
    o.kv = std::get<double>(t);
    return std::nullopt;
}

// The outputs' formats.
constexpr Formato caso{formatos::caso_de_red, false, "la red de capacitancias es de una cadena, y la geometria es una escena"};
constexpr Formato msh{[](const formatos::Resolucion& r) { return formatos::msh_de_campo(*r.campo.campo); }, true};
constexpr Formato vtu{[](const formatos::Resolucion& r) { return formatos::vtu_de_campo(*r.campo.campo); }, true};
constexpr Formato svg{formatos::svg_de_seccion, true};

// A file to make, in the given format.
Error archivo(Orden& o, std::string_view opcion, const std::string& valor, const Formato& formato) {
    if (valor.empty()) return ErrorDeUso{std::string(opcion), "el nombre del archivo esta vacio"};
    o.salidas.push_back({opcion, valor, formato});
    return std::nullopt;
}

template <const Formato& formato>
Error archivo(Orden& o, std::string_view opcion, const std::string& valor) {
    return archivo(o, opcion, valor, formato);
}

template <bool Orden::*campo>
Error bandera(Orden& o, std::string_view, const std::string&) {
    o.*campo = true;
    return std::nullopt;
}

// The table. Subtle: its order is that of --help and of the manual page.
constexpr Opcion tabla[] = {
    {.nombre = "--malla", .valor = "FINURA",
     .ayuda = "gruesa, media (por defecto) o fina: 20, 40 o 60 elementos por vuelta de una superficie curva",
     .leer = [](Orden& o, std::string_view opcion, const std::string& valor) -> Error {
         for (const campo::Malla m : {campo::Malla::gruesa, campo::Malla::media, campo::Malla::fina}) {
             if (valor == campo::nombre_de_malla(m)) {
                 o.malla = m;
                 return std::nullopt;
             }
         }
         return ErrorDeUso{std::string(opcion), "espera gruesa, media o fina, no \"" + valor + "\""};
     }},
    {.nombre = "--orden", .valor = "1|2", .ayuda = "orden de los elementos finitos (2)",
     .leer = [](Orden& o, std::string_view opcion, const std::string& valor) -> Error {
         if (valor != "1" && valor != "2") return ErrorDeUso{std::string(opcion), "espera 1 o 2, no \"" + valor + "\""};
         o.orden = valor == "1" ? 1 : 2;
         return std::nullopt;
     }},
    {.nombre = "--kv", .valor = "KV",
     .ayuda = "tension fase-tierra de una cadena en kV (sustituye la de la geometria), a lo sumo 10000 kV",
     .leer = [](Orden& o, std::string_view opcion, const std::string& valor) { return la_tension(o, opcion, valor, 1.0); }},
    {.nombre = "--kv-linea", .valor = "KV", .ayuda = "tension entre fases en kV, dividida por la raiz de 3",
     .excluye = "--kv",
     .leer = [](Orden& o, std::string_view opcion, const std::string& valor) {
         return la_tension(o, opcion, valor, std::sqrt(3.0));
     }},
    {.nombre = "--json", .ayuda = "resultados en JSON, un objeto en una linea",
     .leer = [](Orden& o, std::string_view, const std::string&) -> Error {
         o.estandar = formatos::json_de_campo;
         return std::nullopt;
     }},
    {.nombre = "--caso", .valor = "ARCHIVO",
     .ayuda = "la red de capacitancias de una cadena como archivo de caso de plovek-estudio",
     .leer = archivo<caso>},
    {.nombre = "--campo", .valor = "ARCHIVO",
     .ayuda = "la malla con el potencial y el campo: .msh (gmsh) o .vtu (ParaView), por su terminacion",
     .leer = [](Orden& o, std::string_view opcion, const std::string& valor) -> Error {
         if (!valor.ends_with(".msh") && !valor.ends_with(".vtu")) {
             return ErrorDeUso{std::string(opcion), "el archivo termina en .msh o .vtu, no \"" + valor + "\""};
         }
         return archivo(o, opcion, valor, valor.ends_with(".vtu") ? vtu : msh);
     }},
    {.nombre = "--svg", .valor = "ARCHIVO",
     .ayuda = "el corte de la geometria por el plano del eje con las equipotenciales cada 5 %",
     .leer = archivo<svg>},
    {.nombre = "--help", .ayuda = "muestra esta ayuda", .termina = true, .leer = bandera<&Orden::ayuda>},
    {.nombre = "--version", .ayuda = "muestra la version", .termina = true, .leer = bandera<&Orden::version>},
};

constexpr std::size_t cuantas = std::size(tabla);

constexpr std::size_t indice(std::string_view nombre) {
    std::size_t i = 0;
    while (i < cuantas && tabla[i].nombre != nombre) ++i;
    return i;
}

constexpr bool nombra_opciones_de_la_tabla() {
    for (const Opcion& op : tabla) {
        if (!op.excluye.empty() && indice(op.excluye) == cuantas) return false;
    }
    return true;
}
static_assert(nombra_opciones_de_la_tabla(), "an option excludes one that is not in the table");

// The option a message of the command-line reader names: the text before its first colon,
// when that is an option.
std::string opcion_del_error(const std::string& texto) {
    const std::size_t dos_puntos = texto.find(':');
    const std::string antes = texto.substr(0, dos_puntos);
    if (dos_puntos != std::string::npos && antes.starts_with("-")) return antes;
    return "";
}

}  // namespace

std::span<const Opcion> opciones() { return tabla; }

std::variant<Orden, ErrorDeUso> leer_orden(const std::vector<std::string>& argumentos) {
    Orden o;
    std::optional<std::string> uno[cuantas];
    int veces[cuantas] = {};
    std::vector<std::string> geometrias;
    CLI::App app{"plovek-campo"};
    app.set_help_flag();
    app.allow_extras();
    for (std::size_t i = 0; i < cuantas; ++i) {
        const std::string nombre(tabla[i].nombre);
        if (tabla[i].valor.empty()) {
            app.add_flag(nombre, veces[i]);
        } else {
            app.add_option(nombre, uno[i])->multi_option_policy(CLI::MultiOptionPolicy::Throw);
        }
    }
    app.add_option("GEOMETRIA", geometrias);
    // The reader takes the arguments last first.
    std::vector<std::string> al_reves(argumentos.rbegin(), argumentos.rend());
    try {
        app.parse(al_reves);
    } catch (const CLI::ArgumentMismatch& e) {
        const std::string texto = e.what();
        if (texto.find("At Most") != std::string::npos || texto.find("received") != std::string::npos) {
            return ErrorDeUso{opcion_del_error(texto), "se da mas de una vez"};
        }
        return ErrorDeUso{opcion_del_error(texto), "falta su valor"};
    } catch (const CLI::ParseError& e) {
        return ErrorDeUso{opcion_del_error(e.what()), std::string("la orden no se entiende: ") + e.what()};
    }
    for (const std::string& resto : app.remaining()) {
        if (resto.starts_with("-") && resto != "-") return ErrorDeUso{resto.substr(0, resto.find('=')), "opcion desconocida"};
    }
    const auto dada = [&](std::size_t i) { return uno[i].has_value() || veces[i] > 0; };
    bool termina = false;
    for (std::size_t i = 0; i < cuantas; ++i) {
        if (tabla[i].termina && dada(i)) {
            tabla[i].leer(o, tabla[i].nombre, "");
            termina = true;
        }
    }
    if (termina) return o;
    for (std::size_t i = 0; i < cuantas; ++i) {
        if (dada(i) && !tabla[i].excluye.empty() && dada(indice(tabla[i].excluye))) {
            return ErrorDeUso{std::string(tabla[i].nombre),
                              std::string(tabla[i].excluye) + " y " + std::string(tabla[i].nombre) + " no pueden darse a la vez"};
        }
    }
    for (std::size_t i = 0; i < cuantas; ++i) {
        if (!dada(i)) continue;
        if (auto e = tabla[i].leer(o, tabla[i].nombre, uno[i].value_or(""))) return *e;
    }
    if (geometrias.empty()) return ErrorDeUso{"GEOMETRIA", "falta el archivo de la geometria"};
    if (geometrias.size() > 1) return ErrorDeUso{"GEOMETRIA", "se da una sola geometria, no " + std::to_string(geometrias.size())};
    if (geometrias.front().empty()) return ErrorDeUso{"GEOMETRIA", "el nombre de la geometria esta vacio"};
    o.geometria = geometrias.front();
    return o;
}

std::string ayuda() {
    std::string s =
        "Uso: plovek-campo GEOMETRIA.toml [OPCIONES]\n"
        "\n"
        "Resuelve por elementos finitos el campo electrico de una geometria: una escena\n"
        "de cuerpos conductores y dielectricos, o una cadena de aisladores de caperuza y\n"
        "vastago con su cruceta, su conductor y sus anillos. Da la matriz de\n"
        "capacitancias de Maxwell, los potenciales, las cargas y el campo maximo en cada\n"
        "superficie; de una cadena, el reparto de la tension, la red de capacitancias\n"
        "entre sus nudos y la escalera equivalente.\n"
        "\n";
    for (const Opcion& op : tabla) s += estudio::ayuda_de_opcion(op.nombre, op.valor, op.ayuda);
    s += "\n"
         "Estado de salida: 0 si todo va bien, 1 si un archivo no se puede usar, la\n"
         "geometria no es valida o el campo no se resuelve, 2 si la orden esta mal\n"
         "escrita.\n";
    return s;
}

}  // namespace plovek_campo
