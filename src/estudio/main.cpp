// plovek-estudio: computes how the voltage of the line conductor divides along strings of
// insulators given by case files, plovek data files or options, runs the studies of a designer
// on them (rings, failed insulators, sweeps, the insulators a tension needs, the fit to
// measurements), and writes the results as text, JSON Lines, a table and a chart.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "archivos/archivos.h"
#include "formatos/caso-toml.h"
#include "formatos/datos-plovek.h"
#include "formatos/escritores.h"
#include "formatos/medidas.h"
#include "cadena/en-paralelo.h"
#include "estudio/orden.h"
#include "estudios/estudio.h"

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

// The first failure of standard output, reported at the end: what the run showed is whole only
// when every byte reached its file.
int error_de_salida = 0;

bool a_la_salida(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size()) return true;
    if (error_de_salida == 0) error_de_salida = errno;
    return false;
}

// Standard output once every byte is given to it: 0, or 1 after its failure is reported.
int terminar_salida() {
    if (std::fflush(stdout) != 0 && error_de_salida == 0) error_de_salida = errno;
    if (error_de_salida == 0) return 0;
    std::fprintf(stderr, "%s: (salida estandar): no se puede escribir: %s\n", programa,
                 texto_de_error(error_de_salida).c_str());
    return 1;
}

// `-` as an output's name: standard output, which then carries that output alone.
bool es_estandar(const std::optional<std::string>& archivo) { return archivo && *archivo == "-"; }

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
// both the same file, nor the file where standard output already goes, as the host tells by the
// file each name reaches (another spelling, a link, a link to a file still to be made are the
// same file). `-` is standard output, which then carries that output alone.
std::optional<ErrorDeUso> comprobar_salidas(const estudio::Orden& o) {
    struct Escrito {
        std::string opcion, archivo;
        Lugar lugar;
    };
    std::vector<Escrito> escritos;
    std::string a_la_estandar;
    for (const auto& [opcion, archivo] : {std::pair{"--csv", &o.csv}, std::pair{"--svg", &o.svg}}) {
        if (!es_estandar(*archivo)) {
            if (*archivo) escritos.push_back({opcion, **archivo, lugar_de(**archivo)});
        } else if (!a_la_estandar.empty()) {
            return ErrorDeUso{opcion, "la salida estandar ya lleva " + a_la_estandar + " -"};
        } else {
            a_la_estandar = opcion;
        }
    }
    if (!a_la_estandar.empty() && (o.json || o.resumen)) {
        return ErrorDeUso{o.json ? "--json" : "--resumen", "la salida estandar ya lleva " + a_la_estandar + " -"};
    }
    std::vector<std::pair<std::string, Lugar>> casos;
    for (const std::string& caso : o.casos) casos.emplace_back(caso, lugar_de(caso));
    const std::optional<Lugar> medidas = o.ajustar ? std::optional(lugar_de(*o.ajustar)) : std::nullopt;
    const std::optional<Lugar> estandar = lugar_de(STDOUT_FILENO);
    for (const Escrito& e : escritos) {
        for (const auto& caso : casos) {
            if (e.lugar == caso.second) return ErrorDeUso{e.opcion, e.archivo + " es uno de los casos que se leen"};
        }
        if (e.lugar == medidas) return ErrorDeUso{e.opcion, e.archivo + " es el archivo de medidas"};
        if (e.lugar == estandar) return ErrorDeUso{e.opcion, e.archivo + " es adonde va la salida estandar"};
    }
    if (escritos.size() == 2 && escritos[0].lugar == escritos[1].lugar) {
        return ErrorDeUso{"--svg", "--csv y --svg nombran el mismo archivo " + escritos[1].archivo};
    }
    if (estandar) {
        for (const auto& caso : casos) {
            if (caso.second == *estandar) return ErrorDeUso{"", "la salida estandar va al caso " + caso.first + ", que se lee"};
        }
        if (*estandar == medidas) return ErrorDeUso{"", "la salida estandar va al archivo de medidas " + *o.ajustar};
    }
    return std::nullopt;
}

// The option that asks for the study.
std::string opcion(const Estudio& e) {
    struct Visita {
        const char* operator()(const Sencillo&) const { return ""; }
        const char* operator()(const Anillo&) const { return "--anillo"; }
        const char* operator()(const AnilloParcial&) const { return "--anillo-parcial"; }
        const char* operator()(const Fallados&) const { return "--fallado"; }
        const char* operator()(const AisladoresPara&) const { return "--aisladores-para"; }
        const char* operator()(const Ajuste&) const { return "--ajustar"; }
        const char* operator()(const Barrido&) const { return "--barrido"; }
    };
    return std::visit(Visita{}, e);
}

// Why the study does not fit the case, with where the command takes the tension it lacks.
Rechazo no_cabe(const Fuente& f, const Estudio& e, const cadena::Defecto& d) {
    if (d.clave == "tension_kv") return f.no_cabe(opcion(e), d.texto + " (--kv, --kv-linea, tension_kv o tension_linea_kv)");
    return f.no_cabe(opcion(e), d.texto);
}

