// A session of gmsh, whose model and options are global: one at a time, under one lock, for the
// mesher and for the reference element's tables; and gmsh's numbers of the elements they share.
#pragma once

#include <gmsh.h>

#include <mutex>

namespace campo::detalle {

inline std::mutex cerrojo_gmsh;

// gmsh initialised, quiet and throwing its errors, from construction to destruction, with the
// lock held all the while.
class SesionGmsh {
public:
    SesionGmsh() : guarda_(cerrojo_gmsh) {
        gmsh::initialize(0, nullptr, false);
        gmsh::option::setNumber("General.Terminal", 0);
        gmsh::option::setNumber("General.AbortOnError", 2);
    }
    ~SesionGmsh() { gmsh::finalize(); }
    SesionGmsh(const SesionGmsh&) = delete;
    SesionGmsh& operator=(const SesionGmsh&) = delete;

private:
    std::lock_guard<std::mutex> guarda_;
};

// gmsh's type of the elements of a mesh of `dimension` 3 or 2 and `orden` 1 or 2: tetrahedra of
// 4 and 10 nodes, triangles of 3 and 6.
inline int tipo_gmsh(int dimension, int orden) { return dimension == 3 ? (orden == 1 ? 4 : 11) : (orden == 1 ? 2 : 9); }

}  // namespace campo::detalle
