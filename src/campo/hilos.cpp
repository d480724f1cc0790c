// The count of the solve's threads, its cap on OpenMP, and the watch of the factorisations.
#include "campo/hilos.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace campo {
namespace {

// What one more thread takes of the address space: its stack, and the heap that the C library
// reserves for a thread that allocates (64 MiB).
double reserva_de_hilo() {
    rlimit pila{};
    double bytes = 8.0 * (1 << 20);
    if (::getrlimit(RLIMIT_STACK, &pila) == 0 && pila.rlim_cur != RLIM_INFINITY && pila.rlim_cur > 0) {
        bytes = static_cast<double>(pila.rlim_cur);
    }
    return bytes + 64.0 * (1 << 20);
}

// The process's address space, bytes, from /proc (0 where the host tells nothing).
double espacio_usado() {
    std::ifstream f("/proc/self/status");
    for (std::string linea; std::getline(f, linea);) {
        if (linea.rfind("VmSize:", 0) != 0) continue;
        std::istringstream resto(linea.substr(7));
        double kb = 0;
        if (resto >> kb) return kb * 1024;
    }
    return 0;
}

// The process's CPU time, in the host's clock ticks: in its own code and in the host's calls.
struct Tiempos {
    long long usuario = 0, sistema = 0;
};

Tiempos tiempos() {
    std::ifstream f("/proc/self/stat");
    std::string todo;
    std::getline(f, todo);
    // The fields after the command's name, which is in parentheses and may hold spaces.
    const std::size_t fin = todo.rfind(')');
    if (fin == std::string::npos) return {};
    std::istringstream resto(todo.substr(fin + 1));
    std::string campo;
    Tiempos t;
    for (int k = 3; k <= 15 && resto >> campo; ++k) {
        if (k == 14) t.usuario = std::atoll(campo.c_str());
        if (k == 15) t.sistema = std::atoll(campo.c_str());
    }
    return t;
}

// The factorisation under way: when it began (steady clock, ns; 0 for none) and its foreseen
// operations.
std::atomic<long long> desde_ns{0};
std::atomic<double> operaciones_previstas{0};

long long ahora_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The time a factorisation may take before the watch asks whether it advances: 10 s, and 3 s per
// 10^9 operations (a tenth of what one core does).
double tiempo_permitido_s(double operaciones) { return 10 + 3 * operaciones / 1e9; }

}  // namespace

int hilos_de_calculo() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    int n = ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
    n = std::max(n, 1);
    rlimit espacio{};
    if (::getrlimit(RLIMIT_AS, &espacio) == 0 && espacio.rlim_cur != RLIM_INFINITY) {
        const double caben = static_cast<double>(espacio.rlim_cur) / 8 / reserva_de_hilo();
        n = std::clamp(static_cast<int>(caben), 1, n);
    }
    return n;
}

void limitar_hilos(char** argv) {
    const int n = hilos_de_calculo();
    const char* dado = std::getenv("OMP_THREAD_LIMIT");
    if (dado) {
        char* fin = nullptr;
        const long tope = std::strtol(dado, &fin, 10);
        if (fin != dado && *fin == '\0' && tope >= 1 && tope <= n) return;
    }
    char programa[PATH_MAX];
    const ssize_t largo = ::readlink("/proc/self/exe", programa, sizeof programa - 1);
    if (largo <= 0) return;
    programa[largo] = '\0';
    if (::setenv("OMP_THREAD_LIMIT", std::to_string(n).c_str(), 1) != 0) return;
    ::execv(programa, argv);
    // Not started again: the run goes on with OpenMP's own count.
}

void vigilar_la_memoria(std::function<void(double gb)> agotado) {
    rlimit espacio{};
    if (::getrlimit(RLIMIT_AS, &espacio) != 0 || espacio.rlim_cur == RLIM_INFINITY) return;
    const double limite = static_cast<double>(espacio.rlim_cur);
    std::thread([limite, agotado = std::move(agotado)] {
        constexpr int ventana = 8;  // samples of 250 ms: 2 s
        std::deque<Tiempos> muestras;
        while (true) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            const long long desde = desde_ns.load();
            if (desde == 0) {
                muestras.clear();
                continue;
            }
            muestras.push_back(tiempos());
            if (muestras.size() > ventana) muestras.pop_front();
            const double segundos = static_cast<double>(ahora_ns() - desde) / 1e9;
            // Subtle: a factorisation whose next allocation cannot be had holds the address space
            // within that allocation of the limit (a BLAS buffer is some 32 MiB), and a library
            // that retries it spends its time in the host's calls that refuse it, where a
            // factorisation spends its own in arithmetic.
            const double usado = espacio_usado();
            if (usado < limite - 128.0 * (1 << 20)) continue;
            const bool en_el_sistema = muestras.size() == ventana && muestras.back().sistema - muestras.front().sistema >
                                                                         muestras.back().usuario - muestras.front().usuario;
            const bool sin_fin = segundos > tiempo_permitido_s(operaciones_previstas.load());
            if ((segundos > 3 && en_el_sistema) || sin_fin) {
                if (desde_ns.load() != desde) continue;
                agotado(usado / 1e9);
                return;
            }
        }
    }).detach();
}

namespace detalle {

void factorizando(double operaciones) {
    operaciones_previstas.store(operaciones);
    desde_ns.store(ahora_ns());
}

void factorizado() { desde_ns.store(0); }

}  // namespace detalle
}  // namespace campo
