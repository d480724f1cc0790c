// plovek-estudio: computes how the voltage of the line conductor divides along strings of
// insulators given by case files, plovek data files or options, runs the studies of a designer
// on them (rings, failed insulators, sweeps, the insulators a tension needs, the fit to
// measurements), and writes the results as text, JSON Lines, a table and a chart.
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "archivos/archivos.h"
#include "formatos/caso-toml.h"
#include "formatos/datos-plovek.h"
#include "formatos/escritores.h"
#include "formatos/medidas.h"
#include "cadena/aisladores-para.h"
#include "cadena/anillo-parcial.h"
#include "cadena/en-paralelo.h"
#include "cadena/fallado.h"
#include "estudio/orden.h"

namespace {

using namespace formatos;
using namespace archivos;
using namespace estudios;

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

bool a_la_salida(std::string_view bytes) { return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size(); }

int salida_fallida() {
    std::fprintf(stderr, "%s: (salida estandar): no se puede escribir\n", programa);
    return 1;
}

// A case and where it came from: its file, or none for the case of the options.
struct Fuente {
    cadena::Caso caso;
    std::string archivo;

    // The refusal of an option's value that does not fit this case.
    Rechazo no_cabe(const std::string& opcion, const std::string& texto) const {
        if (archivo.empty()) return Rechazo{opcion, 0, texto};
        return Rechazo{archivo, 0, opcion + ": " + texto};
    }
};

Leido<cadena::Caso> leer_caso(const std::string& nombre, bool sin_aisladores) {
    auto bytes = leer_archivo(nombre);
    if (auto* r = std::get_if<Rechazo>(&bytes)) return *r;
    const std::string& texto = std::get<std::string>(bytes);
    if (nombre.ends_with(".toml")) return leer_caso_toml(texto, nombre, sin_aisladores);
    return leer_datos_plovek(texto, nombre);
}

// The files to make, with the option that names each: none may be a file being read, nor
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
        if (o.ajustar && (archivo == *o.ajustar || mismo_archivo(archivo, *o.ajustar))) {
            return ErrorDeUso{opcion, archivo + " es el archivo de medidas"};
        }
    }
    if (salidas.size() == 2 && (salidas[0].second == salidas[1].second ||
                                mismo_archivo(salidas[0].second, salidas[1].second))) {
        return ErrorDeUso{"--svg", "--csv y --svg nombran el mismo archivo " + salidas[1].second};
    }
    return std::nullopt;
}

// The case computed as the run's study asks, or why the study does not fit it.
Leido<Resultado> estudiar(const Fuente& f, const estudio::Orden& o, const std::optional<std::string>& medidas) {
    const cadena::Caso& caso = f.caso;
    const int n = caso.aisladores();
    if (o.anillo) {
        if (auto e = anillo_no_cabe(caso)) return f.no_cabe("--anillo", *e);
    }
    if (o.anillo_parcial) {
        if (auto e = cadena::comprobar_anillo_parcial(n, *o.anillo_parcial)) return f.no_cabe("--anillo-parcial", *e);
        return calcular_anillo_parcial(caso, *o.anillo_parcial);
    }
    if (!o.fallados.empty()) {
        if (auto e = cadena::comprobar_fallados(n, o.fallados)) return f.no_cabe("--fallado", *e);
        return calcular_fallados(caso, o.fallados);
    }
    if (o.aisladores_para) {
        auto encontrado = con_aisladores_para(caso, *o.aisladores_para, "--kv o tension_kv");
        if (auto* e = std::get_if<std::string>(&encontrado)) return f.no_cabe("--aisladores-para", *e);
        return calcular(std::get<cadena::Caso>(std::move(encontrado)), false);
    }
    if (o.ajustar) {
        if (auto e = cadena::comprobar_ajuste(caso, o.ajuste)) return f.no_cabe("--ajustar", *e);
        auto leidas = leer_medidas(*medidas, *o.ajustar, n);
        if (auto* r = std::get_if<Rechazo>(&leidas)) return *r;
        const auto& valores = std::get<std::vector<double>>(leidas);
        if (auto d = cadena::comprobar_medidas(caso, valores)) return Rechazo{*o.ajustar, 0, cadena::quien(*d) + " " + d->texto};
        auto ajuste = cadena::ajustar(caso, valores, caso.tension_kv.value_or(1.0), o.ajuste);
        return calcular_ajuste(caso, std::move(ajuste));
    }
    return calcular(caso, o.anillo);
}

