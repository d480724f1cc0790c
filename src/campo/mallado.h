// The mesh of a scene as the finite-element assembly takes it: the nodes, the elements of the
// space outside the conductors with their permittivity (tetrahedra, or triangles of an
// axisymmetric section), which conductor each node lies on, and the reference element's tables;
// built from a scene by gmsh (mallar, mallar_seccion).
#pragma once

#include <cstddef>
#include <vector>

#include "campo/escena.h"

namespace campo {

// The reference element's basis (a tetrahedron, or a triangle in 2-D): `puntos` quadrature
// points with weights `pesos` (summing to the reference measure, 1/6 or 1/2), the basis values
// `valores[p * nodos + i]` and gradients `gradientes[(p * nodos + i) * 3 + k]` (d N_i / d u_k at
// point p; k = 2 is 0 in 2-D); the values and gradients at the centroid of each face (an edge in
// 2-D) in the order of `caras` (`aristas`) in `valores_caras` and `en_caras`; the gradients at
// the element's centroid in `en_centro`.
struct ElementoReferencia {
    int orden = 1;
    int nodos = 4;
    std::vector<double> pesos;
    std::vector<double> valores;
    std::vector<double> gradientes;
    std::vector<double> valores_caras;
    std::vector<double> en_caras;
    std::vector<double> en_centro;
};

// The corner vertices of the four faces of a tetrahedron and of the three edges of a triangle,
// in the order of en_caras.
inline constexpr int caras[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
inline constexpr int aristas[3][2] = {{0, 1}, {1, 2}, {2, 0}};

inline constexpr int primer_grupo_volumen = 101;

struct MallaVolumen {
    // 3, or 2 for an axisymmetric section: its coordinates are x = r, y = z (the axis) and 0,
    // and its integrals carry the weight 2 pi r of the body of revolution.
    int dimension = 3;
    ElementoReferencia referencia;
    std::vector<double> coordenadas;  // x, y, z of each node, mm
    std::vector<int> elementos;       // referencia.nodos node indices per element
    std::vector<double> er;           // per element
    // Per node: the conductor it lies on (its index in Escena::conductores; that count is
    // `tierra`), or -1 for a free node.
    std::vector<int> conductor;
    int conductores = 0;  // of the scene, `tierra` not counted
    // The named parts of the conductors' surfaces (Cuerpo::parte, in the order the bodies first
    // name them) with their conductor, and per face of each element
    // (caras_por_elemento() * e + f, in the order of `caras` or `aristas`) the part it lies on,
    // or -1.
    std::vector<std::string> partes;
    std::vector<int> conductor_de_parte;
    std::vector<int> parte_cara;
    std::size_t nodos() const { return conductor.size(); }
    std::size_t numero_elementos() const { return er.size(); }
    int caras_por_elemento() const { return dimension + 1; }
};

// Builds the scene with gmsh's OpenCASCADE kernel (the bodies and the boundary fragmented so
// that touching bodies share faces; the conductors' interiors removed) and meshes the space
// outside the conductors with elements of `opciones.orden`, sized by the curvature of the
// surfaces at the fineness `opciones.malla`. The physical groups: the surfaces of conductor k
// (its index in Escena::conductores) are group 1 + k of dimension 2, tierra's the next; the
// volumes of each permittivity, in increasing order, groups primer_grupo_volumen and on of
// dimension 3, named `er X`. Throws ErrorDeCampo when the scene is refused
// (overlapping dielectrics or conductors, a conductor without bodies or not listed, a body
// outside the boundary, a mesh that fails). One gmsh session per call, under a lock.
MallaVolumen mallar(const Escena& escena, const Opciones& opciones);

// The same for an axisymmetric scene, on its section r >= 0 of the plane y = 0 (meshed in
// gmsh's plane z = 0 with x = r, y = z): a sphere centred on the z axis gives a half disc, a
// cylinder along it a rectangle, a torus round it a disc; the boundary is the half disc of
// frontera_mm centred on the axis at the middle of the bodies' z range. The physical groups
// follow mallar one dimension down (curves per conductor, surfaces per permittivity); the
// curves on the axis belong to no conductor (their nodes are free unless on one). Throws
// ErrorDeCampo as mallar does, and for a body that does not turn round the z axis.
MallaVolumen mallar_seccion(const Escena& escena, const Opciones& opciones);

}  // namespace campo
