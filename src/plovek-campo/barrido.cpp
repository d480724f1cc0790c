// The sweep of a geometry: its points solved in turn, in one process (gmsh's model is global:
// one solve at a time), each row written as soon as its point is done.
#include "plovek-campo/barrido.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "archivos/archivos.h"
#include "campo/error.h"
#include "campo/hilos.h"
#include "formatos-campo/barrido-campo.h"
#include "formatos-campo/barrido-geometria.h"
#include "formatos-campo/campo-caso.h"
#include "formatos-campo/campo-json.h"
#include "formatos/numeros.h"

namespace plovek_campo {
namespace {

using archivos::Rechazo;

constexpr const char* programa = "plovek-campo";

int rechazo(const std::string& texto) {
    std::fprintf(stderr, "%s: %s\n", programa, texto.c_str());
    return 1;
}

int uso(const orden::ErrorDeUso& e) {
    const std::string mensaje = orden::mensaje_de_uso(programa, uso_linea, e);
    std::fwrite(mensaje.data(), 1, mensaje.size(), stderr);
    return 2;
}

// Standard output with every byte of `bytes`, at once: false after its failure is reported.
bool a_la_salida(const std::string& bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0) return true;
    std::fprintf(stderr, "%s: (salida estandar): no se puede escribir: %s\n", programa, archivos::texto_de_error(errno).c_str());
    return false;
}

// The folder of --casos, made when it is not there.
std::optional<Rechazo> carpeta(const std::string& nombre) {
    if (::mkdir(nombre.c_str(), 0777) == 0) return std::nullopt;
    const int error = errno;
    struct stat st {};
    if (error == EEXIST && ::stat(nombre.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return std::nullopt;
        return Rechazo{nombre, 0, "no es una carpeta"};
    }
    return Rechazo{nombre, 0, "no se puede hacer la carpeta: " + archivos::texto_de_error(error)};
}

// A file written whole or not at all.
std::optional<Rechazo> escribir_entero(const std::string& nombre, const std::string& bytes) {
    archivos::Escritura e(nombre);
    if (auto r = e.abrir()) return r;
    e.escribir(bytes);
    if (auto r = e.cerrar()) return r;
    return e.terminar();
}

// The name of a point's network: its keys and values, "anillo.radio=150,anillo.tubo=30.toml".
std::string nombre_de_punto(const std::vector<std::string>& claves, const std::vector<double>& valores) {
    std::string s;
    for (std::size_t e = 0; e < claves.size(); ++e) s += (e ? "," : "") + claves[e] + "=" + formatos::corto(valores[e]);
    return s + ".toml";
}

// The progress at a terminal: the points done of those to do, and the time left at the pace so
// far.
class Avance {
public:
    explicit Avance(std::size_t puntos) : activo_(::isatty(STDERR_FILENO) == 1), puntos_(puntos) {}
    void hechos(std::size_t k) {
        if (!activo_) return;
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - desde_).count();
        std::string resto;
        if (k > 0 && k < puntos_) {
            resto =
                ", quedan unos " + std::to_string(static_cast<long>(s / static_cast<double>(k) * static_cast<double>(puntos_ - k))) + " s";
        }
        std::fprintf(stderr, "\r%s: %zu de %zu puntos%s\033[K", programa, k, puntos_, resto.c_str());
        std::fflush(stderr);
        mostrado_ = true;
    }
    void borrar() {
        if (!activo_ || !mostrado_) return;
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
        mostrado_ = false;
    }

private:
    bool activo_;
    bool mostrado_ = false;
    std::size_t puntos_;
    std::chrono::steady_clock::time_point desde_ = std::chrono::steady_clock::now();
};

// A point computed, as it goes from a worker to the sweep and is kept in --continuar: its row
// (one JSON line), the network's case file of a string, and the warning of an error bound not
// reached.
struct Hecho {
    std::string fila;
    std::string caso;
    std::string aviso;
};

// The record of a point: one JSON line that names what it was computed from (`clave`).
std::string registro(const Hecho& h, const std::string& clave) {
    formatos::ObjetoJson o{{"clave", clave}, {"fila", formatos::ObjetoJson::parse(h.fila)}, {"caso", h.caso}, {"aviso", h.aviso}};
    return formatos::linea_json(o);
}

std::optional<Hecho> de_registro(const std::string& texto, const std::string& clave) {
    const auto o = formatos::ObjetoJson::parse(texto, nullptr, false);
    if (o.is_discarded() || !o.is_object() || !o.contains("clave") || o["clave"] != clave) return std::nullopt;
    if (!o.contains("fila") || !o["fila"].is_object() || !o.contains("caso") || !o["caso"].is_string() || !o.contains("aviso") ||
        !o["aviso"].is_string()) {
        return std::nullopt;
    }
    return Hecho{formatos::linea_json(o["fila"]), o["caso"].get<std::string>(), o["aviso"].get<std::string>()};
}

// What a point's result depends on: the program's version, the options of its solve and of its
// margins, the geometry's text and the point's values.
std::string clave_de(const Orden& o, const std::string& texto, const std::vector<std::string>& claves, const std::vector<double>& valores) {
    std::string s(version_texto);
    s += "malla=" + std::string(campo::nombre_de_malla(o.malla)) + " orden=" + std::to_string(o.orden) +
         " error_max=" + formatos::corto(o.error_max) + " tiempo_max=" + (o.tiempo_max ? formatos::corto(*o.tiempo_max) : "") +
         " kv=" + (o.kv ? formatos::corto(*o.kv) : "") + " limite_campo=" + (o.limite_campo ? formatos::corto(*o.limite_campo) : "") +
         " margen=" + formatos::corto(o.margen) + "\n";
    for (std::size_t e = 0; e < claves.size(); ++e) s += claves[e] + "=" + formatos::corto(valores[e]) + "\n";
    return s + texto;
}

// The file of a point in --continuar: the 64-bit FNV-1a hash of what it depends on, whose whole
// text the file holds to tell two points of one hash apart.
std::string archivo_de(const std::string& carpeta, const std::string& clave) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : clave) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char nombre[32];
    std::snprintf(nombre, sizeof nombre, "%016llx.json", static_cast<unsigned long long>(h));
    return carpeta + "/" + nombre;
}

