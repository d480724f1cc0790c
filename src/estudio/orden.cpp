// The table of the options of plovek-estudio, the reading of its command line through it, and
// the help text made from it.
#include "estudio/orden.h"

#include <algorithm>
#include <cmath>

#include "formatos/escritores.h"
#include "formatos/numeros.h"

namespace estudio {
namespace {

using orden::Error;
using orden::ErrorDeUso;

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

// A file of results to make in the format.
template <const formatos::Formato* formato>
Error salida(Orden& o, std::string_view opcion, const std::string& valor) {
    if (valor.empty()) return ErrorDeUso{std::string(opcion), "el nombre del archivo esta vacio"};
    o.salidas.push_back({std::string(opcion), valor, formato});
    return std::nullopt;
}

using orden::archivo;
using orden::bandera;

// The table. Subtle: its order is that of --help and of the manual page, and it decides which
// mistake a command line with several is refused for: the first of a group names none, the
// second the clash.
constexpr Opcion tabla[] = {
    {.nombre = "--aisladores", .valor = "N", .ayuda = "numero de aisladores (1 a 1000000)", .seccion = Seccion::caso,
     .excluye = "--aisladores-para", .porque = "que busca el numero de aisladores",
     .leer = al_caso<&formatos::OpcionesDeCaso::aisladores>},
    {.nombre = "--C", .valor = "V", .ayuda = "capacitancia de cada aislador", .seccion = Seccion::caso,
     .leer = al_caso<&formatos::OpcionesDeCaso::C>},
    {.nombre = "--CT", .valor = "V", .ayuda = "capacitancia a tierra de cada nudo interior", .seccion = Seccion::caso,
     .leer = al_caso<&formatos::OpcionesDeCaso::CT>},
    {.nombre = "--m", .valor = "R", .ayuda = "o bien la razon m = CT/C", .seccion = Seccion::caso,
     .leer = al_caso<&formatos::OpcionesDeCaso::m>},
    {.nombre = "--CC", .valor = "V", .ayuda = "capacitancia al conductor de cada nudo interior (0)",
     .seccion = Seccion::caso, .leer = al_caso<&formatos::OpcionesDeCaso::CC>},
    {.nombre = "--unidad", .valor = "U", .ayuda = "pF (por defecto), nF, uF, F o pu", .seccion = Seccion::caso,
     .leer = al_caso<&formatos::OpcionesDeCaso::unidad>},
    {.nombre = "--titulo", .valor = "T", .ayuda = "titulo del caso (caso)", .seccion = Seccion::caso,
     .leer = al_caso<&formatos::OpcionesDeCaso::titulo>},
    {.nombre = "--G", .valor = "V", .ayuda = "conductancia de fuga de cada aislador en microsiemens",
     .seccion = Seccion::fuga, .leer = al_caso<&formatos::OpcionesDeCaso::G>},
    {.nombre = "--frecuencia-hz", .valor = "F", .ayuda = "frecuencia de la linea con fuga (50)",
     .seccion = Seccion::fuga, .leer = al_caso<&formatos::OpcionesDeCaso::frecuencia_hz>},

    {.nombre = "--kv", .valor = "KV", .ayuda = "tension fase-tierra en kV (sustituye la del caso), a lo sumo 10000 kV",
     .seccion = Seccion::tension, .grupo = Grupo::tension,
     .leer = orden::tension<&Orden::kv, orden::Tension::fase_tierra>},
    {.nombre = "--kv-linea", .valor = "KV", .ayuda = "tension entre fases en kV, dividida por la raiz de 3, a lo sumo 10000 kV",
     .seccion = Seccion::tension, .grupo = Grupo::tension,
     .leer = orden::tension<&Orden::kv, orden::Tension::entre_fases>},

    {.nombre = "--anillo", .ayuda = "anillo de guarda: las CC(k) que dan a cada aislador 1/n de la tension, y los "
                                    "resultados con el",
     .seccion = Seccion::estudios, .grupo = Grupo::estudio, .leer = bandera<&Orden::anillo>},
    {.nombre = "--anillo-parcial", .valor = "K",
     .ayuda = "anillo en los K nudos mas cercanos al conductor: la capacitancia X que mas alivia al aislador mas "
              "solicitado",
     .seccion = Seccion::estudios, .grupo = Grupo::estudio,
     .leer = [](Orden& o, std::string_view opcion, const std::string& valor) -> Error {
         auto K = entero(opcion, valor, "el numero de nudos K");
         if (auto* e = std::get_if<ErrorDeUso>(&K)) return *e;
         o.anillo_parcial = std::get<int>(K);
         return std::nullopt;
     }},
    {.nombre = "--fallado", .valor = "K", .ayuda = "el aislador K en cortocircuito (se repite para varios)",
     .seccion = Seccion::estudios, .repetible = true, .grupo = Grupo::estudio,
     .leer = [](Orden& o, std::string_view opcion, const std::string& valor) -> Error {
         auto K = entero(opcion, valor, "el aislador K");
         if (auto* e = std::get_if<ErrorDeUso>(&K)) return *e;
         if (std::find(o.fallados.begin(), o.fallados.end(), std::get<int>(K)) != o.fallados.end()) {
             return ErrorDeUso{std::string(opcion), "el aislador " + valor + " se da mas de una vez"};
         }
         o.fallados.push_back(std::get<int>(K));
         return std::nullopt;
     }},
    {.nombre = "--barrido", .valor = "NOMBRE=INICIO:FIN:PASO",
     .ayuda = "barre aisladores, m, C, CT, CC, kv o kv_linea (tension entre fases); se repite: todas las "
              "combinaciones, la primera mas lenta",
     .seccion = Seccion::estudios, .repetible = true, .grupo = Grupo::estudio,
     .leer = [](Orden& o, std::string_view opcion, const std::string& valor) -> Error {
         auto r = rango(opcion, valor);
         if (auto* e = std::get_if<ErrorDeUso>(&r)) return *e;
         o.barrido.ejes.push_back(std::get<cadena::Eje>(std::move(r)));
         return std::nullopt;
     }},
    {.nombre = "--resumen", .ayuda = "una linea por caso con su aislador mas solicitado", .seccion = Seccion::estudios,
     .leer = bandera<&Orden::resumen>},
    {.nombre = "--aisladores-para", .valor = "KV",
     .ayuda = "el menor numero de aisladores cuyo aislador mas solicitado no pasa de KV kV",
     .seccion = Seccion::estudios, .grupo = Grupo::estudio,
     .leer = [](Orden& o, std::string_view opcion, const std::string& valor) -> Error {
         auto t = orden::tension_en_kv(opcion, valor);
         if (auto* e = std::get_if<ErrorDeUso>(&t)) return *e;
         o.aisladores_para = std::get<double>(t);
         return std::nullopt;
     }},
    {.nombre = "--ajustar", .valor = "MEDIDAS",
     .ayuda = "ajusta m a las tensiones medidas (una por linea, en kV si hay tension, si no en pu) y senala los "
              "sospechosos",
     .seccion = Seccion::estudios, .grupo = Grupo::estudio, .leer = archivo<&Orden::ajustar>},
    {.nombre = "--ajustar-cc", .ayuda = "ajusta tambien CC", .seccion = Seccion::estudios, .requiere = "--ajustar",
     .leer = [](Orden& o, std::string_view, const std::string&) -> Error {
         o.ajuste.ajustar_CC = true;
         return std::nullopt;
     }},
    {.nombre = "--tolerancia", .valor = "P", .ayuda = "sospechoso: mas de P % por debajo del modelo (30)",
     .seccion = Seccion::estudios, .requiere = "--ajustar",
     .leer = [](Orden& o, std::string_view opcion, const std::string& valor) -> Error {
         const auto p = formatos::numero_de(valor);
         if (!p || !(*p >= 0.0 && *p <= 100.0)) {
             return ErrorDeUso{std::string(opcion), "espera un porcentaje de 0 a 100, no \"" + valor + "\""};
         }
         o.ajuste.tolerancia = *p;
         return std::nullopt;
     }},

    {.nombre = "--json", .ayuda = "resultados en JSON, un objeto por linea y caso", .seccion = Seccion::salidas,
     .leer = bandera<&Orden::json>},
    {.nombre = "--csv", .valor = "ARCHIVO", .ayuda = "tabla de los aisladores separada por punto y coma (- es la salida estandar)",
     .seccion = Seccion::salidas, .leer = salida<&formatos::tabla_csv>},
    {.nombre = "--svg", .valor = "ARCHIVO", .ayuda = "grafico de la tension de cada aislador de todos los casos (- es la salida estandar)",
     .seccion = Seccion::salidas, .leer = salida<&formatos::grafico_svg>},
    {.nombre = "--help", .ayuda = "muestra esta ayuda", .seccion = Seccion::salidas, .termina = true,
     .leer = bandera<&Orden::ayuda>},
    {.nombre = "--version", .ayuda = "muestra la version", .seccion = Seccion::salidas, .termina = true,
     .leer = bandera<&Orden::version>},
};

static_assert(orden::bien_formada(tabla), "an option of the table is not well formed");

// A value of the case of the options with a CASO, which is the case.
Error con_un_caso(const orden::Dados& d) {
    if (d.posicionales.empty()) return std::nullopt;
    for (const Opcion& op : tabla) {
        if ((op.seccion == Seccion::caso || op.seccion == Seccion::fuga) && d.dada(op.nombre)) {
            return ErrorDeUso{std::string(op.nombre), "no puede darse con un CASO: el caso es el del archivo"};
        }
    }
    return std::nullopt;
}

// The cases, and the checks of the whole order once every value is read.
Error del_conjunto(const orden::Dados& d, Orden& o) {
    o.casos = d.posicionales;
    for (const std::string& caso : o.casos) {
        if (caso.empty()) return ErrorDeUso{"CASO", "el nombre del caso esta vacio"};
    }
    if (auto e = cadena::comprobar_barrido(o.barrido)) return ErrorDeUso{"--barrido", *e};
    // A swept tension replaces the option's: an option of the other kind would be lost unseen.
    for (const cadena::Eje& e : o.barrido.ejes) {
        if (e.parametro == cadena::Parametro::kv && d.dada("--kv-linea")) {
            return ErrorDeUso{"--kv-linea", "no puede darse con --barrido kv, que barre la tension fase-tierra (barra kv_linea)"};
        }
        if (e.parametro == cadena::Parametro::kv_linea && d.dada("--kv")) {
            return ErrorDeUso{"--kv", "no puede darse con --barrido kv_linea, que barre la tension entre fases (barra kv)"};
        }
    }
    const std::uint64_t casos = o.barrido.casos() * std::max<std::uint64_t>(1, o.casos.size());
    for (const Salida& s : o.salidas) {
        if (!s.formato->no_admite) continue;
        if (auto e = s.formato->no_admite(casos)) return ErrorDeUso{s.opcion, *e};
    }
    if (casos > cadena::casos_max) {
        return ErrorDeUso{"--barrido", "da mas de " + std::to_string(cadena::casos_max) + " casos"};
    }
    return std::nullopt;
}

}  // namespace

std::span<const Opcion> opciones() { return tabla; }

std::variant<Orden, ErrorDeUso> leer_orden(const std::vector<std::string>& argumentos) {
    return orden::leer(opciones(), argumentos, {.antes = con_un_caso, .despues = del_conjunto});
}

std::string ayuda() {
    constexpr orden::Apartado<Seccion> apartados[] = {{Seccion::caso, ""},
                                                      {Seccion::fuga, ""},
                                                      {Seccion::tension, ""},
                                                      {Seccion::estudios, "Estudios (uno por orden):\n"},
                                                      {Seccion::salidas, ""}};
    return orden::ayuda(
        "Uso: plovek-estudio [CASO ...] [OPCIONES]\n"
        "\n"
        "Calcula como se reparte la tension del conductor entre los aisladores de una\n"
        "cadena: la tension de cada aislador, la eficiencia de la cadena y el aislador\n"
        "mas y menos solicitado. Cada CASO es un archivo de caso .toml o un archivo de\n"
        "datos de plovek; sin CASO, el caso se da con las opciones:\n",
        opciones(),
        "\n"
        "Estado de salida: 0 si todo va bien, 1 si un archivo no se puede usar o un\n"
        "caso no es valido, 2 si la orden esta mal escrita.\n",
        std::span<const orden::Apartado<Seccion>>(apartados));
}

}  // namespace estudio
