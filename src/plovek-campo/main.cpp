// plovek-campo: turns the geometry of a scene of conductors and dielectrics, or of a string of
// insulators with its cross-arm, conductor and rings, into its Maxwell capacitance matrix,
// potentials, charges and surface fields by a finite-element field solve; for a string, also
// the voltage share, the network of partial capacitances between its joints and the ladder.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "archivos/archivos.h"
#include "campo/cadena.h"
#include "campo/error.h"
#include "campo/hilos.h"
#include "formatos-campo/geometria.h"
#include "orden/orden.h"
#include "plovek-campo/barrido.h"
#include "plovek-campo/orden.h"

namespace {

using namespace archivos;
using orden::ErrorDeUso;

constexpr const char* programa = "plovek-campo";

// The geometry being solved, for the watch's message (empty until it is read).
std::string geometria_en_curso;

int uso(const ErrorDeUso& e) {
    const std::string mensaje = orden::mensaje_de_uso(programa, plovek_campo::uso_linea, e);
    std::fwrite(mensaje.data(), 1, mensaje.size(), stderr);
    return 2;
}

int rechazo(const std::string& texto) {
    std::fprintf(stderr, "%s: %s\n", programa, texto.c_str());
    return 1;
}

int rechazo(const Rechazo& r) { return rechazo(mensaje(r)); }

// An option that does not apply to the kind of geometry given: a misuse, status 2, as
// plovek-estudio's study refused for a network.
int no_se_aplica(const Rechazo& r) {
    rechazo(r);
    return 2;
}

// `-` as an output's name: standard output, which then carries that output alone.
bool es_estandar(const plovek_campo::Salida& s) { return s.archivo == "-"; }

// Standard output with every byte of `bytes`: 0, or 1 after its failure is reported.
int a_la_salida(const std::string& bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0) return 0;
    std::fprintf(stderr, "%s: (salida estandar): no se puede escribir: %s\n", programa, texto_de_error(errno).c_str());
    return 1;
}

// The files to make, with the option that names each: none may be the geometry read, nor two
// the same file, nor the file where standard output already goes, as the host tells by the file
// each name reaches. `-` is standard output, for one output alone, without --json.
std::optional<ErrorDeUso> comprobar_salidas(const plovek_campo::Orden& o) {
    const Lugar geometria = lugar_de(o.geometria);
    const std::optional<Lugar> estandar = lugar_de(STDOUT_FILENO);
    std::vector<std::pair<std::string, Lugar>> vistos;
    std::string a_la_estandar;
    for (const plovek_campo::Salida& salida : o.salidas) {
        const std::string opcion(salida.opcion);
        if (es_estandar(salida)) {
            if (!o.barrido.empty()) return ErrorDeUso{opcion, "un barrido lleva sus filas a la salida estandar: su grafico va a un archivo"};
            if (!a_la_estandar.empty()) return ErrorDeUso{opcion, "la salida estandar ya lleva " + a_la_estandar + " -"};
            a_la_estandar = opcion;
            continue;
        }
        const Lugar lugar = lugar_de(salida.archivo);
        if (lugar == geometria) return ErrorDeUso{opcion, salida.archivo + " es la geometria que se lee"};
        if (lugar == estandar) return ErrorDeUso{opcion, salida.archivo + " es adonde va la salida estandar"};
        for (const auto& [otra, visto] : vistos) {
            if (visto == lugar) return ErrorDeUso{opcion, otra + " y " + opcion + " nombran el mismo archivo " + salida.archivo};
        }
        vistos.emplace_back(opcion, lugar);
    }
    if (!a_la_estandar.empty() && o.json) return ErrorDeUso{"--json", "la salida estandar ya lleva " + a_la_estandar + " -"};
    if (estandar && *estandar == geometria) return ErrorDeUso{"", "la salida estandar va a la geometria " + o.geometria + ", que se lee"};
    return std::nullopt;
}

