// plovek-estudio: computes how the voltage of the line conductor divides along strings of
// insulators given by case files, plovek data files or options, runs the studies of a designer
// on them (rings, failed insulators, sweeps, the insulators a tension needs, the fit to
// measurements), and writes the results as text, JSON Lines, a table and a chart.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "archivos/archivos.h"
#include "formatos/caso-toml.h"
#include "formatos/datos-plovek.h"
#include "formatos/escritores.h"
#include "formatos/medidas.h"
#include "cadena/aisladores-para.h"
#include "cadena/anillo-parcial.h"
#include "cadena/barrido.h"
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

int salida_fallida() {
    std::fprintf(stderr, "%s: (salida estandar): no se puede escribir\n", programa);
    return 1;
}

// A case and where it came from: its file, or none for the case of the options.
struct Fuente {
    cadena::Caso caso;
    std::string archivo;
    // When not 0, the case has these insulators, each of its values one along the whole string,
    // and `caso` holds one of each: a run of many long cases holds them small.
    int aisladores = 0;

    // The refusal of an option's value that does not fit this case.
    Rechazo no_cabe(const std::string& opcion, const std::string& texto) const {
        if (archivo.empty()) return Rechazo{opcion, 0, texto};
        return Rechazo{archivo, 0, opcion + ": " + texto};
    }

    void compactar() {
        if (aisladores != 0 || caso.aisladores() <= 2 || !cadena::uniforme(caso)) return;
        aisladores = caso.aisladores();
        for (std::vector<double>* v : {&caso.C, &caso.CT, &caso.CC, &caso.G}) {
            if (!v->empty()) *v = std::vector<double>(1, v->front());
        }
    }

    // The source with its case whole.
    Fuente completa() const {
        Fuente f{caso, archivo, 0};
        if (aisladores == 0) return f;
        const auto n = static_cast<std::size_t>(aisladores);
        for (auto [v, cuantos] : {std::pair{&f.caso.C, n}, {&f.caso.CT, n - 1}, {&f.caso.CC, n - 1}, {&f.caso.G, n}}) {
            if (!v->empty()) v->assign(cuantos, v->front());
        }
        return f;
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
        auto ajuste = cadena::ajustar(caso, std::get<std::vector<double>>(leidas), caso.tension_kv.value_or(1.0), o.ajuste);
        return calcular_ajuste(caso, std::move(ajuste));
    }
    return calcular(caso, o.anillo);
}

// What a refused study says for the case, from the checks of each study: found before anything
// is written.
std::optional<Rechazo> comprobar_estudio(const Fuente& f, const estudio::Orden& o, const std::optional<std::string>& medidas) {
    const cadena::Caso& caso = f.caso;
    const int n = caso.aisladores();
    if (o.anillo) {
        if (auto e = anillo_no_cabe(caso)) return f.no_cabe("--anillo", *e);
    }
    if (o.anillo_parcial) {
        if (auto e = cadena::comprobar_anillo_parcial(n, *o.anillo_parcial)) return f.no_cabe("--anillo-parcial", *e);
    }
    if (!o.fallados.empty()) {
        if (auto e = cadena::comprobar_fallados(n, o.fallados)) return f.no_cabe("--fallado", *e);
    }
    if (o.aisladores_para) {
        auto encontrado = con_aisladores_para(caso, *o.aisladores_para, "--kv o tension_kv");
        if (auto* e = std::get_if<std::string>(&encontrado)) return f.no_cabe("--aisladores-para", *e);
    }
    if (o.ajustar) {
        if (auto e = cadena::comprobar_ajuste(caso, o.ajuste)) return f.no_cabe("--ajustar", *e);
        auto leidas = leer_medidas(*medidas, *o.ajustar, n);
        if (auto* r = std::get_if<Rechazo>(&leidas)) return *r;
    }
    return std::nullopt;
}

// A case of more insulators than this is formatted in blocks as it is written, not whole.
constexpr int en_partes = 16384;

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