// Solves one point: its row, its network's case file and the warning of a bound not reached.
Hecho calcular(const Orden& orden, const formatos::GeometriaBarrida& geometria, const std::vector<std::string>& claves,
               const std::vector<double>& valores) {
    campo::Opciones opciones;
    opciones.malla = orden.malla;
    opciones.orden = orden.orden;
    campo::Cotas cotas;
    cotas.error_max_pct = orden.error_max;
    cotas.tiempo_max_s = orden.tiempo_max;
    Hecho h;
    auto punto = geometria.con_valores(valores);
    formatos::FilaDeBarrido fila;
    if (auto* r = std::get_if<Rechazo>(&punto)) {
        fila = formatos::fila_fallida(valores, archivos::mensaje(*r));
    } else {
        formatos::Geometria& g = std::get<formatos::Geometria>(punto);
        auto* discos = std::get_if<campo::CadenaDeDiscos>(&g.modelo);
        if (discos && orden.kv) discos->tension_kv = orden.kv;
        try {
            campo::Resultado escena;
            std::optional<campo::ResultadoCadena> rc;
            if (discos) rc = campo::resolver_cadena_con_error(*discos, opciones, cotas);
            else escena = campo::resolver_con_error(std::get<campo::Escena>(g.modelo), opciones, cotas);
            const campo::Resultado& resuelto = rc ? rc->campo : escena;
            const formatos::Resolucion resolucion{g, resuelto, rc ? &*rc : nullptr, {orden.limite_campo, orden.margen}};
            fila = formatos::fila_de(resolucion, valores);
            if (resuelto.error_estimado && !resuelto.error_estimado->alcanzado) h.aviso = resuelto.error_estimado->aviso;
            if (rc && !orden.casos.empty()) h.caso = formatos::caso_de_red(resolucion);
        } catch (const campo::ErrorDeCampo& e) {
            fila = formatos::fila_fallida(valores, formatos::mensaje_del_campo(g, e.what()));
        } catch (const std::exception& e) {
            fila = formatos::fila_fallida(
                valores, archivos::mensaje(Rechazo{orden.geometria, 0, std::string("el campo no se resuelve: ") + e.what()}));
        }
    }
    h.fila = formatos::json_de_fila(claves, fila);
    return h;
}

