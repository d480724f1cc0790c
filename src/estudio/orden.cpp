// The table of the options of plovek-estudio, the reading of its command line through it, and
// the help text made from it.
#include "estudio/orden.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

#include <CLI/CLI.hpp>

#include "estudios/fichas.h"
#include "formatos/numeros.h"

namespace estudio {
namespace {

using formatos::ErrorDeUso;
using Error = std::optional<ErrorDeUso>;

std::variant<double, ErrorDeUso> tension(std::string_view opcion, const std::string& texto) {
    const auto kv = formatos::numero_de(texto);
    if (!kv || !std::isfinite(*kv) || *kv <= 0.0) {
        return ErrorDeUso{std::string(opcion), "espera una tension positiva en kV, no \"" + texto + "\""};
    }
    return *kv;
}

Error la_tension(Orden& o, std::string_view opcion, const std::string& valor, double divisor) {
    auto t = tension_de_linea(opcion, valor, divisor);
    if (auto* e = std::get_if<ErrorDeUso>(&t)) return *e;
    o.kv = std::get<double>(t);
    return std::nullopt;
}

// A whole number of at least 1.
std::variant<int, ErrorDeUso> entero(std::string_view opcion, const std::string& texto, const char* que) {
    const auto v = formatos::numero_de(texto);
    if (!v || *v != std::floor(*v) || *v < 1.0 || *v > 1e9) {
        return ErrorDeUso{std::string(opcion),
                          std::string("espera ") + que + " (un numero entero desde 1), no \"" + texto + "\""};
    }
    return static_cast<int>(*v);
}

// NOMBRE=INICIO:FIN:PASO, the three numbers kept in decimal as written.
std::variant<cadena::Eje, ErrorDeUso> rango(std::string_view nombre, const std::string& texto) {
    const std::string opcion(nombre);
    const std::size_t igual = texto.find('=');
    const auto parametro = cadena::parametro_de(texto.substr(0, igual));
    if (igual == std::string::npos || !parametro) {
        return ErrorDeUso{opcion, "espera NOMBRE=INICIO:FIN:PASO con NOMBRE aisladores, m, C, CT, CC, kv o kv_linea, no \"" +
                                      texto + "\""};
    }
    cadena::Decimal v[3];
    std::size_t desde = igual + 1;
    for (int i = 0; i < 3; ++i) {
        const std::size_t fin = i < 2 ? texto.find(':', desde) : texto.size();
        const std::string numero = fin == std::string::npos ? "" : texto.substr(desde, fin - desde);
        const auto x = formatos::numero_de(numero);
        if (fin == std::string::npos || !x || (i == 2 && fin != texto.size())) {
            return ErrorDeUso{opcion, "espera NOMBRE=INICIO:FIN:PASO con tres numeros, no \"" + texto + "\""};
        }
        const auto d = cadena::decimal_de(numero);
        if (!d) {
            return ErrorDeUso{opcion, texto + ": " + (std::isfinite(*x) ? "INICIO, FIN y PASO admiten a lo sumo 18 cifras significativas"
                                                                        : "INICIO, FIN y PASO deben ser numeros finitos")};
        }
        v[i] = *d;
        desde = fin + 1;
    }
    const cadena::Rango r(v[0], v[1], v[2]);
    if (auto e = cadena::comprobar_rango(*parametro, r)) return ErrorDeUso{opcion, texto + ": " + *e};
    return cadena::Eje{*parametro, r};
}

// A value of the case of the options, kept as typed: the case is made from them later.
template <std::optional<std::string> formatos::OpcionesDeCaso::*campo>
Error al_caso(Orden& o, std::string_view, const std::string& valor) {
    o.caso.*campo = valor;
    return std::nullopt;
}

// The name of a file to read or make.
template <std::optional<std::string> Orden::*campo>
Error archivo(Orden& o, std::string_view opcion, const std::string& valor) {
    if (valor.empty()) return ErrorDeUso{std::string(opcion), "el nombre del archivo esta vacio"};
    o.*campo = valor;
    return std::nullopt;
}

template <bool Orden::*campo>
Error bandera(Orden& o, std::string_view, const std::string&) {
    o.*campo = true;
    return std::nullopt;
}

// A value of the run's study, read as its record's Toma says; the study's own option, a flag or
// the option of its first value, puts the study in the order. Precondition: `opcion` is an
// option of a study.
Error de_un_estudio(Orden& o, std::string_view opcion, const std::string& valor);

// The study whose record finds n, which --aisladores cannot be given with.
constexpr std::string_view busca_aisladores = [] {
    for (const estudios::Ficha& f : estudios::fichas) {
        if (f.busca_aisladores) return f.opcion;
    }
    return std::string_view();
}();
static_assert(std::count_if(std::begin(estudios::fichas), std::end(estudios::fichas),
                            [](const estudios::Ficha& f) { return f.busca_aisladores; }) <= 1,
              "--aisladores excludes one study that finds n");

// The options before the studies': the case's and the tension's.
constexpr Opcion antes_de_los_estudios[] = {
    {.nombre = "--aisladores", .valor = "N", .ayuda = "numero de aisladores (1 a 1000000)", .seccion = Seccion::caso,
     .del_caso = true, .excluye = busca_aisladores, .porque = "que busca el numero de aisladores",
     .leer = al_caso<&formatos::OpcionesDeCaso::aisladores>},
    {.nombre = "--C", .valor = "V", .ayuda = "capacitancia de cada aislador", .seccion = Seccion::caso,
     .del_caso = true, .leer = al_caso<&formatos::OpcionesDeCaso::C>},
    {.nombre = "--CT", .valor = "V", .ayuda = "capacitancia a tierra de cada nudo interior", .seccion = Seccion::caso,
     .del_caso = true, .leer = al_caso<&formatos::OpcionesDeCaso::CT>},
    {.nombre = "--m", .valor = "R", .ayuda = "o bien la razon m = CT/C", .seccion = Seccion::caso, .del_caso = true,
     .leer = al_caso<&formatos::OpcionesDeCaso::m>},
    {.nombre = "--CC", .valor = "V", .ayuda = "capacitancia al conductor de cada nudo interior (0)",
     .seccion = Seccion::caso, .del_caso = true, .leer = al_caso<&formatos::OpcionesDeCaso::CC>},
    {.nombre = "--unidad", .valor = "U", .ayuda = "pF (por defecto), nF, uF, F o pu", .seccion = Seccion::caso,
     .del_caso = true, .leer = al_caso<&formatos::OpcionesDeCaso::unidad>},
    {.nombre = "--titulo", .valor = "T", .ayuda = "titulo del caso (caso)", .seccion = Seccion::caso, .del_caso = true,
     .leer = al_caso<&formatos::OpcionesDeCaso::titulo>},
    {.nombre = "--G", .valor = "V", .ayuda = "conductancia de fuga de cada aislador en microsiemens",
     .seccion = Seccion::fuga, .del_caso = true, .leer = al_caso<&formatos::OpcionesDeCaso::G>},
    {.nombre = "--frecuencia-hz", .valor = "F", .ayuda = "frecuencia de la linea con fuga (50)",
     .seccion = Seccion::fuga, .del_caso = true, .leer = al_caso<&formatos::OpcionesDeCaso::frecuencia_hz>},

    {.nombre = "--kv", .valor = "KV", .ayuda = "tension fase-tierra en kV (sustituye la del caso), a lo sumo 10000 kV",
     .seccion = Seccion::tension, .grupo = Grupo::tension,
     .leer = [](Orden& o, std::string_view opcion, const std::string& valor) {
         return la_tension(o, opcion, valor, 1.0);
     }},
    {.nombre = "--kv-linea", .valor = "KV", .ayuda = "tension entre fases en kV, dividida por la raiz de 3, a lo sumo 10000 kV",
     .seccion = Seccion::tension, .grupo = Grupo::tension,
     .leer = [](Orden& o, std::string_view opcion, const std::string& valor) {
         return la_tension(o, opcion, valor, std::sqrt(3.0));
     }},
};

// --help lists it after the sweep, whose cases it summarises.
constexpr Opcion resumen = {.nombre = "--resumen", .ayuda = "una linea por caso con su aislador mas solicitado",
                            .seccion = Seccion::estudios, .leer = bandera<&Orden::resumen>};

constexpr Opcion despues_de_los_estudios[] = {
    {.nombre = "--json", .ayuda = "resultados en JSON, un objeto por linea y caso", .seccion = Seccion::salidas,
     .leer = bandera<&Orden::json>},
    {.nombre = "--csv", .valor = "ARCHIVO", .ayuda = "tabla de los aisladores separada por punto y coma (- es la salida estandar)",
     .seccion = Seccion::salidas, .leer = archivo<&Orden::csv>},
    {.nombre = "--svg", .valor = "ARCHIVO", .ayuda = "grafico de la tension de cada aislador de todos los casos (- es la salida estandar)",
     .seccion = Seccion::salidas, .leer = archivo<&Orden::svg>},
    {.nombre = "--help", .ayuda = "muestra esta ayuda", .seccion = Seccion::salidas, .termina = true,
     .leer = bandera<&Orden::ayuda>},
    {.nombre = "--version", .ayuda = "muestra la version", .seccion = Seccion::salidas, .termina = true,
     .leer = bandera<&Orden::version>},
};

// Whether the study's first value is that of its own option.
constexpr const estudios::Parametro* propio(const estudios::Ficha& f) {
    return f.parametros.size() > 0 && f.parametros[0].opcion.empty() ? &f.parametros[0] : nullptr;
}

constexpr bool se_repite(estudios::Toma t) { return t == estudios::Toma::enteros || t == estudios::Toma::rangos; }

constexpr std::size_t de_los_estudios = [] {
    std::size_t n = 1;  // --resumen
    for (const estudios::Ficha& f : estudios::fichas) {
        if (f.opcion.empty()) continue;
        n += 1;
        for (const estudios::Parametro& p : f.parametros) n += p.opcion.empty() ? 0 : 1;
    }
    return n;
}();

constexpr std::size_t cuantas = std::size(antes_de_los_estudios) + de_los_estudios + std::size(despues_de_los_estudios);

// The table. Subtle: its order is that of --help and of the manual page, and it decides which
// mistake a command line with several is refused for: the first of a group names none, the
// second the clash. The studies' options are made from their records, in their order: each
// study's own, of the group of studies, then one for each other value, which needs the study's.
constexpr std::array<Opcion, cuantas> tabla = [] {
    std::array<Opcion, cuantas> t{};
    std::size_t i = 0;
    for (const Opcion& op : antes_de_los_estudios) t[i++] = op;
    for (const estudios::Ficha& f : estudios::fichas) {
        if (f.opcion.empty()) continue;
        const estudios::Parametro* p = propio(f);
        t[i++] = {.nombre = f.opcion,
                  .valor = p ? p->valor : "",
                  .ayuda = f.ayuda,
                  .seccion = Seccion::estudios,
                  .repetible = p && se_repite(p->toma),
                  .grupo = Grupo::estudio,
                  .leer = de_un_estudio};
        for (const estudios::Parametro& otro : f.parametros) {
            if (otro.opcion.empty()) continue;
            t[i++] = {.nombre = otro.opcion,
                      .valor = otro.valor,
                      .ayuda = otro.ayuda,
                      .seccion = Seccion::estudios,
                      .requiere = f.opcion,
                      .leer = de_un_estudio};
        }
        if (f.alternativa == estudios::alternativa<estudios::Barrido>) t[i++] = resumen;
    }
    for (const Opcion& op : despues_de_los_estudios) t[i++] = op;
    return t;
}();

Error de_un_estudio(Orden& o, std::string_view opcion, const std::string& valor) {
    using estudios::Toma;
    const estudios::Ficha* f = nullptr;
    const estudios::Parametro* p = nullptr;
    for (const estudios::Ficha& ficha : estudios::fichas) {
        if (ficha.opcion == opcion) f = &ficha, p = propio(ficha);
        for (const estudios::Parametro& otro : ficha.parametros) {
            if (!otro.opcion.empty() && otro.opcion == opcion) f = &ficha, p = &otro;
        }
    }
    if (o.estudio.index() != f->alternativa) o.estudio = f->nuevo();
    if (!p) return std::nullopt;
    const std::string que = std::string(p->que) + " " + std::string(p->valor);
    switch (p->toma) {
    case Toma::entero:
    case Toma::enteros: {
        auto K = entero(opcion, valor, que.c_str());
        if (auto* e = std::get_if<ErrorDeUso>(&K)) return *e;
        if (p->toma == Toma::entero) {
            p->poner(o.estudio, std::get<int>(K));
            return std::nullopt;
        }
        auto lista = std::get<std::vector<int>>(p->valor_de(o.estudio));
        if (std::find(lista.begin(), lista.end(), std::get<int>(K)) != lista.end()) {
            return ErrorDeUso{std::string(opcion), std::string(p->que) + " " + valor + " se da mas de una vez"};
        }
        lista.push_back(std::get<int>(K));
        p->poner(o.estudio, std::move(lista));
        return std::nullopt;
    }
    case Toma::kv: {
        auto t = tension(opcion, valor);
        if (auto* e = std::get_if<ErrorDeUso>(&t)) return *e;
        p->poner(o.estudio, std::get<double>(t));
        return std::nullopt;
    }
    case Toma::medidas:
        return archivo<&Orden::medidas>(o, opcion, valor);
    case Toma::porcentaje: {
        const auto x = formatos::numero_de(valor);
        if (!x || !(*x >= 0.0 && *x <= 100.0)) {
            return ErrorDeUso{std::string(opcion), "espera un porcentaje de 0 a 100, no \"" + valor + "\""};
        }
        p->poner(o.estudio, *x);
        return std::nullopt;
    }
    case Toma::si_no:
        p->poner(o.estudio, true);
        return std::nullopt;
    case Toma::rangos: {
        auto r = rango(opcion, valor);
        if (auto* e = std::get_if<ErrorDeUso>(&r)) return *e;
        auto ejes = std::get<std::vector<cadena::Eje>>(p->valor_de(o.estudio));
        ejes.push_back(std::get<cadena::Eje>(std::move(r)));
        p->poner(o.estudio, std::move(ejes));
        return std::nullopt;
    }
    }
    return std::nullopt;
}

// The sweep of the order: none without --barrido.
const cadena::Barrido& barrido_de(const Orden& o) {
    static const cadena::Barrido ninguno;
    const auto* b = std::get_if<estudios::Barrido>(&o.estudio);
    return b ? b->barrido : ninguno;
}

// The option a message of the command-line reader names: the text before its first colon,
// when that is an option.
std::string opcion_del_error(const std::string& texto) {
    const std::size_t dos_puntos = texto.find(':');
    const std::string antes = texto.substr(0, dos_puntos);
    if (dos_puntos != std::string::npos && antes.starts_with("-")) return antes;
    return "";
}

// The values given to each option of the table, as typed.
struct Dados {
    std::optional<std::string> uno[cuantas];
    std::vector<std::string> varios[cuantas];
    int veces[cuantas] = {};

