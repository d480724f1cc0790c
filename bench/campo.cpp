// The field solve's benchmark (make bench-campo): (a) the 13-disc string with cross-arm,
// conductor and a line ring in 3-D at `media`, meshing included, against getdp on the same mesh
// with one factorisation per excitation; (b) the axisymmetric string with a ring; (c) how time
// and peak memory grow from `gruesa` to `fina`. Each 3-D solve runs in a child process of its
// own, whose peak resident memory the kernel reports. It prints times and ratios beside their
// goals and never fails on time.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "campo/cadena.h"
#include "support/getdp.h"
#include "support/sandbox.h"

namespace {

using reloj = std::chrono::steady_clock;

double segundos_desde(reloj::time_point inicio) {
    return std::chrono::duration<double>(reloj::now() - inicio).count();
}

// The benchmark's string: 13 standard discs at 400 kV between lines with a line ring, with the
// cross-arm and the conductor (3-D) or without them (axisymmetric); every other key at its
// default.
campo::Cadena cadena_13(bool en_3d) {
    campo::Cadena c;
    c.aisladores = 13;
    c.tension_kv = 400 / std::sqrt(3.0);
    if (en_3d) {
        c.cruceta = campo::Cruceta{};
        c.conductor = campo::ConductorLinea{};
    }
    c.anillos.push_back(campo::Anillo{});
    return c;
}

const char* nombre_de(campo::Malla m) {
    switch (m) {
        case campo::Malla::gruesa: return "gruesa";
        case campo::Malla::media: return "media";
        case campo::Malla::fina: return "fina";
    }
    return "";
}

campo::Opciones opciones_de(campo::Malla m) {
    campo::Opciones o;
    o.malla = m;
    return o;
}

// One 3-D solve of the string as a child process measured it: seconds (meshing included),
// nodes, elements, and its peak resident memory (MiB).
struct Medida {
    double segundos = 0;
    std::size_t nodos = 0, elementos = 0;
    double mib = 0;
};

// The child's side: solves and prints its seconds, nodes and elements.
int hijo(const std::string& malla) {
    campo::Malla m = campo::Malla::media;
    for (campo::Malla k : {campo::Malla::gruesa, campo::Malla::media, campo::Malla::fina})
        if (malla == nombre_de(k)) m = k;
    const auto inicio = reloj::now();
    const campo::ResultadoCadena r = campo::resolver_cadena(cadena_13(true), opciones_de(m));
    std::printf("%.17g %zu %zu\n", segundos_desde(inicio), r.campo.malla.nodos,
                r.campo.malla.elementos);
    return 0;
}

// Runs this program as a child solving at fineness m, and reads what it measured.
Medida en_hijo(campo::Malla m) {
    int tubo[2];
    if (pipe(tubo) != 0) throw std::runtime_error("pipe");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        dup2(tubo[1], STDOUT_FILENO);
        close(tubo[0]);
        close(tubo[1]);
        execl("/proc/self/exe", "campo-bench", "--hijo", nombre_de(m), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(tubo[1]);
    std::string salida;
    char bloque[256];
    for (ssize_t n; (n = read(tubo[0], bloque, sizeof bloque)) > 0;) salida.append(bloque, n);
    close(tubo[0]);
    int estado = 0;
    rusage uso{};
    wait4(pid, &estado, 0, &uso);
    Medida medida;
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0 ||
        std::sscanf(salida.c_str(), "%lf %zu %zu", &medida.segundos, &medida.nodos,
                    &medida.elementos) != 3)
        throw std::runtime_error(std::string("la solucion ") + nombre_de(m) + " fallo: " + salida);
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

// (a) against getdp on the same mesh, written by a solve of its own here.
void contra_getdp(const Medida& nuestra) {
    const std::string getdp = PLOVEK_GETDP;
    std::printf("\n(a) 13 discos en 3-D con cruceta, conductor y anillo de linea, malla media\n");
    std::printf("    plovek-campo: %.2f s (mallado incluido), %zu nodos, %zu elementos, %.0f MiB\n",
                nuestra.segundos, nuestra.nodos, nuestra.elementos, nuestra.mib);
    std::printf("    meta: menos de 30 s en 15 nucleos (aqui %u)\n",
                std::thread::hardware_concurrency());
    if (getdp.empty()) {
        std::printf("    getdp no esta instalado (bash tools/setup campo_test): sin comparacion\n");
        return;
    }
    const testing_support::TempDir dir;
    campo::Opciones opciones = opciones_de(campo::Malla::media);
    opciones.archivo_malla = dir.file("malla.msh");
    const campo::ResultadoCadena r = campo::resolver_cadena(cadena_13(true), opciones);
    if (r.campo.malla.nodos != nuestra.nodos)
        std::printf("    aviso: la malla escrita (%zu nodos) no es la medida\n", r.campo.malla.nodos);
    const std::vector<double> er = permitividades(opciones.archivo_malla);
    const auto& c = r.campo.maxwell_pF;
    const int n = static_cast<int>(c.size());
    double diferencia = 0, getdp_s = 0;
    for (int k = 0; k < n; ++k) {
        const auto inicio = reloj::now();
        const testing_support::CargasGetdp g =
            testing_support::resolver_getdp(getdp, dir.path(), "malla.msh", er, n + 1, k);
        getdp_s += segundos_desde(inicio);
        if (!g.cargas) {
            std::printf("    getdp fallo en la excitacion %d:\n%s\n", k + 1, g.salida.c_str());
            return;
        }
        for (int i = 0; i < n; ++i)
            diferencia = std::max(diferencia, std::abs((*g.cargas)[i] - c[i][k]) / c[k][k]);
    }
    std::printf("    getdp, la misma malla, %d soluciones (una factorizacion cada una): %.2f s\n", n,
                getdp_s);
    std::printf("    getdp / plovek-campo = %.1f (meta: al menos 10); la matriz de Maxwell difiere "
                "en %.1e de c_kk\n",
                getdp_s / nuestra.segundos, diferencia);
}

// The voltage of the line-end insulator (pu) in a solve of the string's scene.
double ultimo_pu(const campo::Resultado& r) {
    const auto& v = r.potencial_kv;
    return (v.back() - v[v.size() - 2]) / v.back();
}

// (b) the axisymmetric string in this process, against the same scene solved in 3-D.
void axisimetrica() {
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
    const campo::Resultado r3 = campo::resolver(escena, opciones_de(campo::Malla::media));
    const double s3 = segundos_desde(inicio);
    std::printf("    la misma escena en 3-D: %.2f s, %zu nodos; 3-D / axisimetrica = %.0f\n", s3,
                r3.malla.nodos, s3 / s);
    std::printf("    aislador de linea: %.2f %% axisimetrica, %.2f %% en 3-D\n", 100 * ultimo_pu(r),
                100 * ultimo_pu(r3));
}

// (c) the growth from gruesa to fina, each relative to gruesa.
void crecimiento(const Medida (&m)[3]) {
    std::printf("\n(c) el mismo caso 3-D de gruesa a fina (razones respecto de gruesa)\n");
    std::printf("    %-7s %9s %9s %9s %9s   %7s %7s %7s\n", "malla", "nodos", "segundos", "MiB",
                "us/nodo", "nodos", "tiempo", "memoria");
    const campo::Malla mallas[3] = {campo::Malla::gruesa, campo::Malla::media, campo::Malla::fina};
    for (int i = 0; i < 3; ++i)
        std::printf("    %-7s %9zu %9.2f %9.0f %9.2f   %7.2f %7.2f %7.2f\n", nombre_de(mallas[i]),
                    m[i].nodos, m[i].segundos, m[i].mib, 1e6 * m[i].segundos / m[i].nodos,
                    static_cast<double>(m[i].nodos) / m[0].nodos, m[i].segundos / m[0].segundos,
                    m[i].mib / m[0].mib);
    const double exponente = std::log(m[2].segundos / m[0].segundos) /
                             std::log(static_cast<double>(m[2].nodos) / m[0].nodos);
    std::printf("    el tiempo crece como nodos^%.2f\n", exponente);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--hijo") == 0) return hijo(argv[2]);
    try {
        std::printf("Banco de plovek-campo: elementos de orden 2, %u nucleos\n",
                    std::thread::hardware_concurrency());
        Medida m[3];
        m[1] = en_hijo(campo::Malla::media);
        contra_getdp(m[1]);
        axisimetrica();
        m[0] = en_hijo(campo::Malla::gruesa);
        m[2] = en_hijo(campo::Malla::fina);
        crecimiento(m);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "campo-bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
