// The field solve's benchmark (make bench-campo): (a) the 13-disc string with cross-arm, tower,
// ground, conductor and a line ring in 3-D, solved as plovek-campo solves it by default (from
// `media`, refined until its estimated error meets the default bound), with its time, peak
// memory, estimated error and the error measured against a solve one step finer, and getdp on
// its final mesh with one factorisation per excitation, the solve stages compared; (b) the
// axisymmetric string with a ring; (c) how time and peak memory grow from `gruesa` to `fina`.
// Each 3-D solve runs in a child process of its own, whose peak resident memory the kernel
// reports. It prints times and ratios beside their goals and never fails on time.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "campo/cadena.h"
#include "campo/error.h"
#include "campo/mallado.h"
#include "support/getdp.h"
#include "support/sandbox.h"

namespace {

using reloj = std::chrono::steady_clock;

double segundos_desde(reloj::time_point inicio) {
    return std::chrono::duration<double>(reloj::now() - inicio).count();
}

// The benchmark's string: 13 standard discs at 400 kV between lines with a line ring, with the
// cross-arm, the tower with its ground and the conductor (3-D) or without them (axisymmetric);
// every other key at its default.
campo::CadenaDeDiscos cadena_13(bool en_3d) {
    campo::CadenaDeDiscos c;
    c.aisladores = 13;
    c.tension_kv = 400 / std::sqrt(3.0);
    if (en_3d) {
        c.cruceta = campo::Cruceta{};
        c.torre = campo::Torre{};
        c.conductor = campo::ConductorLinea{};
    }
    c.anillos.push_back(campo::Anillo{});
    return c;
}

campo::Opciones opciones_de(campo::Malla m) {
    campo::Opciones o;
    o.malla = m;
    return o;
}

campo::Malla malla_de(const std::string& nombre) {
    for (campo::Malla k : {campo::Malla::gruesa, campo::Malla::media, campo::Malla::fina})
        if (nombre == campo::nombre_de_malla(k)) return k;
    throw std::runtime_error("malla desconocida: " + nombre + " (gruesa, media o fina)");
}

// One 3-D solve of the string as a child process measured it: seconds (meshing included), of
// them those until its (last) solve began and those of that solve's stage, nodes, elements, the
// refinement of its mesh over the starting one, its estimated error (capacitances, %; share,
// points; whether the bound was met), its peak resident memory (MiB), the share (pu) and the
// Maxwell matrix (pF).
struct Medida {
    double segundos = 0, mallado = 0, solucion = 0;
    std::size_t nodos = 0, elementos = 0;
    double refinamiento = 1, error_capacidades = 0, error_reparto = 0;
    int alcanzado = 1;
    double mib = 0;
    std::vector<double> reparto;
    std::vector<std::vector<double>> maxwell_pF;
};

// The child's side: `modo` "error" solves as plovek-campo does by default (from fineness
// `malla`, refined until the default bound of its estimated error is met), "una" one solve at
// `malla` refined by `refinamiento`; prints what Medida holds; then, when `archivo` is given,
// meshes the string's scene again at the final mesh (the mesher gives the same mesh bit for
// bit) and writes it there.
int hijo(const std::string& modo, const std::string& malla, double refinamiento, const char* archivo) {
    campo::Opciones opciones = opciones_de(malla_de(malla));
    opciones.refinamiento = refinamiento;
    const auto inicio = reloj::now();
    double mallado = 0;
    opciones.avisar = [&](campo::Etapa etapa) {
        if (etapa == campo::Etapa::resolviendo) mallado = segundos_desde(inicio);
    };
    const campo::ResultadoCadena r = modo == "error" ? campo::resolver_cadena_con_error(cadena_13(true), opciones)
                                                     : campo::resolver_cadena(cadena_13(true), opciones);
    const double segundos = segundos_desde(inicio);
    const auto& c = r.campo.maxwell_pF;
    const campo::ErrorEstimado e = r.campo.error_estimado.value_or(campo::ErrorEstimado{});
    std::printf("%.17g %.17g %.17g %zu %zu %.17g %.17g %.17g %d %zu", segundos, mallado, segundos - mallado,
                r.campo.malla.nodos, r.campo.malla.elementos, r.campo.malla.refinamiento, e.capacidades_pct,
                e.reparto_puntos.value_or(0), e.alcanzado ? 1 : 0, r.reparto.tension.size());
    for (double x : r.reparto.tension) std::printf(" %.17g", x);
    std::printf(" %zu", c.size());
    for (const auto& fila : c)
        for (double x : fila) std::printf(" %.17g", x);
    std::printf("\n");
    if (archivo) {
        campo::Opciones final = opciones_de(malla_de(malla));
        final.refinamiento = r.campo.malla.refinamiento;
        campo::mallar(campo::escena_de(cadena_13(true)), final, archivo);
    }
    return 0;
}

// Runs this program as a child (hijo) and reads what it measured.
Medida en_hijo(const std::string& modo, campo::Malla m, double refinamiento = 1, const std::string& archivo = {}) {
    int tubo[2];
    if (pipe(tubo) != 0) throw std::runtime_error("pipe");
    char r[32];
    std::snprintf(r, sizeof r, "%.17g", refinamiento);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        dup2(tubo[1], STDOUT_FILENO);
        close(tubo[0]);
        close(tubo[1]);
        execl("/proc/self/exe", "campo-bench", "--hijo", modo.c_str(), campo::nombre_de_malla(m).data(), r,
              archivo.empty() ? static_cast<char*>(nullptr) : archivo.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(tubo[1]);
    std::string salida;
    char bloque[4096];
    for (ssize_t n; (n = read(tubo[0], bloque, sizeof bloque)) > 0;) salida.append(bloque, n);
    close(tubo[0]);
    int estado = 0;
    rusage uso{};
    wait4(pid, &estado, 0, &uso);
    Medida medida;
    std::istringstream en(salida);
    std::size_t k = 0, n = 0;
    if (WIFEXITED(estado) && WEXITSTATUS(estado) == 0 &&
        en >> medida.segundos >> medida.mallado >> medida.solucion >> medida.nodos >> medida.elementos >> medida.refinamiento >>
            medida.error_capacidades >> medida.error_reparto >> medida.alcanzado >> k) {
        medida.reparto.resize(k);
        for (double& x : medida.reparto) en >> x;
        en >> n;
        medida.maxwell_pF.assign(n, std::vector<double>(n));
        for (auto& fila : medida.maxwell_pF)
            for (double& x : fila) en >> x;
    }
    if (!en) throw std::runtime_error(std::string("la solucion ") + campo::nombre_de_malla(m).data() + " fallo: " + salida);
    medida.mib = static_cast<double>(uso.ru_maxrss) / 1024;  // KiB
    return medida;
}

// The permittivities of a mesh file's volume groups (named "er X", numbered from 101 in
// increasing order), as getdp's problem takes them.
std::vector<double> permitividades(const std::string& malla) {
    std::ifstream en(malla);
    std::vector<double> er;
    for (std::string linea; std::getline(en, linea) && linea != "$EndPhysicalNames";) {
        int dim = 0, grupo = 0;
        double valor = 0;
        if (std::sscanf(linea.c_str(), "%d %d \"er %lf\"", &dim, &grupo, &valor) == 3 && dim == 3)
            er.push_back(valor);
    }
    return er;
}

// The memory available to a new process now (MiB), from /proc/meminfo; 0 when unknown.
double memoria_disponible_mib() {
    std::ifstream en("/proc/meminfo");
    for (std::string clave; en >> clave;) {
        double kib = 0;
        en >> kib;
        if (clave == "MemAvailable:") return kib / 1024;
        en.ignore(100, '\n');
    }
    return 0;
}

// The error of `m` measured against `referencia`: each Maxwell entry's against the reference's
// diagonal of its row (%), and the share's (points), the largest of each.
std::pair<double, double> error_medido(const Medida& m, const Medida& referencia) {
    double capacidades = 0, reparto = 0;
    const auto& c = referencia.maxwell_pF;
    for (std::size_t i = 0; i < c.size(); ++i)
        for (std::size_t j = 0; j < c.size(); ++j)
            capacidades = std::max(capacidades, 100 * std::abs(m.maxwell_pF[i][j] - c[i][j]) / std::abs(c[i][i]));
    for (std::size_t k = 0; k < m.reparto.size() && k < referencia.reparto.size(); ++k)
        reparto = std::max(reparto, 100 * std::abs(m.reparto[k] - referencia.reparto[k]));
    return {capacidades, reparto};
}

// (a) from fineness m as plovek-campo solves by default, measured in a child that also writes
// its final mesh; against a solve one step finer and against getdp on that final mesh.
Medida contra_getdp(campo::Malla m) {
    const std::string getdp = PLOVEK_GETDP;
    const testing_support::TempDir dir;
    const Medida nuestra = en_hijo("error", m, 1, getdp.empty() ? "" : dir.file("malla.msh"));
    std::printf("\n(a) 13 discos en 3-D con cruceta, torre, suelo, conductor y anillo de linea, desde la malla %s\n"
                "    con --error-max %.2g (lo que plovek-campo hace por defecto)\n",
                campo::nombre_de_malla(m).data(), campo::Cotas{}.error_max_pct);
    std::printf("    plovek-campo: %.2f s, %.0f MiB de pico; malla final de refinamiento %.3g: %zu nodos, %zu elementos,\n"
                "    su solucion %.2f s\n",
                nuestra.segundos, nuestra.mib, nuestra.refinamiento, nuestra.nodos, nuestra.elementos, nuestra.solucion);
    std::printf("    meta: menos de 30 s en 15 nucleos (aqui %u) y menos de 2048 MiB\n", std::thread::hardware_concurrency());
    std::printf("    error estimado: %.3g %% en las capacidades, %.3g puntos en el reparto%s\n", nuestra.error_capacidades,
                nuestra.error_reparto, nuestra.alcanzado ? "" : " (sin alcanzar la cota)");
    const double paso = campo::paso_de_refinamiento;
    const double prevista = nuestra.mib * std::pow(paso, 4), disponible = memoria_disponible_mib();
    if (disponible > 0 && prevista > 0.8 * disponible) {
        std::printf("    error medido: la solucion de referencia, un paso mas fina, necesitaria unos %.0f MiB y hay %.0f: no se mide\n",
                    prevista, disponible);
    } else {
        const Medida referencia = en_hijo("una", m, nuestra.refinamiento * paso);
        const auto [capacidades, reparto] = error_medido(nuestra, referencia);
        std::printf("    error medido frente a la malla un paso mas fina (%zu nodos, %.2f s): %.3g %% en las capacidades, "
                    "%.3g puntos en el reparto\n",
                    referencia.nodos, referencia.segundos, capacidades, reparto);
    }
    if (getdp.empty()) {
        std::printf("    getdp no esta instalado (bash tools/setup campo_test): sin comparacion\n");
        return nuestra;
    }
    const std::vector<double> er = permitividades(dir.file("malla.msh"));
    const auto& c = nuestra.maxwell_pF;
    const int n = static_cast<int>(c.size());
    double diferencia = 0, getdp_s = 0;
    for (int k = 0; k < n; ++k) {
        const auto inicio = reloj::now();
        const testing_support::CargasGetdp g = testing_support::resolver_getdp(getdp, dir.path(), "malla.msh", er, n + 1, k);
        getdp_s += segundos_desde(inicio);
        if (!g.cargas) {
            std::printf("    getdp fallo en la excitacion %d:\n%s\n", k + 1, g.salida.c_str());
            return nuestra;
        }
        for (int i = 0; i < n; ++i) diferencia = std::max(diferencia, std::abs((*g.cargas)[i] - c[i][k]) / c[k][k]);
    }
    std::printf("    getdp, la malla final, %d soluciones (una factorizacion cada una): %.2f s\n", n, getdp_s);
    std::printf("    getdp / la solucion de plovek-campo en esa malla = %.1f (meta: al menos 10); la matriz de Maxwell "
                "difiere en %.1e de c_kk\n",
                getdp_s / nuestra.solucion, diferencia);
    return nuestra;
}

// The voltage of the line-end insulator (pu) in a solve of the string's scene.
double ultimo_pu(const campo::Resultado& r) {
    const auto& v = r.potencial_kv;
    return (v.back() - v[v.size() - 2]) / v.back();
}

// (b) the axisymmetric string in this process at media, against the same scene solved in 3-D
// at the fineness m of (a).
void axisimetrica(campo::Malla m) {
    std::printf("\n(b) 13 discos axisimetricos con anillo de linea, malla media\n");
    campo::Escena escena = campo::escena_de(cadena_13(false));
    campo::Opciones opciones = opciones_de(campo::Malla::media);
    opciones.con_campo = true;
    auto inicio = reloj::now();
    const campo::Resultado r = campo::resolver(escena, opciones);
    const double s = segundos_desde(inicio);
    if (!escena.axisimetrica || r.campo->dimension != 2) {
        std::printf("    falta la solucion axisimetrica: resuelta en 3-D en %.2f s\n", s);
        return;
    }
    std::printf("    %.3f s, %zu nodos, %zu elementos (meta: menos de 1 s)\n", s, r.malla.nodos,
                r.malla.elementos);
    escena.axisimetrica = false;
    inicio = reloj::now();
    const campo::Resultado r3 = campo::resolver(escena, opciones_de(m));
    const double s3 = segundos_desde(inicio);
    std::printf("    la misma escena en 3-D, malla %s: %.2f s, %zu nodos; 3-D / axisimetrica = %.0f\n",
                campo::nombre_de_malla(m).data(), s3, r3.malla.nodos, s3 / s);
    std::printf("    aislador de linea: %.2f %% axisimetrica, %.2f %% en 3-D\n", 100 * ultimo_pu(r),
                100 * ultimo_pu(r3));
}

// (c) the growth from gruesa to `hasta`, one solve at each fineness, relative to gruesa. A
// fineness whose memory, extrapolated from the two before it, would
// not fit in what the machine has available is not run.
void crecimiento(campo::Malla hasta) {
    std::printf("\n(c) el mismo caso 3-D de gruesa a %s (razones respecto de gruesa)\n",
                campo::nombre_de_malla(hasta).data());
    std::printf("    %-7s %9s %9s %9s %9s %9s   %7s %7s %7s\n", "malla", "nodos", "segundos",
                "mallado", "MiB", "us/nodo", "nodos", "tiempo", "memoria");
    // Elements per turn of a curved surface at each fineness (mallado.cpp).
    const double por_vuelta[3] = {20, 40, 60};
    std::vector<Medida> m;
    for (int i = 0; i <= static_cast<int>(hasta); ++i) {
        const auto malla = static_cast<campo::Malla>(i);
        if (i >= 2) {
            const double exponente = std::log(m[1].mib / m[0].mib) / std::log(2.0);
            const double estimada = m[1].mib * std::pow(por_vuelta[i] / por_vuelta[1], exponente);
            const double disponible = memoria_disponible_mib();
            if (disponible > 0 && estimada > 0.8 * disponible) {
                std::printf("    %-7s no se mide: necesitaria unos %.0f MiB y hay %.0f disponibles\n",
                            campo::nombre_de_malla(malla).data(), estimada, disponible);
                break;
            }
        }
        m.push_back(en_hijo("una", malla));
        const Medida& x = m.back();
        std::printf("    %-7s %9zu %9.2f %9.2f %9.0f %9.2f   %7.2f %7.2f %7.2f\n", campo::nombre_de_malla(malla).data(),
                    x.nodos, x.segundos, x.mallado, x.mib, 1e6 * x.segundos / x.nodos,
                    static_cast<double>(x.nodos) / m[0].nodos, x.segundos / m[0].segundos,
                    x.mib / m[0].mib);
    }
    if (m.size() >= 2)
        std::printf("    el tiempo crece como nodos^%.2f, la memoria como nodos^%.2f\n",
                    std::log(m.back().segundos / m[0].segundos) /
                        std::log(static_cast<double>(m.back().nodos) / m[0].nodos),
                    std::log(m.back().mib / m[0].mib) /
                        std::log(static_cast<double>(m.back().nodos) / m[0].nodos));
}

}  // namespace

// campo-bench [MALLA [HASTA]]: (a) at MALLA (media), (c) from gruesa to HASTA (fina).
int main(int argc, char** argv) {
    if (argc >= 5 && std::strcmp(argv[1], "--hijo") == 0) return hijo(argv[2], argv[3], std::atof(argv[4]), argc > 5 ? argv[5] : nullptr);
    // Each line as it is measured: the whole run takes minutes.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        const campo::Malla de_a = argc > 1 ? malla_de(argv[1]) : campo::Malla::media;
        const campo::Malla hasta = argc > 2 ? malla_de(argv[2]) : campo::Malla::fina;
        std::printf("Banco de plovek-campo: elementos de orden 2, %u nucleos\n",
                    std::thread::hardware_concurrency());
        contra_getdp(de_a);
        axisimetrica(de_a);
        crecimiento(hasta);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "campo-bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
