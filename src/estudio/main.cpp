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
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "archivos/archivos.h"
#include "formatos/caso-toml.h"
#include "datos-plovek/datos-plovek.h"
#include "formatos/escritores.h"
#include "formatos/medidas.h"
#include "cadena/aisladores-para.h"
#include "cadena/barrido.h"
#include "estudio/orden.h"
#include "estudios/estudio.h"
#include "estudios/fichas.h"
#include "orden/orden.h"

namespace {

using namespace formatos;
using namespace archivos;
using namespace estudios;
using orden::ErrorDeUso;

constexpr const char* programa = "plovek-estudio";

int uso(const ErrorDeUso& e) {
    const std::string mensaje = orden::mensaje_de_uso(programa, estudio::uso_linea, e);
    std::fwrite(mensaje.data(), 1, mensaje.size(), stderr);
    return 2;
}

// A refusal with the status it ends the run with: 2 when the run asks a case for a study that
// its kind does not take (a network's, cadena::Culpa::red), a misuse; else 1.
struct Rehusado {
    Rechazo rechazo;
    int estado = 1;
};

int rechazo(const Rehusado& r) {
    std::fprintf(stderr, "%s: %s\n", programa, mensaje(r.rechazo).c_str());
    return r.estado;
}
int rechazo(const Rechazo& r) { return rechazo(Rehusado{r}); }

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
bool es_estandar(const estudio::Salida& s) { return s.archivo == "-"; }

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
        if (aisladores != 0 || caso.red || caso.aisladores() <= 2 || !cadena::uniforme(caso)) return;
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

Leido<cadena::Caso> leer_caso(const std::string& nombre, bool admite_sin_aisladores) {
    auto bytes = leer_archivo(nombre);
    if (auto* r = std::get_if<Rechazo>(&bytes)) return *r;
    const std::string& texto = std::get<std::string>(bytes);
    if (nombre.ends_with(".toml")) return leer_caso_toml(texto, nombre, admite_sin_aisladores);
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
    for (const estudio::Salida& s : o.salidas) {
        if (!es_estandar(s)) {
            escritos.push_back({s.opcion, s.archivo, lugar_de(s.archivo)});
        } else if (!a_la_estandar.empty()) {
            return ErrorDeUso{s.opcion, "la salida estandar ya lleva " + a_la_estandar + " -"};
        } else {
            a_la_estandar = s.opcion;
        }
    }
    if (!a_la_estandar.empty() && (o.json || o.resumen)) {
        return ErrorDeUso{o.json ? "--json" : "--resumen", "la salida estandar ya lleva " + a_la_estandar + " -"};
    }
    std::vector<std::pair<std::string, Lugar>> casos;
    for (const std::string& caso : o.casos) casos.emplace_back(caso, lugar_de(caso));
    const std::optional<Lugar> medidas = o.medidas ? std::optional(lugar_de(*o.medidas)) : std::nullopt;
    const std::optional<Lugar> estandar = lugar_de(STDOUT_FILENO);
    for (const Escrito& e : escritos) {
        for (const auto& caso : casos) {
            if (e.lugar == caso.second) return ErrorDeUso{e.opcion, e.archivo + " es uno de los casos que se leen"};
        }
        if (e.lugar == medidas) return ErrorDeUso{e.opcion, e.archivo + " es el archivo de medidas"};
        if (e.lugar == estandar) return ErrorDeUso{e.opcion, e.archivo + " es adonde va la salida estandar"};
    }
    for (std::size_t j = 1; j < escritos.size(); ++j) {
        for (std::size_t i = 0; i < j; ++i) {
            if (escritos[i].lugar == escritos[j].lugar) {
                return ErrorDeUso{escritos[j].opcion,
                                  escritos[i].opcion + " y " + escritos[j].opcion + " nombran el mismo archivo " + escritos[j].archivo};
            }
        }
    }
    if (estandar) {
        for (const auto& caso : casos) {
            if (caso.second == *estandar) return ErrorDeUso{"", "la salida estandar va al caso " + caso.first + ", que se lee"};
        }
        if (*estandar == medidas) return ErrorDeUso{"", "la salida estandar va al archivo de medidas " + *o.medidas};
    }
    return std::nullopt;
}

// The option that asks for the study.
std::string opcion(const Estudio& e) { return std::string(ficha_de(e).opcion); }

// Why the study does not fit the case, with where the command takes the tension it lacks.
Rehusado no_cabe(const Fuente& f, const Estudio& e, const cadena::Defecto& d) {
    const int estado = d.culpa == cadena::Culpa::red ? 2 : 1;
    if (d.culpa == cadena::Culpa::tension) {
        return {f.no_cabe(opcion(e), d.texto + " (--kv, --kv-linea, tension_kv o tension_linea_kv)"), estado};
    }
    return {f.no_cabe(opcion(e), d.texto), estado};
}

// The run's study of the case (with the measurements it takes read for the case's n), or why it
// does not fit the case.
std::variant<Estudio, Rehusado> estudio_de(const Fuente& f, const estudio::Orden& o, const std::optional<std::string>& medidas) {
    Estudio e = o.estudio;
    if (o.medidas) {
        // A network that does not take the study is told so before its measurements are read.
        if (auto d = en_red(f.caso, e)) return no_cabe(f, e, *d);
        auto leidas = leer_medidas(*medidas, *o.medidas, f.caso.aisladores());
        if (auto* r = std::get_if<Rechazo>(&leidas)) return Rehusado{*r};
        for (const Parametro& p : ficha_de(e).parametros) {
            if (p.toma == Toma::medidas) p.poner(e, std::get<std::vector<double>>(std::move(leidas)));
        }
    }
    if (auto d = comprobar(f.caso, e)) {
        // Measurements that cannot be this case's: the file of measurements is at fault.
        if (d->culpa == cadena::Culpa::medidas) return Rehusado{Rechazo{*o.medidas, 0, d->texto}};
        return no_cabe(f, e, *d);
    }
    return e;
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

// True when the run writes its text, JSON Lines or summary: standard output carries no file of
// results.
bool con_texto(const estudio::Orden& o) { return std::none_of(o.salidas.begin(), o.salidas.end(), es_estandar); }

// What the cases of a run give, formatted case by case: for standard output (text, JSON Lines
// or the summary) and for each file of results, its text and its writer, which keeps what is
// not text (made at the first case). A chunk of a sweep formats its cases on a worker.
struct Formateado {
    std::string salida;
    std::vector<std::string> textos;
    std::vector<std::unique_ptr<formatos::Escritor>> escritores;

    void clear() {
        salida.clear();
        for (std::string& t : textos) t.clear();
        escritores.clear();
    }

    void reservar(std::size_t bytes, const estudio::Orden& o) {
        if (con_texto(o) && (!o.resumen || o.json)) salida.reserve(o.resumen ? bytes / 8 : bytes);
        textos.resize(o.salidas.size());
        for (std::size_t i = 0; i < o.salidas.size(); ++i) {
            if (o.salidas[i].formato->bytes_por_aislador > 0) textos[i].reserve(bytes);
        }
    }

    // The case's text after the cases before it (`primero` when none), handed in blocks to
    // a_salida and to the a_los_archivos of each file when they are given.
    void anadir(const Resultado& r, const estudio::Orden& o, bool primero, const Vaciar& a_salida = nullptr,
                std::span<const Vaciar> a_los_archivos = {}) {
        if (!con_texto(o)) {
        } else if (o.json) {
            salida += json_lines(std::span(&r, 1), o.resumen);
        } else if (o.resumen) {
            resumen(salida, r);
        } else {
            if (!primero) salida += '\n';
            texto(salida, r, a_salida);
        }
        textos.resize(o.salidas.size());
        if (escritores.empty()) {
            for (const estudio::Salida& s : o.salidas) escritores.push_back(s.formato->escritor());
        }
        for (std::size_t i = 0; i < escritores.size(); ++i) {
            escritores[i]->anadir(textos[i], r, a_los_archivos.empty() ? nullptr : a_los_archivos[i]);
        }
    }
};

// The outputs of a run, written as its cases are computed, so that memory holds only the cases
// in flight: standard output in order; each file of results through a temporary file (or
// standard output, for `-`), what its writer keeps (the few points of each series of a chart)
// written at the end, all put in place once everything is written, whole or not at all.
class Salidas {
public:
    Salidas(const estudio::Orden& o, std::vector<std::string> barridos)
        : o_(o), barridos_(std::move(barridos)), escrituras_(o.salidas.size()) {
        for (std::size_t i = 0; i < o.salidas.size(); ++i) {
            escritores_.push_back(o.salidas[i].formato->escritor());
            a_los_archivos_.push_back([this, i](std::string& s) {
                al_archivo(i, s);
                s.clear();
            });
        }
    }
    Salidas(const Salidas&) = delete;
    Salidas& operator=(const Salidas&) = delete;

    // Opens the files, so that one that cannot be written is told before any case is
    // computed, and writes the headers. Precondition: every case has been checked.
    std::optional<Rechazo> abrir() {
        for (std::size_t i = 0; i < o_.salidas.size(); ++i) {
            if (es_estandar(o_.salidas[i])) continue;
            escrituras_[i] = std::make_unique<Escritura>(o_.salidas[i].archivo);
            if (auto r = escrituras_[i]->abrir()) return r;
        }
        for (std::size_t i = 0; i < o_.salidas.size(); ++i) al_archivo(i, escritores_[i]->cabecera(barridos_));
        if (con_texto(o_) && o_.resumen && !o_.json) a_la_salida(resumen_cabecera(barridos_));
        return std::nullopt;
    }

    // Formats the case and writes it, in blocks; false once an output has failed.
    bool caso(const Resultado& r) {
        const Vaciar a_salida = [this](std::string& s) {
            if (escrito_) escrito_ = a_la_salida(s);
            s.clear();
        };
        formateado_.clear();
        formateado_.anadir(r, o_, primero_, a_salida, a_los_archivos_);
        return escribir(formateado_);
    }

    // Writes what was formatted elsewhere; false once an output has failed.
    bool escribir(Formateado& f) {
        if (escrito_ && !f.salida.empty()) escrito_ = a_la_salida(f.salida);
        for (std::size_t i = 0; i < f.textos.size(); ++i) al_archivo(i, f.textos[i]);
        for (std::size_t i = 0; i < f.escritores.size(); ++i) escritores_[i]->juntar(*f.escritores[i]);
        primero_ = false;
        return escrito_;
    }

    // The status of the run: the ends of the files (the chart) written once the cases are, then
    // standard output, then the files put in place.
    int terminar() {
        for (std::size_t i = 0; escrito_ && i < escritores_.size(); ++i) al_archivo(i, escritores_[i]->final());
        if (const int fallo = terminar_salida()) return fallo;
        // Subtle: every file is closed, which tells every failure of its writing, before any is
        // put in place.
        for (const auto& e : escrituras_) {
            if (e) {
                if (auto r = e->cerrar()) return rechazo(*r);
            }
        }
        for (const auto& e : escrituras_) {
            if (e) {
                if (auto r = e->terminar()) return rechazo(*r);
            }
        }
        return 0;
    }

private:
    // The bytes of file i to it, or to standard output for `-`; a failure of a file stops the
    // run as one of standard output does.
    void al_archivo(std::size_t i, std::string_view bytes) {
        if (!escrito_ || bytes.empty()) return;
        escrito_ = escrituras_[i] ? escrituras_[i]->escribir(bytes) : a_la_salida(bytes);
    }

    const estudio::Orden& o_;
    std::vector<std::string> barridos_;
    std::vector<std::unique_ptr<Escritura>> escrituras_;
    std::vector<std::unique_ptr<formatos::Escritor>> escritores_;
    std::vector<Vaciar> a_los_archivos_;
    Formateado formateado_;
    bool primero_ = true, escrito_ = true;
};

// A sweep: every combination for every case, computed on all cores in chunks and written in
// order as each chunk is ready; a long case is formatted as it is written.
int barrer(const std::vector<Fuente>& fuentes, const estudio::Orden& o) {
    const cadena::Barrido& b = std::get<Barrido>(o.estudio).barrido;
    std::vector<cadena::Caso> casos;
    for (const Fuente& f : fuentes) {
        casos.push_back(f.completa().caso);
        const Estudio barrido = Barrido{b, {}};
        if (auto d = comprobar(casos.back(), barrido)) return rechazo(no_cabe(f, barrido, *d));
    }
    std::vector<std::string> nombres;
    for (const cadena::Eje& e : b.ejes) nombres.emplace_back(cadena::nombre(e.parametro));
    Salidas salidas(o, nombres);
    if (auto r = salidas.abrir()) return rechazo(*r);

    struct Lote : Formateado {
        bool diferido = false, reservado = false;
        void clear() {
            Formateado::clear();
            diferido = false;
        }
    };
    // Chunks whose outputs grow with the insulators (the text's rows of up to about 128 bytes for
    // each, and the files') are made small enough that all those held at once (one per thread and
    // two) stay within a block.
    std::uint64_t por_aislador = o.resumen ? 0 : 128;
    for (const estudio::Salida& s : o.salidas) por_aislador += s.formato->bytes_por_aislador;
    const bool largas = por_aislador > 0;
    const std::uint64_t hilos = std::max(1u, std::thread::hardware_concurrency());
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
                if (largas && !lote.reservado) {
                    lote.reservar(por_trozo * 80, o);
                    lote.reservado = true;
                }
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

    const bool barrido = std::holds_alternative<Barrido>(orden.estudio);
    // A study that finds n takes a case without it.
    const bool sin_aisladores = ficha_de(orden.estudio).busca_aisladores;
    std::optional<std::string> medidas;
    if (orden.medidas) {
        auto bytes = leer_archivo(*orden.medidas);
        if (auto* r = std::get_if<Rechazo>(&bytes)) return rechazo(*r);
        medidas = std::move(std::get<std::string>(bytes));
    }
    // Each case is checked with its study as it is read, before anything is written, and then
    // held small (see Fuente) until its turn.
    std::vector<Fuente> fuentes;
    std::vector<Estudio> por_caso;
    const auto anadir = [&](cadena::Caso caso, std::string archivo) -> std::optional<Rehusado> {
        Fuente f{std::move(caso), std::move(archivo), 0};
        if (orden.kv) f.caso.tension_kv = orden.kv;
        if (!barrido) {
            auto e = estudio_de(f, orden, medidas);
            if (auto* r = std::get_if<Rehusado>(&e)) return *r;
            por_caso.push_back(std::move(std::get<Estudio>(e)));
        }
        f.compactar();
        fuentes.push_back(std::move(f));
        return std::nullopt;
    };
    if (orden.casos.empty()) {
        auto caso = caso_de_opciones(orden.caso, Procedencia::opciones, sin_aisladores);
        if (auto* e = std::get_if<ErrorDeUso>(&caso)) return uso(*e);
        if (auto r = anadir(std::move(std::get<cadena::Caso>(caso)), "")) return rechazo(*r);
    }
    for (const std::string& nombre : orden.casos) {
        auto caso = leer_caso(nombre, sin_aisladores);
        if (auto* r = std::get_if<Rechazo>(&caso)) return rechazo(*r);
        if (auto r = anadir(std::move(std::get<cadena::Caso>(caso)), nombre)) return rechazo(*r);
    }
    if (barrido) return barrer(fuentes, orden);

    Salidas salidas(orden, {});
    if (auto r = salidas.abrir()) return rechazo(*r);
    // Subtle: the arrays of a long case are allocated again for each case; kept in the heap
    // rather than mapped and unmapped each time, their pages are not faulted in afresh.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    for (std::size_t i = 0; i < fuentes.size(); ++i) {
        const Resultado r = calcular(fuentes[i].completa().caso, por_caso[i]);
        for (const std::string& aviso : r.avisos) {
            std::fprintf(stderr, "%s: aviso: %s\n", programa, mensaje(fuentes[i].no_cabe(opcion(por_caso[i]), aviso)).c_str());
        }
        if (!salidas.caso(r)) break;
    }
    return salidas.terminar();
}