// The run's study of the case (a fit with the measurements read for its n), or why it does not
// fit the case.
Leido<Estudio> estudio_de(const Fuente& f, const estudio::Orden& o, const std::optional<std::string>& medidas) {
    Estudio e = Sencillo{};
    if (o.anillo) {
        e = Anillo{};
    } else if (o.anillo_parcial) {
        e = AnilloParcial{*o.anillo_parcial};
    } else if (!o.fallados.empty()) {
        e = Fallados{o.fallados};
    } else if (o.aisladores_para) {
        e = AisladoresPara{*o.aisladores_para};
    } else if (o.ajustar) {
        auto leidas = leer_medidas(*medidas, *o.ajustar, f.caso.aisladores());
        if (auto* r = std::get_if<Rechazo>(&leidas)) return *r;
        e = Ajuste{std::get<std::vector<double>>(std::move(leidas)), o.ajuste};
    }
    if (auto d = comprobar(f.caso, e)) {
        // Measurements that cannot be this case's: the file of measurements is at fault.
        if (o.ajustar && d->clave == "medidas") return Rechazo{*o.ajustar, 0, d->texto};
        return no_cabe(f, e, *d);
    }
    return e;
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
// most 50 cases) is written at the end. The files are opened first, so that one that cannot be
// written is told before any case is computed.
int barrer(const std::vector<Fuente>& fuentes, const estudio::Orden& o) {
    const cadena::Barrido& b = o.barrido;
    std::size_t n_max = 1;
    for (const Fuente& f : fuentes) {
        const Estudio barrido = Barrido{b, {}};
        if (auto d = comprobar(f.caso, barrido)) return rechazo(no_cabe(f, barrido, *d));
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

    const bool con_texto = !es_estandar(o.csv) && !es_estandar(o.svg);
    std::optional<Escritura> tabla, dibujo;
    for (const auto& [archivo, escritura] : {std::pair{&o.csv, &tabla}, std::pair{&o.svg, &dibujo}}) {
        if (!*archivo || es_estandar(*archivo)) continue;
        escritura->emplace(**archivo);
        if (auto r = (*escritura)->abrir()) return rechazo(*r);
    }
    bool escrito = true;
    if (o.csv) {
        const std::string cabecera = csv_cabecera(resultado(0));
        escrito = tabla ? tabla->escribir(cabecera) : a_la_salida(cabecera);
    }

    struct Lote {
        std::vector<Resultado> resultados;
        std::string salida, tabla;
    };
    std::vector<Resultado> grafico;
    Progreso progreso(total);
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
            lote.salida = con_texto ? para_la_salida(lote.resultados, o, desde == 0) : std::string();
            lote.tabla = o.csv ? csv_filas(lote.resultados) : std::string();
        },
        [&](std::uint64_t hasta, Lote& lote) {
            escrito = escrito && a_la_salida(lote.salida);
            if (o.csv) escrito = escrito && (tabla ? tabla->escribir(lote.tabla) : a_la_salida(lote.tabla));
            if (o.svg) grafico.insert(grafico.end(), lote.resultados.begin(), lote.resultados.end());
            progreso.avanzar(hasta);
            return escrito;
        });
    if (o.svg && escrito) {
        const std::string dibujado = svg(grafico);
        if (dibujo) dibujo->escribir(dibujado);
        else a_la_salida(dibujado);
    }
    if (const int fallo = terminar_salida()) return fallo;
    // Subtle: both files are closed, which tells every failure of their writing, before either
    // is put in place.
    for (std::optional<Escritura>* e : {&tabla, &dibujo}) {
        if (*e) {
            if (auto r = (*e)->cerrar()) return rechazo(*r);
        }
    }
    for (std::optional<Escritura>* e : {&tabla, &dibujo}) {
        if (*e) {
            if (auto r = (*e)->terminar()) return rechazo(*r);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    limpiar_al_terminar();
    auto leida = estudio::leer_orden(std::vector<std::string>(argv + 1, argv + argc));
    if (auto* e = std::get_if<ErrorDeUso>(&leida)) return uso(*e);
    const estudio::Orden& orden = std::get<estudio::Orden>(leida);
    if (orden.ayuda) {
        a_la_salida(estudio::ayuda());
        return terminar_salida();
    }
    if (orden.version) {
        a_la_salida(estudio::version_texto);
        return terminar_salida();
    }
    if (auto e = comprobar_salidas(orden)) return uso(*e);

    std::vector<Fuente> fuentes;
    if (orden.casos.empty()) {
        // A study that finds n takes no --aisladores: the case is made of 2 and resized.
        OpcionesDeCaso opciones = orden.caso;
        if (orden.aisladores_para) opciones.aisladores = "2";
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
    std::vector<Estudio> por_caso;
    for (const Fuente& f : fuentes) {
        auto e = estudio_de(f, orden, medidas);
        if (auto* r = std::get_if<Rechazo>(&e)) return rechazo(*r);
        por_caso.push_back(std::move(std::get<Estudio>(e)));
    }
    std::vector<Resultado> resultados;
    resultados.reserve(fuentes.size());
    for (std::size_t i = 0; i < fuentes.size(); ++i) {
        resultados.push_back(calcular(fuentes[i].caso, por_caso[i]));
        for (const std::string& aviso : resultados.back().avisos) {
            std::fprintf(stderr, "%s: aviso: %s\n", programa, mensaje(fuentes[i].no_cabe(opcion(por_caso[i]), aviso)).c_str());
        }
    }

    std::vector<Salida> salidas;
    if (orden.csv) salidas.push_back({*orden.csv, csv(resultados)});
    if (orden.svg) salidas.push_back({*orden.svg, svg(resultados)});
    std::string estandar;
    if (const auto i = std::ranges::find(salidas, std::string("-"), &Salida::nombre); i != salidas.end()) {
        estandar = std::move(i->bytes);
        salidas.erase(i);
    } else {
        estandar = para_la_salida(resultados, orden, true);
    }
    if (auto r = escribir_enteros(salidas)) return rechazo(*r);
    a_la_salida(estandar);
    return terminar_salida();
}
