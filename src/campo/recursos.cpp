// The memory a field solve may use and the threads it runs on.
#include "campo/recursos.h"

#include "campo/hilos.h"

#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

// The BLAS's own setter of its threads, where the BLAS linked has one (OpenBLAS); a weak
// reference, null with a BLAS without threads.
extern "C" void openblas_set_num_threads(int) __attribute__((weak));

namespace campo {
namespace {

// A line "Nombre:   N kB" of a file of /proc, in GB; none where it is absent.
std::optional<double> kb_de(const char* archivo, std::string_view nombre) {
    std::ifstream f(archivo);
    for (std::string linea; std::getline(f, linea);) {
        if (linea.rfind(nombre, 0) != 0) continue;
        std::istringstream resto(linea.substr(nombre.size()));
        double kb = 0;
        if (resto >> kb) return kb / 1e6;
    }
    return std::nullopt;
}

// The number a file holds first, in bytes; none where it is absent or says "max".
std::optional<double> numero_de(const std::filesystem::path& archivo) {
    std::ifstream f(archivo);
    double x = 0;
    if (f >> x) return x;
    return std::nullopt;
}

// The value of the line "clave N" of a control group's memory.stat, in bytes.
std::optional<double> estadistica(const std::filesystem::path& archivo, std::string_view clave) {
    std::ifstream f(archivo);
    for (std::string nombre; f >> nombre;) {
        double x = 0;
        if (!(f >> x)) return std::nullopt;
        if (nombre == clave) return x;
    }
    return std::nullopt;
}

// A version 1 limit of this size or more is none (the kernel writes its largest page-aligned
// value).
constexpr double sin_limite_v1 = 1e18;

}  // namespace

std::optional<double> limite_de_grupos_gb(std::string_view grupos, const std::filesystem::path& raiz, double propia_gb) {
    std::optional<double> gb;
    std::istringstream lineas{std::string(grupos)};
    for (std::string linea; std::getline(lineas, linea);) {
        const std::size_t a = linea.find(':'), b = a == std::string::npos ? a : linea.find(':', a + 1);
        if (b == std::string::npos) continue;
        const std::string controladores = linea.substr(a + 1, b - a - 1), ruta = linea.substr(b + 1);
        std::filesystem::path base;
        const char* limite = nullptr;
        const char* anonima = nullptr;
        if (controladores.empty()) {
            base = raiz;
            limite = "memory.max";
            anonima = "anon";
        } else {
            std::istringstream lista(controladores);
            bool de_memoria = false;
            for (std::string c; std::getline(lista, c, ',');) de_memoria = de_memoria || c == "memory";
            if (!de_memoria) continue;
            base = raiz / "memory";
            limite = "memory.limit_in_bytes";
            anonima = "total_rss";
        }
        // The group and each group above it, up to the hierarchy's root.
        std::filesystem::path grupo = base / std::filesystem::path(ruta).relative_path();
        while (true) {
            const std::optional<double> bytes = numero_de(grupo / limite);
            if (bytes && *bytes < sin_limite_v1) {
                const double otros = std::max(0.0, estadistica(grupo / "memory.stat", anonima).value_or(0) / 1e9 - propia_gb);
                const double queda = *bytes / 1e9 - otros;
                gb = gb ? std::min(*gb, queda) : queda;
            }
            if (grupo == base || !grupo.has_relative_path() || grupo.parent_path() == grupo) break;
            grupo = grupo.parent_path();
        }
    }
    return gb;
}

std::optional<double> memoria_residente_gb() { return kb_de("/proc/self/status", "VmRSS:"); }

std::optional<double> memoria_pico_gb() { return kb_de("/proc/self/status", "VmHWM:"); }

std::optional<double> memoria_disponible_gb() {
    std::optional<double> gb;
    const auto menor = [&gb](double x) { gb = gb ? std::min(*gb, x) : x; };
    const std::optional<double> propia = memoria_residente_gb();
    if (const std::optional<double> libre = kb_de("/proc/meminfo", "MemAvailable:")) menor(*libre + propia.value_or(0));
    std::ifstream f("/proc/self/cgroup");
    const std::string grupos((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (const std::optional<double> grupo = limite_de_grupos_gb(grupos, "/sys/fs/cgroup", propia.value_or(0))) menor(*grupo);
    rlimit espacio{};
    if (::getrlimit(RLIMIT_AS, &espacio) == 0 && espacio.rlim_cur != RLIM_INFINITY) {
        // What the process holds of its address space beyond its resident memory (its libraries'
        // mappings, its threads' reserved stacks) stays held.
        const double tomado = kb_de("/proc/self/status", "VmSize:").value_or(0) - propia.value_or(0);
        menor(static_cast<double>(espacio.rlim_cur) / 1e9 - std::max(0.0, tomado));
    }
    return gb;
}

void fijar_hilos_de_calculo() {
    if (openblas_set_num_threads) openblas_set_num_threads(hilos_de_calculo());
}

}  // namespace campo
