// The reading of the command line of plovek-estudio and its help text.
#include "estudio/orden.h"

#include <algorithm>
#include <cmath>

#include <CLI/CLI.hpp>

#include "formatos/numeros.h"

namespace estudio {

const std::string_view ayuda_texto =
    "Uso: plovek-estudio [CASO ...] [OPCIONES]\n"
    "\n"
    "Calcula como se reparte la tension del conductor entre los aisladores de una\n"
    "cadena: la tension de cada aislador, la eficiencia de la cadena y el aislador\n"
    "mas y menos solicitado. Cada CASO es un archivo de caso .toml o un archivo de\n"
    "datos de plovek; sin CASO, el caso se da con las opciones:\n"
    "\n"
    "  --aisladores N    numero de aisladores (1 a 1000000)\n"
    "  --C V             capacitancia de cada aislador\n"
    "  --CT V            capacitancia a tierra de cada nudo interior\n"
    "  --m R             o bien la razon m = CT/C\n"
    "  --CC V            capacitancia al conductor de cada nudo interior (0)\n"
    "  --unidad U        pF (por defecto), nF, uF, F o pu\n"
    "  --titulo T        titulo del caso (caso)\n"
    "\n"
    "  --G V             conductancia de fuga de cada aislador en microsiemens\n"
    "  --frecuencia-hz F frecuencia de la linea con fuga (50)\n"
    "\n"
    "  --kv U            tension fase-tierra en kV (sustituye la del caso)\n"
    "  --kv-linea U      tension entre fases en kV, dividida por la raiz de 3\n"
    "\n"
    "Estudios (uno por orden):\n"
    "  --anillo          anillo de guarda: las CC(k) que dan a cada aislador 1/n\n"
    "                    de la tension, y los resultados con el\n"
    "  --anillo-parcial K  anillo en los K nudos mas cercanos al conductor: la\n"
    "                    capacitancia X que mas alivia al aislador mas solicitado\n"
    "  --fallado K       el aislador K en cortocircuito (se repite para varios)\n"
    "  --barrido NOMBRE=INICIO:FIN:PASO  barre aisladores, m, C, CT, CC, kv o\n"
    "                    kv_linea (tension entre fases); se repite: todas las\n"
    "                    combinaciones, la primera mas lenta\n"
    "  --resumen         una linea por caso con su aislador mas solicitado\n"
    "  --aisladores-para KV  el menor numero de aisladores cuyo aislador mas\n"
    "                    solicitado no pasa de KV kV\n"
    "  --ajustar MEDIDAS ajusta m a las tensiones medidas (una por linea, en kV\n"
    "                    si hay tension, si no en pu) y senala los sospechosos\n"
    "  --ajustar-cc      ajusta tambien CC\n"
    "  --tolerancia P    sospechoso: mas de P % por debajo del modelo (30)\n"
    "\n"
    "  --json            resultados en JSON, un objeto por linea y caso\n"
    "  --csv ARCHIVO     tabla de los aisladores separada por punto y coma\n"
    "  --svg ARCHIVO     grafico de la tension de cada aislador de todos los casos\n"
    "  --help            muestra esta ayuda\n"
    "  --version         muestra la version\n"
    "\n"
    "Estado de salida: 0 si todo va bien, 1 si un archivo no se puede usar o un\n"
    "caso no es valido, 2 si la orden esta mal escrita.\n";

namespace {

using formatos::ErrorDeUso;

// The option a message of the command-line reader names: the text before its first colon,
// when that is an option.
std::string opcion_del_error(const std::string& texto) {
    const std::size_t dos_puntos = texto.find(':');
    const std::string antes = texto.substr(0, dos_puntos);
    if (dos_puntos != std::string::npos && antes.starts_with("-")) return antes;
    return "";
}

std::variant<double, ErrorDeUso> tension(const std::string& opcion, const std::string& texto) {
    const auto kv = formatos::numero_de(texto);
    if (!kv || !std::isfinite(*kv) || *kv <= 0.0) {
        return ErrorDeUso{opcion, "espera una tension positiva en kV, no \"" + texto + "\""};
    }
    return *kv;
}

// A whole number of at least 1.
std::variant<int, ErrorDeUso> entero(const std::string& opcion, const std::string& texto, const char* que) {
    const auto v = formatos::numero_de(texto);
    if (!v || *v != std::floor(*v) || *v < 1.0 || *v > 1e9) {
        return ErrorDeUso{opcion, std::string("espera ") + que + " (un numero entero desde 1), no \"" + texto + "\""};
    }
    return static_cast<int>(*v);
}

// NOMBRE=INICIO:FIN:PASO, the three numbers kept in decimal as written.
std::variant<cadena::Eje, ErrorDeUso> rango(const std::string& texto) {
    const std::string opcion = "--barrido";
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

// The studies given, at most one; the option of the second names the mistake.
std::optional<ErrorDeUso> un_estudio(const Orden& o) {
    const std::pair<const char*, bool> estudios[] = {
        {"--anillo", o.anillo},           {"--anillo-parcial", o.anillo_parcial.has_value()},
        {"--fallado", !o.fallados.empty()}, {"--barrido", !o.barrido.ejes.empty()},
        {"--aisladores-para", o.aisladores_para.has_value()}, {"--ajustar", o.ajustar.has_value()}};
    const char* primero = nullptr;
    for (const auto& [nombre, dado] : estudios) {
        if (!dado) continue;
        if (primero) return ErrorDeUso{nombre, std::string(primero) + " y " + nombre + " no pueden darse a la vez"};
        primero = nombre;
    }
    return std::nullopt;
}

}  // namespace

std::variant<Orden, ErrorDeUso> leer_orden(const std::vector<std::string>& argumentos) {
    Orden o;
    CLI::App app{"plovek-estudio"};
    app.set_help_flag();
    app.allow_extras();
    std::optional<std::string> kv, kv_linea, anillo_parcial, aisladores_para, tolerancia;
    std::vector<std::string> fallados, barridos;
    auto& c = o.caso;
    struct Valor {
        const char* nombre;
        std::optional<std::string>* destino;
    };
    const Valor valores[] = {{"--aisladores", &c.aisladores}, {"--C", &c.C},       {"--CT", &c.CT},
                             {"--m", &c.m},                   {"--CC", &c.CC},     {"--unidad", &c.unidad},
                             {"--titulo", &c.titulo},         {"--kv", &kv},       {"--kv-linea", &kv_linea},
                             {"--csv", &o.csv},               {"--svg", &o.svg},   {"--G", &c.G},
                             {"--frecuencia-hz", &c.frecuencia_hz},                {"--anillo-parcial", &anillo_parcial},
                             {"--aisladores-para", &aisladores_para},              {"--ajustar", &o.ajustar},
                             {"--tolerancia", &tolerancia}};
    for (const Valor& v : valores) {
        app.add_option(v.nombre, *v.destino)->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    }
    app.add_flag("--json", o.json);
    app.add_flag("--anillo", o.anillo);
    app.add_flag("--resumen", o.resumen);
    app.add_flag("--ajustar-cc", o.ajuste.ajustar_CC);
    app.add_option("--fallado", fallados)->allow_extra_args(false);
    app.add_option("--barrido", barridos)->allow_extra_args(false);
    app.add_flag("--help", o.ayuda);
    app.add_flag("--version", o.version);
    app.add_option("CASO", o.casos);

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
    if (o.ayuda || o.version) return o;

    if (!o.casos.empty() && c.alguna()) {
        const char* primera = c.aisladores ? "--aisladores"
                              : c.C        ? "--C"
                              : c.CT       ? "--CT"
                              : c.m        ? "--m"
                              : c.CC       ? "--CC"
                              : c.G        ? "--G"
                              : c.frecuencia_hz ? "--frecuencia-hz"
                              : c.unidad   ? "--unidad"
                                           : "--titulo";
        return ErrorDeUso{primera, "no puede darse con un CASO: el caso es el del archivo"};
    }
    if (kv && kv_linea) return ErrorDeUso{"--kv-linea", "--kv y --kv-linea no pueden darse a la vez"};
    if (kv || kv_linea) {
        const char* opcion = kv ? "--kv" : "--kv-linea";
        auto t = tension(opcion, kv ? *kv : *kv_linea);
        if (auto* e = std::get_if<ErrorDeUso>(&t)) return *e;
        if (auto e = cadena::defecto_de_tension(std::get<double>(t))) return ErrorDeUso{opcion, *e};
        o.kv = std::get<double>(t) / (kv ? 1.0 : std::sqrt(3.0));
    }
    for (const auto& [opcion, archivo] : {std::pair{"--csv", &o.csv}, std::pair{"--svg", &o.svg}}) {
        if (*archivo && (*archivo)->empty()) return ErrorDeUso{opcion, "el nombre del archivo esta vacio"};
    }
    for (const std::string& caso : o.casos) {
        if (caso.empty()) return ErrorDeUso{"CASO", "el nombre del caso esta vacio"};
    }

    if (anillo_parcial) {
        auto K = entero("--anillo-parcial", *anillo_parcial, "el numero de nudos K");
        if (auto* e = std::get_if<ErrorDeUso>(&K)) return *e;
        o.anillo_parcial = std::get<int>(K);
    }
    for (const std::string& texto : fallados) {
        auto K = entero("--fallado", texto, "el aislador K");
        if (auto* e = std::get_if<ErrorDeUso>(&K)) return *e;
        if (std::find(o.fallados.begin(), o.fallados.end(), std::get<int>(K)) != o.fallados.end()) {
            return ErrorDeUso{"--fallado", "el aislador " + texto + " se da mas de una vez"};
        }
        o.fallados.push_back(std::get<int>(K));
    }
    for (const std::string& texto : barridos) {
        auto r = rango(texto);
        if (auto* e = std::get_if<ErrorDeUso>(&r)) return *e;
        o.barrido.ejes.push_back(std::get<cadena::Eje>(std::move(r)));
    }
    if (auto e = cadena::comprobar_barrido(o.barrido)) return ErrorDeUso{"--barrido", *e};
    // A swept tension replaces the option's: an option of the other kind would be lost unseen.
    for (const cadena::Eje& e : o.barrido.ejes) {
        if (e.parametro == cadena::Parametro::kv && kv_linea) {
            return ErrorDeUso{"--kv-linea", "no puede darse con --barrido kv, que barre la tension fase-tierra (barra kv_linea)"};
        }
        if (e.parametro == cadena::Parametro::kv_linea && kv) {
            return ErrorDeUso{"--kv", "no puede darse con --barrido kv_linea, que barre la tension entre fases (barra kv)"};
        }
    }
    if (aisladores_para) {
        auto t = tension("--aisladores-para", *aisladores_para);
        if (auto* e = std::get_if<ErrorDeUso>(&t)) return *e;
        o.aisladores_para = std::get<double>(t);
        if (c.aisladores) return ErrorDeUso{"--aisladores", "no puede darse con --aisladores-para, que busca el numero de aisladores"};
    }
    if (tolerancia) {
        const auto p = formatos::numero_de(*tolerancia);
        if (!p || !(*p >= 0.0 && *p <= 100.0)) {
            return ErrorDeUso{"--tolerancia", "espera un porcentaje de 0 a 100, no \"" + *tolerancia + "\""};
        }
        o.ajuste.tolerancia = *p;
    }
    if (o.ajustar && o.ajustar->empty()) return ErrorDeUso{"--ajustar", "el nombre del archivo esta vacio"};
    if (!o.ajustar && (o.ajuste.ajustar_CC || tolerancia)) {
        return ErrorDeUso{o.ajuste.ajustar_CC ? "--ajustar-cc" : "--tolerancia", "solo puede darse con --ajustar"};
    }
    if (auto e = un_estudio(o)) return *e;
    const std::uint64_t casos = o.barrido.casos() * std::max<std::uint64_t>(1, o.casos.size());
    if (o.svg && casos > 50) {
        return ErrorDeUso{"--svg", "el grafico admite a lo sumo 50 casos, no " + std::to_string(casos)};
    }
    if (casos > cadena::casos_max) {
        return ErrorDeUso{"--barrido", "da mas de " + std::to_string(cadena::casos_max) + " casos"};
    }
    return o;
}

}  // namespace estudio
