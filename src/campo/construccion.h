// What the volume's and the section's builders share with the one path of the mesher
// (mallado.cpp) that takes their bodies from the fragment to the mesh's arrays.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "campo/escena.h"

namespace campo::detalle {

// What a builder made in gmsh's current model: one entity of the mesh's dimension per body, in
// the scene's order, each body's extent (mm: the largest side of its 3-D bounding box), and
// the boundary's entity, radius and centre.
struct Construccion {
    std::vector<int> cuerpos;
    std::vector<double> extension;
    int frontera = -1;
    double radio = 0;
    Punto centro{};  // the boundary's
};

// "el cuerpo N", N from 1: how refusals name the scene's body i.
std::string cuerpo(std::size_t i);

// Throws ErrorDeCampo naming body i and saying what the kind of shape needs, for a body of no
// extent, beyond medida_max_mm or out of proportion (one that defecto_de_forma faults).
void comprobar_forma(const Forma& forma, std::size_t i);

// A failure of gmsh, whose text is `texto` (empty when it gave none), as the refusal of the
// solve says it; throws std::bad_alloc when the memory ran out.
std::string razon_de_gmsh(const std::string& texto);

// Builds an axisymmetric scene's bodies and boundary as their sections in gmsh's plane z = 0
// (seccion.cpp), as mallado.h says; throws ErrorDeCampo for a body that does not turn round the z
// axis or has no extent, and for a boundary of no radius.
Construccion construir_seccion(const Escena& escena);

}  // namespace campo::detalle
