// What a scene's mesh will be, foreseen before gmsh meshes it: whether each body lies inside the
// boundary and is large enough to be told apart at the boundary's scale, and how many elements
// the mesh's sizes will make of its surfaces, so that a mesh no memory would hold is refused
// with its figure instead of being attempted.
#pragma once

#include <span>
#include <vector>

#include "campo/construccion.h"
#include "campo/escena.h"

namespace campo {

// The most elements a mesh may be foreseen to have: some 10^8 second-order tetrahedra would
// take hundreds of GB to factorise.
inline constexpr double elementos_max = 1e8;

// The least a body's extent may be of the boundary's diameter: the geometry kernel merges
// what lies closer than about 1e-8 of the model's size.
inline constexpr double extension_min_relativa = 1e-7;

// One surface of the mesh as its sizing gives it: its area (mm^2; on an axisymmetric section,
// the length of its curve, mm) and the side of its elements there (mm).
struct SuperficieMallada {
    double area = 0;
    double lado = 0;
};

// The elements foreseen of a mesh of dimension 3 (tetrahedra) or 2 (the triangles of a section)
// whose surfaces are `superficies`: their faces (segments on a section), times the elements
// that each face's graded layers add to the space around it.
double elementos_previstos(std::span<const SuperficieMallada> superficies, int dimension);

// The surfaces of the scene's bodies and of the boundary of `radio` at the mesh's sizes today:
// each surface's side the least of pi times its body's extent over `vuelta` and its least radius
// of curvature's turn over `vuelta` (mallado.cpp).
std::vector<SuperficieMallada> superficies_de(const Escena& escena, const detalle::Construccion& construccion, double vuelta,
                                              int dimension);

namespace detalle {

// Refuses, before the mesh is made, a body that leaves the boundary (naming the first that
// does, and how far it reaches), a body too small to be told apart at the boundary's scale, and
// a mesh foreseen above elementos_max (with its figure).
void comprobar_prevision(const Escena& escena, const Construccion& construccion, double vuelta, int dimension);

}  // namespace detalle
}  // namespace campo