// The progress line of a solve on a terminal's standard error: the stage under way and the
// time of those done, and at the end the whole time.
class Progreso {
public:
    Progreso() : activo_(::isatty(STDERR_FILENO) == 1) {}

    bool activo() const { return activo_; }

    void etapa(campo::Etapa e) {
        cerrar_etapa();
        std::string hechas;
        for (int k = 0; k < static_cast<int>(e); ++k) {
            char t[48];
            std::snprintf(t, sizeof t, "%s%s %.2f s", hechas.empty() ? " (" : ", ", de_[k], segundos_[k]);
            hechas += t;
        }
        actual_ = static_cast<int>(e);
        desde_ = std::chrono::steady_clock::now();
        mostrar(std::string(nombres_[actual_]) + "..." + hechas + (hechas.empty() ? "" : ")"));
    }

    void terminar() {
        if (actual_ < 0) return;
        cerrar_etapa();
        actual_ = -1;
        double total = 0;
        for (double t : segundos_) total += t;
        mostrar(final_de("hecho en", total));
        std::fputc('\n', stderr);
    }

private:
    static constexpr const char* nombres_[] = {"construyendo la geometria", "mallando", "resolviendo"};
    static constexpr const char* de_[] = {"geometria", "malla", "solucion"};

    std::string final_de(const char* que, double total) const {
        char linea[160];
        std::snprintf(linea, sizeof linea, "%s %.2f s (%s %.2f s, %s %.2f s, %s %.2f s)", que, total, de_[0], segundos_[0],
                      de_[1], segundos_[1], de_[2], segundos_[2]);
        return linea;
    }

    void cerrar_etapa() {
        if (actual_ < 0) return;
        segundos_[actual_] += std::chrono::duration<double>(std::chrono::steady_clock::now() - desde_).count();
    }

    void mostrar(const std::string& texto) const {
        std::fprintf(stderr, "\r%s: %-66s", programa, texto.c_str());
        std::fflush(stderr);
    }

    bool activo_;
    int actual_ = -1;
    double segundos_[3] = {};
    std::chrono::steady_clock::time_point desde_{};
};

