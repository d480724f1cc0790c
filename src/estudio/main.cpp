// plovek-estudio: computes how the voltage of the line conductor divides along strings of
// insulators given by case files, plovek data files or options, and writes the results as text,
// JSON Lines, a table and a chart.
#include <cstdio>
#include <string>
#include <vector>

#include "adaptadores/archivos.h"
#include "adaptadores/caso-toml.h"
#include "adaptadores/datos-plovek.h"
#include "adaptadores/escritores.h"
#include "estudio/orden.h"

namespace {

using namespace adaptadores;

constexpr const char* programa = "plovek-estudio";

int uso(const ErrorDeUso& e) {
    std::fprintf(stderr, "%s: %s%s%s\n%.*sPara mas informacion: %s --help\n", programa, e.opcion.c_str(),
                 e.opcion.empty() ? "" : ": ", e.texto.c_str(), int(estudio::uso_linea.size()),
                 estudio::uso_linea.data(), programa);
    return 2;
}

int rechazo(const Rechazo& r) {
    std::fprintf(stderr, "%s: %s\n", programa, mensaje(r).c_str());
    return 1;
}

Leido<cadena::Caso> leer_caso(const std::string& nombre) {
    auto bytes = leer_archivo(nombre);
    if (auto* r = std::get_if<Rechazo>(&bytes)) return *r;
    const std::string& texto = std::get<std::string>(bytes);
    if (nombre.ends_with(".toml")) return leer_caso_toml(texto, nombre);
    return leer_datos_plovek(texto, nombre);
}

// The files to make, with the option that names each: none may be a case being read, nor
// both the same file.
std::optional<ErrorDeUso> comprobar_salidas(const estudio::Orden& o) {
    std::vector<std::pair<std::string, std::string>> salidas;
    if (o.csv) salidas.emplace_back("--csv", *o.csv);
    if (o.svg) salidas.emplace_back("--svg", *o.svg);
    for (const auto& [opcion, archivo] : salidas) {
        for (const std::string& caso : o.casos) {
            if (archivo == caso || mismo_archivo(archivo, caso)) {
                return ErrorDeUso{opcion, archivo + " es uno de los casos que se leen"};
            }
        }
    }
    if (salidas.size() == 2 && (salidas[0].second == salidas[1].second ||
                                mismo_archivo(salidas[0].second, salidas[1].second))) {
        return ErrorDeUso{"--svg", "--csv y --svg nombran el mismo archivo " + salidas[1].second};
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    auto leida = estudio::leer_orden(std::vector<std::string>(argv + 1, argv + argc));
    if (auto* e = std::get_if<ErrorDeUso>(&leida)) return uso(*e);
    const estudio::Orden& orden = std::get<estudio::Orden>(leida);
    if (orden.ayuda) {
        std::fwrite(estudio::ayuda_texto.data(), 1, estudio::ayuda_texto.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (orden.version) {
        std::fwrite(estudio::version_texto.data(), 1, estudio::version_texto.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (auto e = comprobar_salidas(orden)) return uso(*e);

    std::vector<cadena::Caso> casos;
    if (orden.casos.empty()) {
        auto caso = caso_de_opciones(orden.caso);
        if (auto* e = std::get_if<ErrorDeUso>(&caso)) return uso(*e);
        casos.push_back(std::move(std::get<cadena::Caso>(caso)));
    }
    for (const std::string& nombre : orden.casos) {
        auto caso = leer_caso(nombre);
        if (auto* r = std::get_if<Rechazo>(&caso)) return rechazo(*r);
        casos.push_back(std::move(std::get<cadena::Caso>(caso)));
    }

    std::vector<Resultado> resultados;
    resultados.reserve(casos.size());
    for (cadena::Caso& caso : casos) {
        if (orden.kv) caso.tension_kv = orden.kv;
        resultados.push_back(calcular(std::move(caso), orden.anillo));
    }

    std::vector<Salida> salidas;
    if (orden.csv) salidas.push_back({*orden.csv, csv(resultados)});
    if (orden.svg) salidas.push_back({*orden.svg, svg(resultados)});
    if (auto r = escribir_enteros(salidas)) return rechazo(*r);
    const std::string salida = orden.json ? json_lines(resultados) : texto(resultados);
    const bool escrito = std::fwrite(salida.data(), 1, salida.size(), stdout) == salida.size();
    if (std::fflush(stdout) != 0 || !escrito) {
        std::fprintf(stderr, "%s: (salida estandar): no se puede escribir\n", programa);
        return 1;
    }
    return 0;
}
