// The sweep of a geometry: its points solved in turn, in one process (gmsh's model is global:
// one solve at a time), each row written as soon as its point is done.
#include "plovek-campo/barrido.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "archivos/archivos.h"
#include "campo/error.h"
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

// The progress at a terminal: the point under way, those done and the time they took.
class Avance {
public:
    explicit Avance(std::size_t puntos) : activo_(::isatty(STDERR_FILENO) == 1), puntos_(puntos) {}
    void punto(std::size_t k, const std::string& nombre) {
        if (!activo_) return;
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - desde_).count();
        std::string resto;
        if (k > 0) resto = ", quedan unos " + std::to_string(static_cast<long>(s / static_cast<double>(k) * static_cast<double>(puntos_ - k))) + " s";
        std::fprintf(stderr, "\r%s: punto %zu de %zu (%s)%s\033[K", programa, k + 1, puntos_, nombre.c_str(), resto.c_str());
        std::fflush(stderr);
    }
    void terminar() {
        if (!activo_) return;
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
    }

private:
    bool activo_;
    std::size_t puntos_;
    std::chrono::steady_clock::time_point desde_ = std::chrono::steady_clock::now();
};

}  // namespace

int barrer(const Orden& orden, const std::string& texto) {
    auto leida = formatos::leer_geometria(texto, orden.geometria);
    if (auto* r = std::get_if<Rechazo>(&leida)) return rechazo(archivos::mensaje(*r));
    const bool de_cadena = std::holds_alternative<campo::CadenaDeDiscos>(std::get<formatos::Geometria>(leida).modelo);
    if (!de_cadena) {
        if (orden.kv) return rechazo(archivos::mensaje(Rechazo{orden.geometria, 0, "--kv: la tension es de una cadena; en una escena cada conductor da su potencial_kv"}));
        if (!orden.casos.empty()) {
            return rechazo(archivos::mensaje(Rechazo{orden.geometria, 0, "--casos: la red de capacitancias es de una cadena, y la geometria es una escena"}));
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
    if (!orden.casos.empty())
        if (auto r = carpeta(orden.casos)) return rechazo(archivos::mensaje(*r));

    const bool json = orden.estandar == formatos::json_de_campo;
    const formatos::Geometria& base = std::get<formatos::Geometria>(leida);
    if (orden.csv) {
        if (!a_la_salida(formatos::csv_cabecera_de_barrido(claves))) return 1;
    } else if (!json) {
        if (!a_la_salida(formatos::texto_cabecera_de_barrido(base, claves, puntos))) return 1;
    }

    campo::Opciones opciones;
    opciones.malla = orden.malla;
    opciones.orden = orden.orden;
    campo::Cotas cotas;
    cotas.error_max_pct = orden.error_max;
    cotas.tiempo_max_s = orden.tiempo_max;
    Avance avance(puntos);
    std::vector<formatos::FilaDeBarrido> filas;
    for (std::size_t i = 0; i < puntos; ++i) {
        // The first key varies slowest.
        std::vector<double> valores(claves.size());
        for (std::size_t e = claves.size(), resto = i; e-- > 0;) {
            const std::uint64_t cuantos = orden.barrido[e].rango.cuantos();
            valores[e] = orden.barrido[e].rango.valor(resto % cuantos);
            resto /= cuantos;
        }
        const std::string nombre = nombre_de_punto(claves, valores);
        avance.punto(i, nombre.substr(0, nombre.size() - 5));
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
                if (resuelto.error_estimado && !resuelto.error_estimado->alcanzado) {
                    avance.terminar();
                    std::fprintf(stderr, "%s: aviso: %s: %s\n", programa, nombre.substr(0, nombre.size() - 5).c_str(),
                                 resuelto.error_estimado->aviso.c_str());
                }
                if (rc && !orden.casos.empty()) {
                    if (auto r = escribir_entero(orden.casos + "/" + nombre, formatos::caso_de_red(resolucion))) {
                        avance.terminar();
                        return rechazo(archivos::mensaje(*r));
                    }
                }
            } catch (const campo::ErrorDeCampo& e) {
                fila = formatos::fila_fallida(valores, formatos::mensaje_del_campo(g, e.what()));
            } catch (const std::exception& e) {
                fila = formatos::fila_fallida(valores, archivos::mensaje(Rechazo{orden.geometria, 0, std::string("el campo no se resuelve: ") + e.what()}));
            }
        }
        avance.terminar();
        if (orden.csv && !fila.ok) std::fprintf(stderr, "%s: aviso: %s: %s\n", programa, nombre.substr(0, nombre.size() - 5).c_str(), fila.motivo.c_str());
        const std::string linea = json ? formatos::json_de_fila(claves, fila)
                                  : orden.csv ? formatos::csv_de_fila(fila)
                                              : formatos::texto_de_fila(claves, fila, orden.margen);
        if (!a_la_salida(linea)) return 1;
        // Subtle: a row keeps its summary, not its solve, so memory does not grow with the points'
        // meshes.
        fila.json = formatos::ObjetoJson::object();
        filas.push_back(std::move(fila));
    }
    if (!json && !orden.csv && !a_la_salida(formatos::texto_final_de_barrido(base, filas, orden.margen))) return 1;
    if (grafico) {
        grafico->escribir(formatos::svg_de_barrido(base, claves, filas, orden.margen));
        if (auto r = grafico->cerrar()) return rechazo(archivos::mensaje(*r));
        if (auto r = grafico->terminar()) return rechazo(archivos::mensaje(*r));
    }
    return 0;
}

}  // namespace plovek_campo
