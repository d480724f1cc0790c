// A request from another thread to stop the engine's long searches: each step of a search asks
// comprobar_parada(), which throws Parado once the flag the calling thread set is raised.
#pragma once

#include <atomic>

namespace cadena {

// Thrown out of a search stopped at the caller's request; no result is left behind.
struct Parado {};

// The flag that stops the searches of this thread, or none (the default: they run to the end).
inline thread_local const std::atomic<bool>* parada = nullptr;

inline void comprobar_parada() {
    if (parada != nullptr && parada->load(std::memory_order_relaxed)) throw Parado{};
}

}  // namespace cadena
