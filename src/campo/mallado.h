// The mesh of a scene as the finite-element assembly takes it: the nodes, the elements of the
// space outside the conductors with their permittivity (tetrahedra, or triangles of an
// axisymmetric section), which conductor each node lies on; built from a scene by gmsh (mallar).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "campo/elemento.h"
#include "campo/escena.h"

namespace campo {

inline constexpr int primer_grupo_volumen = 101;
inline constexpr int cara_no_leida = -2;

struct MallaVolumen {
    // 3, or 2 for an axisymmetric section: its coordinates are x = r, y = z (the axis) and 0,
    // and its integrals carry the weight 2 pi r of the body of revolution.
    int dimension = 3;
    int orden = 1;                    // of the elements, whose nodes are in gmsh's order (elemento.h)
    std::vector<double> coordenadas;  // x, y, z of each node, mm
    std::vector<int> elementos;       // nodos_por_elemento() node indices per element
    std::vector<double> er;           // per element
    // Per node: the conductor it lies on (its index in Escena::conductores; that count is
    // `tierra`), or -1 for a free node.
    std::vector<int> conductor;
    int conductores = 0;  // of the scene, `tierra` not counted
    // The named parts of the conductors' surfaces (Cuerpo::parte, in the order the bodies first
    // name them) with their conductor, and per face of each element
    // (caras_por_elemento() * e + f, in the order of `caras` or `aristas`) the part it lies on,
    // or -1, or cara_no_leida on a body that no largest field reads (Cuerpo::leido).
    std::vector<std::string> partes;
    std::vector<int> conductor_de_parte;
    std::vector<int> parte_cara;
    std::size_t nodos() const { return conductor.size(); }
    std::size_t numero_elementos() const { return er.size(); }
    int nodos_por_elemento() const { return nodos_del_elemento(dimension, orden); }
    int caras_por_elemento() const { return dimension + 1; }
};

// Builds the scene with gmsh's OpenCASCADE kernel (the bodies and the boundary fragmented so
// that touching bodies share faces; the conductors' interiors removed) and meshes the space
// outside the conductors with elements of `opciones.orden`, sized by the curvature of the
// surfaces at the fineness `opciones.malla` refined by `opciones.refinamiento`. The physical
// groups: the surfaces of conductor k (its index in Escena::conductores) are group 1 + k of
// dimension 2, tierra's the next; the volumes of each permittivity, in increasing order, groups
// primer_grupo_volumen and on of dimension 3, named `er X`.
// An axisymmetric scene is meshed on its section r >= 0 of the plane y = 0 (in gmsh's plane
// z = 0 with x = r, y = z): a sphere centred on the z axis gives a half disc, a cylinder along it
// a rectangle, a torus round it a disc; the boundary is the half disc of frontera_mm centred on
// the axis at the middle of the bodies' z range. Its physical groups are those above one
// dimension down (curves per conductor, surfaces per permittivity); its curves on the axis
// belong to no conductor (their nodes are free unless on one).
// Throws ErrorDeCampo when the scene is refused (overlapping dielectrics or conductors, a conductor
// without bodies or not listed, a body outside the boundary, of no extent or, on a section, that
// does not turn round the z axis, a mesh that fails). One gmsh session per call, under a lock.
MallaVolumen mallar(const Escena& escena, const Opciones& opciones);

// The same, also writing the mesh to `archivo` in gmsh's format (.msh, version 2.2) with its
// physical groups: for another solver to read the very mesh that this one is handed.
MallaVolumen mallar(const Escena& escena, const Opciones& opciones, const std::string& archivo);

}  // namespace campo
