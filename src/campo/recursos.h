// What a field solve may take of its host: the memory the run may use, and the threads of its
// mesher and of its factorisation's BLAS.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "campo/escena.h"

namespace campo {

// A solve refused before its factorisation starts: the memory it would need is not there.
struct MemoriaInsuficiente : ErrorDeCampo {
    using ErrorDeCampo::ErrorDeCampo;
};

// The memory the process may come to hold in all, GB: the least of what it holds with what the
// host has available, its control group's limit (that of the group and of every group above
// it) less what the group's other members hold, and its address-space limit less the address
// space it holds beyond its resident memory; none where the host tells nothing.
std::optional<double> memoria_disponible_gb();

// The memory the process holds now (resident), GB; none where the host tells nothing.
std::optional<double> memoria_residente_gb();

// The most memory the process has held (resident), GB; none where the host tells nothing.
std::optional<double> memoria_pico_gb();

// The memory that a control group leaves the process, GB: for each group that the lines of
// /proc/self/cgroup (`grupos`) name, version 2 ("0::/ruta", raiz/ruta/memory.max) or version 1
// with its memory controller ("N:memory:/ruta", raiz/memory/ruta/memory.limit_in_bytes), and
// each group above it, its limit less what its members other than the process hold (the
// group's anonymous memory, memory.stat's `anon` or `total_rss`, less `propia_gb`); the least
// of them, none where no group has a limit.
std::optional<double> limite_de_grupos_gb(std::string_view grupos, const std::filesystem::path& raiz, double propia_gb);

// The mesher's threads: one. gmsh 4.8 meshes surfaces in parallel (a string's surfaces 6 times
// faster on 8 threads) but not the same way twice: two runs on 8 threads gave meshes of
// different nodes; its other stages gained nothing from threads.
inline constexpr int hilos_del_mallador = 1;

// Sets the threads of the factorisation's BLAS to hilos_de_calculo() (campo/hilos.h), a count
// fixed on one host, so that a run's results are the same bit for bit; where the BLAS has no
// threads of its own, nothing. Called before each factorisation, after the mesher, whose
// OpenMP settings the BLAS may share.
void fijar_hilos_de_calculo();

}  // namespace campo
