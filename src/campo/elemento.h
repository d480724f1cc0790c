// The reference element of the finite-element assembly (a tetrahedron, or a triangle on an
// axisymmetric section, of order 1 or 2): its faces, its nodes, and its basis tabulated at the
// points of the assembly's quadrature rule and where the field is read.
#pragma once

#include <vector>

namespace campo {

// The corner vertices of the four faces of a tetrahedron and of the three edges of a triangle:
// the order of an element's faces in a mesh (MallaVolumen::parte_cara) and in the tables at their
// centroids.
inline constexpr int caras[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
inline constexpr int aristas[3][2] = {{0, 1}, {1, 2}, {2, 0}};

// The nodes of an element of `dimension` 3 or 2 and `orden` 1 or 2: 4, 10, 3 or 6, the corners
// first and then the edges' midpoints, in gmsh's order.
int nodos_del_elemento(int dimension, int orden);

// The reference element's basis: `puntos` quadrature points with weights `pesos` (summing to the
// reference measure, 1/6 or 1/2), the basis values `valores[p * nodos + i]` and gradients
// `gradientes[(p * nodos + i) * 3 + k]` (d N_i / d u_k at point p; k = 2 is 0 in 2-D); the values
// and gradients at the centroid of each face (an edge in 2-D) in the order of `caras`
// (`aristas`) in `valores_caras` and `en_caras`; the gradients at the element's centroid in
// `en_centro`.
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

// The reference element of `dimension` 3 (2) and `orden` 1 or 2: gmsh's Lagrange basis at the
// points of a rule of degree 1 for order 1 and of degree 4 for order 2, tabulated once for the
// whole process. Throws ErrorDeCampo for another dimension or order.
const ElementoReferencia& elemento_referencia(int dimension, int orden);

}  // namespace campo