// The text for standard output of some computed cases; `primeros` when they open the run.
std::string para_la_salida(std::span<const Resultado> rs, const estudio::Orden& o, bool primeros) {
    if (o.json) return json_lines(rs, o.resumen);
    if (o.resumen) return (primeros && !rs.empty() ? resumen_cabecera(rs.front()) : "") + resumen(rs);
    return (primeros || rs.empty() ? "" : "\n") + texto(rs);
}

// The bar of a long sweep on a terminal's standard error, drawn again at most ten times a second.
class Progreso {
public:
    explicit Progreso(std::uint64_t total) : total_(total), activo_(::isatty(STDERR_FILENO) == 1) {}

    void avanzar(std::uint64_t hechos) {
        if (!activo_) return;
        const auto ahora = std::chrono::steady_clock::now();
        if (hechos < total_ && ahora - ultimo_ < std::chrono::milliseconds(100)) return;
        ultimo_ = ahora;
        constexpr int ancho = 40;
        const int llenos = static_cast<int>(ancho * hechos / total_);
        std::fprintf(stderr, "\rbarrido [%.*s%*s] %3d %% (%llu de %llu casos)%s", llenos,
                     "########################################", ancho - llenos, "",
                     static_cast<int>(100 * hechos / total_), static_cast<unsigned long long>(hechos),
                     static_cast<unsigned long long>(total_), hechos == total_ ? "\n" : "");
    }

private:
    std::uint64_t total_;
    bool activo_;
    std::chrono::steady_clock::time_point ultimo_{};
};

