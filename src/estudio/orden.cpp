// The reading of the command line of plovek-estudio and its help text.
#include "estudio/orden.h"

#include <cmath>

#include <CLI/CLI.hpp>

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
    "  --kv U            tension fase-tierra en kV (sustituye la del caso)\n"
    "  --kv-linea U      tension entre fases en kV, dividida por la raiz de 3\n"
    "  --anillo          anillo de guarda: las CC(k) que dan a cada aislador 1/n\n"
    "                    de la tension, y los resultados con el\n"
    "  --json            resultados en JSON, un objeto por linea y caso\n"
    "  --csv ARCHIVO     tabla de los aisladores separada por punto y coma\n"
    "  --svg ARCHIVO     grafico de la tension de cada aislador de todos los casos\n"
    "  --help            muestra esta ayuda\n"
    "  --version         muestra la version\n"
    "\n"
    "Estado de salida: 0 si todo va bien, 1 si un archivo no se puede usar o un\n"
    "caso no es valido, 2 si la orden esta mal escrita.\n";

namespace {

using adaptadores::ErrorDeUso;

// The option a message of the command-line reader names: the text before its first colon,
// when that is an option.
std::string opcion_del_error(const std::string& texto) {
    const std::size_t dos_puntos = texto.find(':');
    const std::string antes = texto.substr(0, dos_puntos);
    if (dos_puntos != std::string::npos && antes.starts_with("-")) return antes;
    return "";
}

std::variant<double, ErrorDeUso> tension(const std::string& opcion, const std::string& texto) {
    const auto kv = adaptadores::numero_de(texto);
    if (!kv || !std::isfinite(*kv) || *kv <= 0.0) {
        return ErrorDeUso{opcion, "espera una tension positiva en kV, no \"" + texto + "\""};
    }
    return *kv;
}

}  // namespace

std::variant<Orden, ErrorDeUso> leer_orden(const std::vector<std::string>& argumentos) {
    Orden o;
    CLI::App app{"plovek-estudio"};
    app.set_help_flag();
    app.allow_extras();
    std::optional<std::string> kv, kv_linea;
    auto& c = o.caso;
    struct Valor {
        const char* nombre;
        std::optional<std::string>* destino;
    };
    const Valor valores[] = {{"--aisladores", &c.aisladores}, {"--C", &c.C},       {"--CT", &c.CT},
                             {"--m", &c.m},                   {"--CC", &c.CC},     {"--unidad", &c.unidad},
                             {"--titulo", &c.titulo},         {"--kv", &kv},       {"--kv-linea", &kv_linea},
                             {"--csv", &o.csv},               {"--svg", &o.svg}};
    for (const Valor& v : valores) {
        app.add_option(v.nombre, *v.destino)->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    }
    app.add_flag("--json", o.json);
    app.add_flag("--anillo", o.anillo);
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
                              : c.unidad   ? "--unidad"
                                           : "--titulo";
        return ErrorDeUso{primera, "no puede darse con un CASO: el caso es el del archivo"};
    }
    if (kv && kv_linea) return ErrorDeUso{"--kv-linea", "--kv y --kv-linea no pueden darse a la vez"};
    if (kv || kv_linea) {
        auto t = tension(kv ? "--kv" : "--kv-linea", kv ? *kv : *kv_linea);
        if (auto* e = std::get_if<ErrorDeUso>(&t)) return *e;
        o.kv = std::get<double>(t) / (kv ? 1.0 : std::sqrt(3.0));
    }
    for (const auto& [opcion, archivo] : {std::pair{"--csv", &o.csv}, std::pair{"--svg", &o.svg}}) {
        if (*archivo && (*archivo)->empty()) return ErrorDeUso{opcion, "el nombre del archivo esta vacio"};
    }
    for (const std::string& caso : o.casos) {
        if (caso.empty()) return ErrorDeUso{"CASO", "el nombre del caso esta vacio"};
    }
    return o;
}

}  // namespace estudio