// A worker process: one point solved in a child of the sweep, its record read back through a
// pipe. The child dies with the sweep (a Ctrl-C or a kill of the sweep leaves none behind).
struct Trabajo {
    std::size_t punto;
    pid_t pid;
    int fd;
    std::string leido;
};

std::optional<Trabajo> lanzar(std::size_t punto, const std::function<std::string()>& tarea) {
    int tubo[2];
    if (::pipe(tubo) != 0) return std::nullopt;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t padre = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(tubo[0]);
        ::close(tubo[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(tubo[0]);
        // Subtle: the sweep's own handlers would remove its files' temporaries: a worker's
        // signal, abort or exit ends the worker alone.
        for (int senal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGABRT}) std::signal(senal, SIG_DFL);
        archivos::olvidar_temporales();
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != padre) ::_exit(1);
        // The sweep's watch of the memory is a thread, which the worker has not: its own.
        campo::vigilar_la_memoria([](double) { ::_exit(1); });
        const std::string bytes = tarea();
        std::size_t hecho = 0;
        while (hecho < bytes.size()) {
            const ssize_t n = ::write(tubo[1], bytes.data() + hecho, bytes.size() - hecho);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ::_exit(1);
            hecho += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(tubo[1]);
    return Trabajo{punto, pid, tubo[0], {}};
}

// Why a worker gave no record.
std::string fallo_del_trabajo(int estado) {
    if (WIFSIGNALED(estado)) return std::string("el proceso del punto termino por la senal ") + ::strsignal(WTERMSIG(estado));
    return "el proceso del punto termino sin dar su resultado (estado " + std::to_string(WEXITSTATUS(estado)) + ")";
}

}  // namespace