// A sweep: every combination for every case, computed on all cores in chunks and written in
// order as each chunk is ready, to standard output and to the table's file; the chart (of at
// most 50 cases) is written at the end.
int barrer(const std::vector<Fuente>& fuentes, const estudio::Orden& o) {
    const cadena::Barrido& b = o.barrido;
    std::size_t n_max = 1;
    for (const Fuente& f : fuentes) {
        if (auto e = cadena::comprobar_barrido(b, f.caso)) return rechazo(f.no_cabe("--barrido", *e));
        n_max = std::max<std::size_t>(n_max, f.caso.C.size());
    }
    for (const cadena::Rango& r : b.rangos) {
        if (r.parametro == cadena::Parametro::aisladores) {
            n_max = std::max<std::size_t>(n_max, static_cast<std::size_t>(std::max(r.inicio, r.valor(r.valores() - 1))));
        }
    }
    const std::uint64_t por_caso = b.casos(), total = por_caso * fuentes.size();
    // Case i of the sweep computed into r, whose storage the next case reuses.
    const auto calcular_en = [&](std::uint64_t i, Resultado& r) {
        std::vector<double> valores(b.rangos.size());
        b.valores(i % por_caso, valores);
        cadena::caso_del_barrido(fuentes[i / por_caso].caso, b, valores, r.caso);
        cadena::resolver(r.caso, r.solucion);
        r.analisis = cadena::analizar(r.solucion);
        r.barrido.clear();
        for (std::size_t j = 0; j < valores.size(); ++j) {
            r.barrido.emplace_back(cadena::nombre(b.rangos[j].parametro), valores[j]);
        }
    };
    const auto resultado = [&](std::uint64_t i) {
        Resultado r;
        calcular_en(i, r);
        return r;
    };

    std::optional<Escritura> tabla;
    if (o.csv) {
        tabla.emplace(*o.csv);
        if (auto r = tabla->abrir()) return rechazo(*r);
        tabla->escribir(csv_cabecera(resultado(0)));
    }

    struct Lote {
        std::vector<Resultado> resultados;
        std::string salida, tabla;
    };
    std::vector<Resultado> grafico;
    Progreso progreso(total);
    bool escrito = true;
    const std::uint64_t trozo = std::max<std::uint64_t>(1, 65536 / n_max);
    // Subtle: each worker's heap grows by what a chunk needs, one system call at a time, and
    // those calls hold a lock that every worker waits for: twice the time of the whole sweep.
    // Growing it 64 MiB at a time (address space; pages come as they are used) makes them few.
    mallopt(M_TOP_PAD, 64 << 20);
    cadena::en_paralelo<Lote>(
        total, trozo,
        [&](std::uint64_t desde, std::uint64_t hasta, Lote& lote) {
            lote.resultados.resize(hasta - desde);
            for (std::uint64_t i = desde; i < hasta; ++i) calcular_en(i, lote.resultados[i - desde]);
            lote.salida = para_la_salida(lote.resultados, o, desde == 0);
            lote.tabla = o.csv ? csv_filas(lote.resultados) : std::string();
        },
        [&](std::uint64_t hasta, Lote& lote) {
            escrito = a_la_salida(lote.salida);
            if (tabla) tabla->escribir(lote.tabla);
            if (o.svg) grafico.insert(grafico.end(), lote.resultados.begin(), lote.resultados.end());
            progreso.avanzar(hasta);
            return escrito;
        });
    if (std::fflush(stdout) != 0 || !escrito) return salida_fallida();
    if (tabla) {
        if (auto r = tabla->terminar()) return rechazo(*r);
    }
    if (o.svg) {
        const Salida s{*o.svg, svg(grafico)};
        if (auto r = escribir_enteros({&s, 1})) return rechazo(*r);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    auto leida = estudio::leer_orden(std::vector<std::string>(argv + 1, argv + argc));
    if (auto* e = std::get_if<ErrorDeUso>(&leida)) return uso(*e);
    const estudio::Orden& orden = std::get<estudio::Orden>(leida);
    if (orden.ayuda) {
        const std::string ayuda = estudio::ayuda();
        std::fwrite(ayuda.data(), 1, ayuda.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (orden.version) {
        std::fwrite(estudio::version_texto.data(), 1, estudio::version_texto.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (auto e = comprobar_salidas(orden)) return uso(*e);

    std::vector<Fuente> fuentes;
    if (orden.casos.empty()) {
        // A study that finds n needs no --aisladores: the case is made of 2 and resized.
        OpcionesDeCaso opciones = orden.caso;
        if (orden.aisladores_para && !opciones.aisladores) opciones.aisladores = "2";
        auto caso = caso_de_opciones(opciones);
        if (auto* e = std::get_if<ErrorDeUso>(&caso)) return uso(*e);
        fuentes.push_back({std::move(std::get<cadena::Caso>(caso)), ""});
    }
    for (const std::string& nombre : orden.casos) {
        auto caso = leer_caso(nombre, orden.aisladores_para.has_value());
        if (auto* r = std::get_if<Rechazo>(&caso)) return rechazo(*r);
        fuentes.push_back({std::move(std::get<cadena::Caso>(caso)), nombre});
    }
    for (Fuente& f : fuentes) {
        if (orden.kv) f.caso.tension_kv = orden.kv;
    }
    if (!orden.barrido.rangos.empty()) return barrer(fuentes, orden);

    std::optional<std::string> medidas;
    if (orden.ajustar) {
        auto bytes = leer_archivo(*orden.ajustar);
        if (auto* r = std::get_if<Rechazo>(&bytes)) return rechazo(*r);
        medidas = std::move(std::get<std::string>(bytes));
    }
    std::vector<Resultado> resultados;
    resultados.reserve(fuentes.size());
    for (const Fuente& f : fuentes) {
        auto r = estudiar(f, orden, medidas);
        if (auto* rechazado = std::get_if<Rechazo>(&r)) return rechazo(*rechazado);
        resultados.push_back(std::move(std::get<Resultado>(r)));
    }

    std::vector<Salida> salidas;
    if (orden.csv) salidas.push_back({*orden.csv, csv(resultados)});
    if (orden.svg) salidas.push_back({*orden.svg, svg(resultados)});
    if (auto r = escribir_enteros(salidas)) return rechazo(*r);
    const bool escrito = a_la_salida(para_la_salida(resultados, orden, true));
    if (std::fflush(stdout) != 0 || !escrito) return salida_fallida();
    return 0;
}
