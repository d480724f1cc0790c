// Work over a long sequence of items on every core: its results delivered in order (how a sweep
// of millions of cases is written in constant memory), or each chunk handed to the next free
// worker (how a sweep fills arrays by index, at the pace of whichever cores are free).
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace cadena {

// Splits the items [0, total) into consecutive chunks of `trozo` items; worker threads (one per
// core, or `hilos`) call calcular(desde, hasta, lote) for each chunk, and the calling thread
// calls entregar(hasta, lote) for each chunk in order. At most hilos + 2 chunks are held at once,
// so memory does not grow with `total`. When entregar returns false no further chunk is
// delivered, the workers stop and en_paralelo returns false.
// Subtle: a lote is reused for later chunks; calcular must first clear what it does not reuse.
// Preconditions: trozo >= 1; calcular may run on several threads at once, entregar never does.
template <typename Lote, typename Calcular, typename Entregar>
bool en_paralelo(std::uint64_t total, std::uint64_t trozo, Calcular calcular, Entregar entregar,
                 unsigned hilos = 0) {
    const std::uint64_t trozos = (total + trozo - 1) / trozo;
    if (trozos == 0) return true;
    if (hilos == 0) hilos = std::max(1u, std::thread::hardware_concurrency());
    hilos = static_cast<unsigned>(std::min<std::uint64_t>(hilos, trozos));
    const std::uint64_t ventana = static_cast<std::uint64_t>(hilos) + 2;

    struct Hueco {
        Lote lote{};
        bool listo = false;
    };
    std::vector<Hueco> huecos(ventana);
    std::mutex mutex;
    std::condition_variable hay_listo, hay_libre;
    std::uint64_t siguiente = 0, entregados = 0;
    bool parar = false;

    const auto trabajar = [&] {
        for (;;) {
            std::uint64_t c = 0;
            {
                std::unique_lock cerrojo(mutex);
                hay_libre.wait(cerrojo, [&] { return parar || siguiente >= trozos || siguiente < entregados + ventana; });
                if (parar || siguiente >= trozos) return;
                c = siguiente++;
            }
            // The chunk c - ventana that used this slot has been delivered: the slot is ours.
            Hueco& h = huecos[c % ventana];
            calcular(c * trozo, std::min(total, (c + 1) * trozo), h.lote);
            bool esperado = false;
            {
                std::lock_guard cerrojo(mutex);
                h.listo = true;
                esperado = c == entregados;
            }
            // Subtle: the calling thread waits only for the chunk after those delivered; waking
            // it for any other would cost a wake-up per chunk per thread.
            if (esperado) hay_listo.notify_one();
        }
    };
    std::vector<std::thread> trabajadores;
    for (unsigned i = 0; i < hilos; ++i) trabajadores.emplace_back(trabajar);

    bool seguir = true;
    for (std::uint64_t c = 0; c < trozos && seguir; ++c) {
        Hueco& h = huecos[c % ventana];
        {
            std::unique_lock cerrojo(mutex);
            hay_listo.wait(cerrojo, [&] { return h.listo; });
        }
        seguir = entregar(std::min(total, (c + 1) * trozo), h.lote);
        {
            std::lock_guard cerrojo(mutex);
            h.listo = false;
            entregados = c + 1;
            parar = !seguir;
        }
        // One slot is free: one worker may go on, unless all must stop.
        if (seguir) {
            hay_libre.notify_one();
        } else {
            hay_libre.notify_all();
        }
    }
    {
        std::lock_guard cerrojo(mutex);
        parar = true;
    }
    hay_libre.notify_all();
    for (std::thread& t : trabajadores) t.join();
    return seguir;
}

// Splits the items [0, total) into consecutive chunks of `trozo` items that worker threads (one
// per core, or `hilos`) take in turn as each is free, in no set order: each worker calls
// calcular(desde, hasta, lote) with a Lote of its own, made once per worker. Meanwhile the
// calling thread calls vigilar() every `periodo`; when it returns false the workers stop after
// the chunk each is computing and en_paralelo_sin_orden returns false. It returns true when
// every chunk was computed.
// Preconditions: trozo >= 1; calcular may run on several threads at once, vigilar never does.
template <typename Lote, typename Calcular, typename Vigilar>
bool en_paralelo_sin_orden(std::uint64_t total, std::uint64_t trozo, Calcular calcular, Vigilar vigilar,
                           unsigned hilos = 0,
                           std::chrono::milliseconds periodo = std::chrono::milliseconds(20)) {
    const std::uint64_t trozos = (total + trozo - 1) / trozo;
    if (trozos == 0) return true;
    if (hilos == 0) hilos = std::max(1u, std::thread::hardware_concurrency());
    hilos = static_cast<unsigned>(std::min<std::uint64_t>(hilos, trozos));

    std::atomic<std::uint64_t> siguiente{0};
    std::atomic<bool> parar{false};
    std::mutex mutex;
    std::condition_variable terminado;
    unsigned activos = hilos;

    const auto trabajar = [&] {
        Lote lote{};
        while (!parar.load(std::memory_order_relaxed)) {
            const std::uint64_t c = siguiente.fetch_add(1, std::memory_order_relaxed);
            if (c >= trozos) break;
            calcular(c * trozo, std::min(total, (c + 1) * trozo), lote);
        }
        std::lock_guard cerrojo(mutex);
        if (--activos == 0) terminado.notify_one();
    };
    std::vector<std::thread> trabajadores;
    for (unsigned i = 0; i < hilos; ++i) trabajadores.emplace_back(trabajar);

    bool seguir = true;
    for (;;) {
        {
            std::unique_lock cerrojo(mutex);
            if (terminado.wait_for(cerrojo, periodo, [&] { return activos == 0; })) break;
        }
        if (seguir && !vigilar()) {
            seguir = false;
            parar.store(true, std::memory_order_relaxed);
        }
    }
    for (std::thread& t : trabajadores) t.join();
    return seguir;
}

}  // namespace cadena