int barrer(const Orden& orden, const std::string& texto) {
    auto leida = formatos::leer_geometria(texto, orden.geometria);
    if (auto* r = std::get_if<Rechazo>(&leida)) return rechazo(archivos::mensaje(*r));
    const formatos::Geometria& base = std::get<formatos::Geometria>(leida);
    const auto* discos = std::get_if<campo::CadenaDeDiscos>(&base.modelo);
    if (!discos) {
        if (orden.kv)
            return rechazo(archivos::mensaje(
                Rechazo{orden.geometria, 0, "--kv: la tension es de una cadena; en una escena cada conductor da su potencial_kv"}));
        if (!orden.casos.empty()) {
            return rechazo(archivos::mensaje(
                Rechazo{orden.geometria, 0, "--casos: la red de capacitancias es de una cadena, y la geometria es una escena"}));
        }
    }
    std::vector<std::string> claves;
    std::vector<double> primeros;
    std::size_t puntos = 1;
    for (const Orden::Eje& e : orden.barrido) {
        claves.push_back(e.clave);
        primeros.push_back(e.rango.valor(0));
        puntos *= e.rango.cuantos();
    }
    auto barrida = formatos::GeometriaBarrida::de(texto, orden.geometria, claves, primeros);
    if (auto* r = std::get_if<Rechazo>(&barrida)) return rechazo(archivos::mensaje(*r));
    if (auto* c = std::get_if<formatos::ClaveNoBarrible>(&barrida)) return uso({"--barrido", claves[c->eje] + ": " + c->motivo});
    const formatos::GeometriaBarrida& geometria = std::get<formatos::GeometriaBarrida>(barrida);

    // Subtle: the chart's file is opened before the first solve, so that one that cannot be
    // made is told at once; it is put in place once the sweep is done.
    std::unique_ptr<archivos::Escritura> grafico;
    for (const Salida& s : orden.salidas) {
        if (s.opcion != "--svg") continue;
        grafico = std::make_unique<archivos::Escritura>(s.archivo);
        if (auto r = grafico->abrir()) return rechazo(archivos::mensaje(*r));
    }
    for (const std::string& c : {orden.casos, orden.continuar})
        if (!c.empty())
            if (auto r = carpeta(c)) return rechazo(archivos::mensaje(*r));

    // The points of this part, in order: every partes-th from the parte-th.
    std::vector<std::size_t> mios;
    for (std::size_t i = static_cast<std::size_t>(orden.parte - 1); i < puntos; i += static_cast<std::size_t>(orden.partes))
        mios.push_back(i);
    const auto valores_de = [&](std::size_t i) {
        // The first key varies slowest.
        std::vector<double> valores(claves.size());
        for (std::size_t e = claves.size(); e-- > 0;) {
            const std::uint64_t cuantos = orden.barrido[e].rango.cuantos();
            valores[e] = orden.barrido[e].rango.valor(i % cuantos);
            i /= cuantos;
        }
        return valores;
    };
    // Points solved on their section take little memory: one per core; a 3-D point may take
    // gigabytes, one at a time unless --trabajos says otherwise.
    const bool de_seccion =
        discos ? !discos->cruceta && !discos->conductor && !discos->torre : std::get<campo::Escena>(base.modelo).axisimetrica;
    const std::size_t nucleos = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t trabajos =
        std::min<std::size_t>(std::max<std::size_t>(1, mios.size()), orden.trabajos ? static_cast<std::size_t>(*orden.trabajos)
                                                                     : de_seccion   ? nucleos
                                                                                    : 1);

    const bool json = orden.estandar == formatos::json_de_campo;
    if (orden.csv) {
        if (!a_la_salida(formatos::csv_cabecera_de_barrido(claves))) return 1;
    } else if (!json) {
        if (!a_la_salida(formatos::texto_cabecera_de_barrido(base, claves, mios.size()))) return 1;
    }

    Avance avance(mios.size());
    std::vector<formatos::FilaDeBarrido> filas;
    // Each point's record as it is done, by its place in `mios`; written in that order.
    std::map<std::size_t, Hecho> hechos;
    std::size_t escritos = 0;
    const auto escribir = [&](std::size_t k, const Hecho& h) -> std::optional<int> {
        const std::vector<double> valores = valores_de(mios[k]);
        const std::string nombre = nombre_de_punto(claves, valores);
        const std::string punto = nombre.substr(0, nombre.size() - 5);
        auto leida_fila = formatos::fila_de_json(claves, formatos::ObjetoJson::parse(h.fila));
        formatos::FilaDeBarrido fila =
            leida_fila ? std::move(*leida_fila) : formatos::fila_fallida(valores, "el resultado del punto no se lee");
        avance.borrar();
        if (!h.aviso.empty()) std::fprintf(stderr, "%s: aviso: %s: %s\n", programa, punto.c_str(), h.aviso.c_str());
        if (!h.caso.empty()) {
            if (auto r = escribir_entero(orden.casos + "/" + nombre, h.caso)) return rechazo(archivos::mensaje(*r));
        }
        if (orden.csv && !fila.ok) std::fprintf(stderr, "%s: aviso: %s: %s\n", programa, punto.c_str(), fila.motivo.c_str());
        const std::string linea = json        ? formatos::json_de_fila(claves, fila)
                                  : orden.csv ? formatos::csv_de_fila(fila)
                                              : formatos::texto_de_fila(claves, fila, orden.margen);
        if (!a_la_salida(linea)) return 1;
        // Subtle: a row keeps its summary, not its solve's parts, so memory does not grow with
        // the points.
        fila.json = formatos::ObjetoJson::object();
        filas.push_back(std::move(fila));
        avance.hechos(k + 1);
        return std::nullopt;
    };
    // A point done: kept in --continuar at once, then written when those before it are.
    const auto terminado = [&](std::size_t k, Hecho h, const std::string& clave, bool guardar) -> std::optional<int> {
        if (guardar && !orden.continuar.empty()) {
            if (auto r = escribir_entero(archivo_de(orden.continuar, clave), registro(h, clave))) {
                avance.borrar();
                return rechazo(archivos::mensaje(*r));
            }
        }
        hechos.emplace(k, std::move(h));
        while (hechos.count(escritos)) {
            auto e = escribir(escritos, hechos[escritos]);
            hechos.erase(escritos);
            ++escritos;
            if (e) return e;
        }
        return std::nullopt;
    };

    avance.hechos(0);
    std::deque<std::size_t> por_hacer;
    std::vector<std::string> claves_de(mios.size());
    for (std::size_t k = 0; k < mios.size(); ++k) {
        claves_de[k] = clave_de(orden, texto, claves, valores_de(mios[k]));
        if (!orden.continuar.empty()) {
            if (auto l = archivos::leer_archivo(archivo_de(orden.continuar, claves_de[k])); std::holds_alternative<std::string>(l)) {
                if (auto h = de_registro(std::get<std::string>(l), claves_de[k])) {
                    if (auto e = terminado(k, std::move(*h), claves_de[k], false)) return *e;
                    continue;
                }
            }
        }
        por_hacer.push_back(k);
    }
    if (trabajos <= 1) {
        for (std::size_t k : por_hacer)
            if (auto e = terminado(k, calcular(orden, geometria, claves, valores_de(mios[k])), claves_de[k], true)) return *e;
    } else {
        std::vector<Trabajo> activos;
        while (!por_hacer.empty() || !activos.empty()) {
            while (activos.size() < trabajos && !por_hacer.empty()) {
                const std::size_t k = por_hacer.front();
                por_hacer.pop_front();
                auto t = lanzar(k, [&, k] { return registro(calcular(orden, geometria, claves, valores_de(mios[k])), claves_de[k]); });
                if (!t) {
                    avance.borrar();
                    return rechazo(std::string("no se puede lanzar un proceso: ") + archivos::texto_de_error(errno));
                }
                activos.push_back(std::move(*t));
            }
            std::vector<pollfd> fds;
            for (const Trabajo& t : activos) fds.push_back({t.fd, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return rechazo("poll: " + archivos::texto_de_error(errno));
            for (std::size_t a = activos.size(); a-- > 0;) {
                if (!(fds[a].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                Trabajo& t = activos[a];
                char bloque[65536];
                const ssize_t n = ::read(t.fd, bloque, sizeof bloque);
                if (n < 0 && errno == EINTR) continue;
                if (n > 0) {
                    t.leido.append(bloque, static_cast<std::size_t>(n));
                    continue;
                }
                ::close(t.fd);
                int estado = 0;
                while (::waitpid(t.pid, &estado, 0) < 0 && errno == EINTR) {
                }
                const std::size_t k = t.punto;
                std::optional<Hecho> h;
                if (WIFEXITED(estado) && WEXITSTATUS(estado) == 0) h = de_registro(t.leido, claves_de[k]);
                const bool bien = h.has_value();
                if (!h)
                    h = Hecho{formatos::json_de_fila(claves, formatos::fila_fallida(valores_de(mios[k]), fallo_del_trabajo(estado))), "",
                              ""};
                activos.erase(activos.begin() + static_cast<std::ptrdiff_t>(a));
                // A point whose process died is not kept: the next run tries it again.
                if (auto e = terminado(k, std::move(*h), claves_de[k], bien)) return *e;
            }
        }
    }
    avance.borrar();
    if (!json && !orden.csv && !a_la_salida(formatos::texto_final_de_barrido(base, filas, orden.margen))) return 1;
    if (grafico) {
        grafico->escribir(formatos::svg_de_barrido(base, claves, filas, orden.margen));
        if (auto r = grafico->cerrar()) return rechazo(archivos::mensaje(*r));
        if (auto r = grafico->terminar()) return rechazo(archivos::mensaje(*r));
    }
    return 0;
}

}  // namespace plovek_campo