// What the cases of a run give, formatted case by case: for standard output (text, JSON Lines
// or the summary) and the table's rows. A chunk of a sweep formats its cases on a worker.
struct Formateado {
    std::string salida, tabla;
    formatos::Grafico grafico;

    void clear() {
        salida.clear();
        tabla.clear();
        grafico = {};
    }

    void reservar(std::size_t bytes, const estudio::Orden& o) {
        if (!o.resumen || o.json) salida.reserve(o.resumen ? bytes / 8 : bytes);
        if (o.csv) tabla.reserve(bytes);
    }

    // The case's text after the cases before it (`primero` when none), handed in blocks to
    // a_salida and a_tabla when they are given.
    void anadir(const Resultado& r, const estudio::Orden& o, bool primero, const Vaciar& a_salida = nullptr,
                const Vaciar& a_tabla = nullptr) {
        if (o.json) {
            salida += json_lines(std::span(&r, 1), o.resumen);
        } else if (o.resumen) {
            resumen(salida, r);
        } else {
            if (!primero) salida += '\n';
            texto(salida, r, a_salida);
        }
        if (o.csv) csv_filas(tabla, r, a_tabla);
        if (o.svg) grafico.anadir(r);
    }
};

// The outputs of a run, written as its cases are computed, so that memory holds only the cases
// in flight: standard output in order, the table through a temporary file put in place at the
// end (whole or not at all), the chart from the few points of each series, written at the end.
class Salidas {
public:
    Salidas(const estudio::Orden& o, std::vector<std::string> barridos) : o_(o), barridos_(std::move(barridos)) {}

    // Opens the table's file and writes the headers. Precondition: every case has been checked.
    std::optional<Rechazo> abrir() {
        if (o_.csv) {
            tabla_.emplace(*o_.csv);
            if (auto r = tabla_->abrir()) return r;
            tabla_->escribir(csv_cabecera(barridos_));
        }
        if (o_.resumen && !o_.json) a_la_salida(resumen_cabecera(barridos_));
        return std::nullopt;
    }

    // Formats the case and writes it, in blocks; false once standard output has failed.
    bool caso(const Resultado& r) {
        const Vaciar a_salida = [this](std::string& s) {
            a_la_salida(s);
            s.clear();
        };
        const Vaciar a_tabla = [this](std::string& s) {
            tabla_->escribir(s);
            s.clear();
        };
        formateado_.clear();
        formateado_.anadir(r, o_, primero_, a_salida, o_.csv ? a_tabla : nullptr);
        primero_ = false;
        return escribir(formateado_);
    }

    // Writes what was formatted elsewhere; false once standard output has failed.
    bool escribir(Formateado& f) {
        a_la_salida(f.salida);
        if (tabla_) tabla_->escribir(f.tabla);
        grafico_.juntar(f.grafico);
        primero_ = false;
        return escrito_;
    }

    // The status of the run: the table and the chart put in place once standard output is written.
    int terminar() {
        if (std::fflush(stdout) != 0 || !escrito_) return salida_fallida();
        if (tabla_) {
            if (auto r = tabla_->terminar()) return rechazo(*r);
        }
        if (o_.svg) {
            const Salida s{*o_.svg, grafico_.svg()};
            if (auto r = escribir_enteros({&s, 1})) return rechazo(*r);
        }
        return 0;
    }

private:
    void a_la_salida(std::string_view bytes) {
        if (escrito_ && !bytes.empty()) escrito_ = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    }

    const estudio::Orden& o_;
    std::vector<std::string> barridos_;
    std::optional<Escritura> tabla_;
    formatos::Grafico grafico_;
    Formateado formateado_;
    bool primero_ = true, escrito_ = true;
};

