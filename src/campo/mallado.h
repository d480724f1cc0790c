// The volume mesh of a scene as the finite-element assembly takes it: the nodes, the tetrahedra
// of the space outside the conductors with their permittivity, which conductor each node lies on,
// and the reference element's tables; built from a scene by gmsh (mallar).
#pragma once

#include <cstddef>
#include <vector>

#include "campo/escena.h"

namespace campo {

// The reference tetrahedron's basis: `puntos` quadrature points with weights `pesos` (summing to
// 1/6, the reference volume) and the basis gradients `gradientes[(p * nodos + i) * 3 + k]`
// (d N_i / d u_k at point p); the same gradients at the centroid of each face of `caras`, in
// that order, in `en_caras`; at the element's centroid in `en_centro`.
struct ElementoReferencia {
  int orden = 1;
  int nodos = 4;
  std::vector<double> pesos;
  std::vector<double> gradientes;
  std::vector<double> en_caras;
  std::vector<double> en_centro;
};

// The corner vertices of the four faces of a tetrahedron, in the order of en_caras.
inline constexpr int caras[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};

inline constexpr int primer_grupo_volumen = 101;

struct MallaVolumen {
  ElementoReferencia referencia;
  std::vector<double> coordenadas;  // x, y, z of each node, mm
  std::vector<int> elementos;       // referencia.nodos node indices per tetrahedron
  std::vector<double> er;           // per tetrahedron
  // Per node: the conductor it lies on (its index in Escena::conductores; that count is
  // `tierra`), or -1 for a free node.
  std::vector<int> conductor;
  int conductores = 0;  // of the scene, `tierra` not counted
  // The named parts of the conductors' surfaces (Cuerpo::parte, in the order the bodies first
  // name them) with their conductor, and per face of each tetrahedron (4 e + f, in the order of
  // `caras`) the part it lies on, or -1.
  std::vector<std::string> partes;
  std::vector<int> conductor_de_parte;
  std::vector<int> parte_cara;
  std::size_t nodos() const { return conductor.size(); }
  std::size_t tetraedros() const { return er.size(); }
};

// Builds the scene with gmsh's OpenCASCADE kernel (the bodies and the boundary fragmented so
// that touching bodies share faces; the conductors' interiors removed) and meshes the space
// outside the conductors with elements of `opciones.orden`, sized by the curvature of the
// surfaces at the fineness `opciones.malla`. The physical groups: the surfaces of conductor k
// (its index in Escena::conductores) are group 1 + k of dimension 2, tierra's the next; the
// volumes of each permittivity, in increasing order, groups primer_grupo_volumen and on of
// dimension 3, named `er X`. Throws Rechazo when the scene is refused
// (overlapping dielectrics or conductors, a conductor without bodies or not listed, a body
// outside the boundary, a mesh that fails). One gmsh session per call, under a lock.
MallaVolumen mallar(const Escena& escena, const Opciones& opciones);

}  // namespace campo