    bool dada(std::size_t i) const { return uno[i] || !varios[i].empty() || veces[i] > 0; }
    std::vector<std::string> valores(std::size_t i) const {
        if (uno[i]) return {*uno[i]};
        if (!varios[i].empty()) return varios[i];
        return veces[i] > 0 ? std::vector<std::string>{""} : std::vector<std::string>{};
    }
};

constexpr std::size_t indice(std::string_view nombre) {
    std::size_t i = 0;
    while (i < cuantas && tabla[i].nombre != nombre) ++i;
    return i;
}

constexpr bool nombra_opciones_de_la_tabla() {
    for (const Opcion& op : tabla) {
        for (std::string_view otra : {op.requiere, op.excluye}) {
            if (!otra.empty() && indice(otra) == cuantas) return false;
        }
    }
    return true;
}
static_assert(nombra_opciones_de_la_tabla(), "an option requires or excludes one that is not in the table");

// What the options given say together: a case of the options with a CASO, two of a group, one
// without the option it needs or with one it excludes.
Error juntas(const Dados& d, const Orden& o) {
    if (!o.casos.empty()) {
        for (std::size_t i = 0; i < cuantas; ++i) {
            if (tabla[i].del_caso && d.dada(i)) {
                return ErrorDeUso{std::string(tabla[i].nombre), "no puede darse con un CASO: el caso es el del archivo"};
            }
        }
    }
    for (std::size_t i = 0; i < cuantas; ++i) {
        if (!d.dada(i) || tabla[i].grupo == Grupo::ninguno) continue;
        for (std::size_t j = 0; j < i; ++j) {
            if (d.dada(j) && tabla[j].grupo == tabla[i].grupo) {
                const std::string nombre(tabla[i].nombre);
                return ErrorDeUso{nombre, std::string(tabla[j].nombre) + " y " + nombre + " no pueden darse a la vez"};
            }
        }
    }
    for (std::size_t i = 0; i < cuantas; ++i) {
        if (!d.dada(i)) continue;
        const Opcion& op = tabla[i];
        if (!op.requiere.empty() && !d.dada(indice(op.requiere))) {
            return ErrorDeUso{std::string(op.nombre), "solo puede darse con " + std::string(op.requiere)};
        }
        if (!op.excluye.empty() && d.dada(indice(op.excluye))) {
            return ErrorDeUso{std::string(op.nombre), "no puede darse con " + std::string(op.excluye) +
                                                          (op.porque.empty() ? "" : ", " + std::string(op.porque))};
        }
    }
    return std::nullopt;
}

// The checks of the whole order, once every value is read.
Error del_conjunto(const Dados& d, const Orden& o) {
    for (const std::string& caso : o.casos) {
        if (caso.empty()) return ErrorDeUso{"CASO", "el nombre del caso esta vacio"};
    }
    const cadena::Barrido& barrido = barrido_de(o);
    const std::string de_barrido(estudios::ficha_de<estudios::Barrido>().opcion);
    if (auto e = cadena::comprobar_barrido(barrido)) return ErrorDeUso{de_barrido, *e};
    // A swept tension replaces the option's: an option of the other kind would be lost unseen.
    for (const cadena::Eje& e : barrido.ejes) {
        if (e.parametro == cadena::Parametro::kv && d.dada(indice("--kv-linea"))) {
            return ErrorDeUso{"--kv-linea", "no puede darse con " + de_barrido +
                                                " kv, que barre la tension fase-tierra (barra kv_linea)"};
        }
        if (e.parametro == cadena::Parametro::kv_linea && d.dada(indice("--kv"))) {
            return ErrorDeUso{"--kv", "no puede darse con " + de_barrido + " kv_linea, que barre la tension entre fases (barra kv)"};
        }
    }
    const std::uint64_t casos = barrido.casos() * std::max<std::uint64_t>(1, o.casos.size());
    if (o.svg && casos > 50) {
        return ErrorDeUso{"--svg", "el grafico admite a lo sumo 50 casos, no " + std::to_string(casos)};
    }
    if (casos > cadena::casos_max) {
        return ErrorDeUso{de_barrido, "da mas de " + std::to_string(cadena::casos_max) + " casos"};
    }
    return std::nullopt;
}

}  // namespace

std::span<const Opcion> opciones() { return tabla; }

std::variant<Orden, ErrorDeUso> leer_orden(const std::vector<std::string>& argumentos) {
    Orden o;
    Dados d;
    CLI::App app{"plovek-estudio"};
    app.set_help_flag();
    app.allow_extras();
    for (std::size_t i = 0; i < cuantas; ++i) {
        const std::string nombre(tabla[i].nombre);
        if (tabla[i].valor.empty()) {
            app.add_flag(nombre, d.veces[i]);
        } else if (tabla[i].repetible) {
            app.add_option(nombre, d.varios[i])->allow_extra_args(false);
        } else {
            app.add_option(nombre, d.uno[i])->multi_option_policy(CLI::MultiOptionPolicy::Throw);
        }
    }
    app.add_option("CASO", o.casos);

    // The reader takes the arguments last first.
    std::vector<std::string> al_reves(argumentos.rbegin(), argumentos.rend());
    try {
        app.parse(al_reves);
    } catch (const CLI::ArgumentMismatch& e) {
        const std::string opcion = opcion_del_error(e.what());
        const std::string texto = e.what();
        if (texto.find("At Most") != std::string::npos || texto.find("received") != std::string::npos) {
            return ErrorDeUso{opcion, "se da mas de una vez"};
        }
        return ErrorDeUso{opcion, "falta su valor"};
    } catch (const CLI::ParseError& e) {
        return ErrorDeUso{opcion_del_error(e.what()), std::string("la orden no se entiende: ") + e.what()};
    }
    for (const std::string& resto : app.remaining()) {
        if (resto.starts_with("-")) {
            const std::string nombre = resto.substr(0, resto.find('='));
            return ErrorDeUso{nombre, "opcion desconocida"};
        }
    }
    bool termina = false;
    for (std::size_t i = 0; i < cuantas; ++i) {
        if (tabla[i].termina && d.dada(i)) {
            tabla[i].leer(o, tabla[i].nombre, "");
            termina = true;
        }
    }
    if (termina) return o;

    if (auto e = juntas(d, o)) return *e;
    for (std::size_t i = 0; i < cuantas; ++i) {
        for (const std::string& valor : d.valores(i)) {
            if (auto e = tabla[i].leer(o, tabla[i].nombre, valor)) return *e;
        }
    }
    if (auto e = del_conjunto(d, o)) return *e;
    return o;
}

std::variant<double, ErrorDeUso> tension_de_linea(std::string_view opcion, const std::string& valor, double divisor) {
    auto t = tension(opcion, valor);
    if (auto* e = std::get_if<ErrorDeUso>(&t)) return *e;
    if (auto e = cadena::defecto_de_tension(std::get<double>(t))) return ErrorDeUso{std::string(opcion), *e};
    return std::get<double>(t) / divisor;
}

std::string ayuda_de_opcion(std::string_view nombre, std::string_view valor, std::string_view texto) {
    constexpr std::size_t ancho = 79, sangria = 20;
    std::string s;
    std::string linea = "  " + std::string(nombre) + (valor.empty() ? "" : " " + std::string(valor));
    linea += linea.size() < sangria ? std::string(sangria - linea.size(), ' ') : "  ";
    bool vacia = true;
    std::istringstream palabras{std::string(texto)};
    for (std::string palabra; palabras >> palabra;) {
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

std::string ayuda() {
    std::string s =
        "Uso: plovek-estudio [CASO ...] [OPCIONES]\n"
        "\n"
        "Calcula como se reparte la tension del conductor entre los aisladores de una\n"
        "cadena: la tension de cada aislador, la eficiencia de la cadena y el aislador\n"
        "mas y menos solicitado. Cada CASO es un archivo de caso .toml o un archivo de\n"
        "datos de plovek; sin CASO, el caso se da con las opciones:\n";
    const std::pair<Seccion, const char*> secciones[] = {{Seccion::caso, ""},
                                                         {Seccion::fuga, ""},
                                                         {Seccion::tension, ""},
                                                         {Seccion::estudios, "Estudios (uno por orden):\n"},
                                                         {Seccion::salidas, ""}};
    for (const auto& [seccion, titulo] : secciones) {
        s += "\n";
        s += titulo;
        for (const Opcion& op : tabla) {
            if (op.seccion == seccion) s += ayuda_de_opcion(op.nombre, op.valor, op.ayuda);
        }
    }
    s += "\n"
         "Estado de salida: 0 si todo va bien, 1 si un archivo no se puede usar o un\n"
         "caso no es valido, 2 si la orden esta mal escrita.\n";
    return s;
}

}  // namespace estudio