// A sweep: every combination for every case, computed on all cores in chunks and written in
// order as each chunk is ready; a long case is formatted as it is written.
int barrer(const std::vector<Fuente>& fuentes, const estudio::Orden& o) {
    const cadena::Barrido& b = o.barrido;
    std::vector<cadena::Caso> casos;
    for (const Fuente& f : fuentes) {
        casos.push_back(f.completa().caso);
        if (auto e = cadena::comprobar_barrido(b, casos.back())) return rechazo(f.no_cabe("--barrido", *e));
    }
    std::vector<std::string> nombres;
    for (const cadena::Eje& e : b.ejes) nombres.emplace_back(cadena::nombre(e.parametro));
    Salidas salidas(o, nombres);
    if (auto r = salidas.abrir()) return rechazo(*r);

    struct Lote : Formateado {
        bool diferido = false;
        void clear() {
            Formateado::clear();
            diferido = false;
        }
    };
    // Chunks whose outputs grow with the insulators (rows of up to about 128 bytes for each) are
    // made small enough that all those held at once (one per thread and two) stay within a block.
    const bool largas = o.csv || !o.resumen;
    const std::uint64_t hilos = std::max(1u, std::thread::hardware_concurrency());
    const std::uint64_t por_aislador = 128 * ((o.csv ? 1 : 0) + (o.resumen ? 0 : 1));
    const std::uint64_t por_trozo =
        largas ? std::max<std::uint64_t>(64, bloque / ((hilos + 2) * por_aislador)) : cadena::aisladores_por_trozo;
    Progreso progreso(b.casos() * casos.size());
    cadena::barrer<Resultado, Lote>(
        casos, b,
        [&](std::uint64_t i, std::span<const double> valores, Resultado& r, Lote& lote) {
            r.barrido.resize(valores.size());
            for (std::size_t j = 0; j < valores.size(); ++j) r.barrido[j] = {nombres[j], valores[j]};
            if (largas && r.caso.aisladores() > en_partes) {
                lote.diferido = true;  // alone in its chunk: it has more than por_trozo insulators
            } else {
                // Subtle: storage made to the chunk's measure once, not doubled past it.
                if (largas && lote.salida.capacity() == 0) lote.reservar(por_trozo * 80, o);
                lote.anadir(r, o, i == 0);
            }
        },
        [&](std::uint64_t hasta, Resultado& ultimo, Lote& lote) {
            const bool escrito = lote.diferido ? salidas.caso(ultimo) : salidas.escribir(lote);
            progreso.avanzar(hasta);
            return escrito;
        },
        por_trozo);
    return salidas.terminar();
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

    std::vector<Fuente> fuentes;
    if (orden.casos.empty()) {
        // A study that finds n needs no --aisladores: the case is made of 2 and resized.
        OpcionesDeCaso opciones = orden.caso;
        if (orden.aisladores_para && !opciones.aisladores) opciones.aisladores = "2";
        auto caso = caso_de_opciones(opciones);
        if (auto* e = std::get_if<ErrorDeUso>(&caso)) return uso(*e);
        fuentes.push_back({std::move(std::get<cadena::Caso>(caso)), "", 0});
    }
    for (const std::string& nombre : orden.casos) {
        auto caso = leer_caso(nombre, orden.aisladores_para.has_value());
        if (auto* r = std::get_if<Rechazo>(&caso)) return rechazo(*r);
        fuentes.push_back({std::move(std::get<cadena::Caso>(caso)), nombre, 0});
        fuentes.back().compactar();
    }
    for (Fuente& f : fuentes) {
        if (orden.kv) f.caso.tension_kv = orden.kv;
    }
    if (!orden.barrido.ejes.empty()) return barrer(fuentes, orden);

    std::optional<std::string> medidas;
    if (orden.ajustar) {
        auto bytes = leer_archivo(*orden.ajustar);
        if (auto* r = std::get_if<Rechazo>(&bytes)) return rechazo(*r);
        medidas = std::move(std::get<std::string>(bytes));
    }
    for (const Fuente& f : fuentes) {
        if (auto r = comprobar_estudio(f.completa(), orden, medidas)) return rechazo(*r);
    }
    Salidas salidas(orden, {});
    if (auto r = salidas.abrir()) return rechazo(*r);
    for (const Fuente& f : fuentes) {
        auto r = estudiar(f.completa(), orden, medidas);
        if (auto* rechazado = std::get_if<Rechazo>(&r)) return rechazo(*rechazado);
        if (!salidas.caso(std::get<Resultado>(r))) break;
    }
    return salidas.terminar();
}