// The run, from the command line to the outputs; its status.
int ejecutar(int argc, char** argv) {
    auto leida = plovek_campo::leer_orden(std::vector<std::string>(argv + 1, argv + argc));
    if (auto* e = std::get_if<ErrorDeUso>(&leida)) return uso(*e);
    const plovek_campo::Orden& orden = std::get<plovek_campo::Orden>(leida);
    if (orden.ayuda) return a_la_salida(plovek_campo::ayuda());
    if (orden.version) return a_la_salida(std::string(plovek_campo::version_texto));
    if (auto e = comprobar_salidas(orden)) return uso(*e);

    auto bytes = leer_archivo(orden.geometria);
    if (auto* r = std::get_if<Rechazo>(&bytes)) return rechazo(*r);
    if (!orden.barrido.empty()) return plovek_campo::barrer(orden, std::get<std::string>(bytes));
    auto leido = formatos::leer_geometria(std::get<std::string>(bytes), orden.geometria);
    if (auto* r = std::get_if<Rechazo>(&leido)) return rechazo(*r);
    formatos::Geometria& g = std::get<formatos::Geometria>(leido);
    geometria_en_curso = orden.geometria;
    auto* discos = std::get_if<campo::CadenaDeDiscos>(&g.modelo);
    if (!discos) {
        if (orden.kv) {
            return no_se_aplica(
                Rechazo{orden.geometria, 0, "--kv: la tension es de una cadena; en una escena cada conductor da su potencial_kv"});
        }
        for (const plovek_campo::Salida& salida : orden.salidas) {
            if (!salida.formato.solo_de_cadena.empty()) {
                return no_se_aplica(Rechazo{orden.geometria, 0, std::string(salida.opcion) + ": " + std::string(salida.formato.solo_de_cadena)});
            }
        }
    }
    if (orden.kv) discos->tension_kv = orden.kv;

    // Subtle: every file is opened before the solve, so that one that cannot be made is told
    // before minutes of work, and none is put in place until all are written.
    std::vector<std::unique_ptr<Escritura>> escrituras(orden.salidas.size());
    bool con_campo = false;
    for (std::size_t k = 0; k < orden.salidas.size(); ++k) {
        const plovek_campo::Salida& salida = orden.salidas[k];
        con_campo = con_campo || salida.formato.con_campo;
        if (es_estandar(salida)) continue;
        escrituras[k] = std::make_unique<Escritura>(salida.archivo);
        if (auto r = escrituras[k]->abrir()) return rechazo(*r);
    }

    Progreso progreso;
    campo::Opciones opciones;
    opciones.malla = orden.malla;
    opciones.orden = orden.orden;
    opciones.con_campo = con_campo;
    if (progreso.activo()) opciones.avisar = [&progreso](campo::Etapa e) { progreso.etapa(e); };
    campo::Cotas cotas;
    cotas.error_max_pct = orden.error_max;
    cotas.tiempo_max_s = orden.tiempo_max;
    campo::Resultado escena;
    std::optional<campo::ResultadoCadena> de_cadena;
    try {
        if (discos) {
            de_cadena = campo::resolver_cadena_con_error(*discos, opciones, cotas);
        } else {
            escena = campo::resolver_con_error(std::get<campo::Escena>(g.modelo), opciones, cotas);
        }
    } catch (const campo::ErrorDeCampo& e) {
        progreso.terminar();
        return rechazo(formatos::mensaje_del_campo(g, e.what()));
    } catch (const std::bad_alloc&) {
        progreso.terminar();
        return rechazo(Rechazo{orden.geometria, 0, "el campo no se resuelve: la malla no cabe en la memoria"});
    }
    progreso.terminar();
    const campo::Resultado& resuelto = de_cadena ? de_cadena->campo : escena;
    if (resuelto.error_estimado && !resuelto.error_estimado->alcanzado) {
        std::fprintf(stderr, "%s: aviso: %s\n", programa, resuelto.error_estimado->aviso.c_str());
    }
    const formatos::Resolucion resolucion{
        g, de_cadena ? de_cadena->campo : escena, de_cadena ? &*de_cadena : nullptr, {orden.limite_campo, orden.margen}};

    std::string salida = orden.estandar(resolucion);
    for (std::size_t k = 0; k < escrituras.size(); ++k) {
        if (escrituras[k]) escrituras[k]->escribir(orden.salidas[k].formato.escribir(resolucion));
        else salida = orden.salidas[k].formato.escribir(resolucion);
    }
    // Subtle: every file is closed, which tells every failure of its writing, and standard
    // output is written whole, before any file is put in place: a run whose standard output
    // fails leaves the old files as they were.
    for (auto& e : escrituras) {
        if (!e) continue;
        if (auto r = e->cerrar()) return rechazo(*r);
    }
    if (const int fallo = a_la_salida(salida)) return fallo;
    for (auto& e : escrituras) {
        if (!e) continue;
        if (auto r = e->terminar()) return rechazo(*r);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    campo::limitar_hilos(argv);
    limpiar_al_terminar();
    // A factorisation that cannot have its memory ends the run, as a refusal, from the watch's
    // thread: the temporary files go, and nothing of the process unwinds under the solve.
    campo::vigilar_la_memoria([](double gb) {
        std::fprintf(stderr,
                     "%s: %s: el campo no se resuelve: la memoria se agota durante la factorizacion (%.3g GB, el limite del "
                     "espacio de direcciones)\n",
                     programa, geometria_en_curso.c_str(), gb);
        borrar_temporales();
        std::_Exit(1);
    });
    try {
        return ejecutar(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: no hay memoria bastante para seguir\n", programa);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: error interno (%s)\n", programa, e.what());
    } catch (...) {
        std::fprintf(stderr, "%s: error interno\n", programa);
    }
    return 1;
}
