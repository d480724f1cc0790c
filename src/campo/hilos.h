// The threads of a field solve and its watch: how many the libraries under it (CHOLMOD's and
// gmsh's OpenMP) may start, capped before any starts, and a watch that ends a factorisation that
// no longer advances because the memory is spent.
#pragma once

#include <functional>

namespace campo {

// The threads the solve may run on: the cores the process may use, fewer when a limit on its
// address space (ulimit -v) would not hold every thread's stack and heap in an eighth of it;
// never fewer than 1. The one decision of the count, for every library that starts threads.
int hilos_de_calculo();

// Caps the threads that OpenMP may start at hilos_de_calculo(), before any has started: OpenMP
// reads its cap from the environment when the program is loaded, so the program is started
// again, the same, with the cap set (OMP_THREAD_LIMIT), unless the cap is already there and no
// larger. Call it first in main, with main's argv. Subtle: a thread that OpenMP cannot start
// ends the process with the library's own message; capped, none is asked for beyond what fits.
void limitar_hilos(char** argv);

// Watches, on a thread of its own, every factorisation of a field solve: when one has run well
// beyond its foreseen time with the address space at its limit (a library retrying an
// allocation that cannot succeed, without end), `agotado` is called on that thread with the
// memory the process holds (GB); it must end the process. Call it once in a process (a child of
// fork has not its parent's thread: it calls it again).
void vigilar_la_memoria(std::function<void(double gb)> agotado);

namespace detalle {

// The factorisation under way, for the watch: begun with its foreseen floating-point operations,
// ended when it returns.
void factorizando(double operaciones);
void factorizado();

}  // namespace detalle
}  // namespace campo
