// The meshing that the volume and the section share (mallado.cpp): each builds its bodies and
// boundary in gmsh's model, and one path takes them from the fragment to the mesh's arrays.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "campo/mallado.h"

namespace campo::detalle {

// What a builder made in gmsh's current model: one entity of the mesh's dimension per body, in
// the scene's order, each body's extent (mm: the largest side of its 3-D bounding box), and
// the boundary's entity and radius.
struct Construccion {
    std::vector<int> cuerpos;
    std::vector<double> extension;
    int frontera = -1;
    double radio = 0;
};

// "el cuerpo N", N from 1: how refusals name the scene's body i.
std::string cuerpo(std::size_t i);

// Throws Rechazo, saying what the kind of shape needs, for a body of no extent (one that
// defecto_de_forma faults).
void comprobar_forma(const Forma& forma);

// Checks the scene's conductors and the order, opens a gmsh session under the lock, lets
// `construir` build in a new model (it may throw Rechazo) and meshes the space outside the
// conductors in `dimension` (3, or 2 for a section whose curves on the axis x = 0 are not
// surfaces of any conductor), as mallado.h says of mallar.
MallaVolumen mallar_piezas(const Escena& escena, const Opciones& opciones, int dimension, const std::function<Construccion()>& construir);

}  // namespace campo::detalle
