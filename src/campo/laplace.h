// Laplace's equation with piecewise constant permittivity by finite elements on a volume mesh
// or an axisymmetric section (weighted by the 2 pi r of its body of revolution): the assembly,
// one factorisation of the free unknowns' block, and the Maxwell capacitance matrix of the
// conductors by the Schur complement of the free unknowns.
#pragma once

#include <Eigen/Dense>
#include <vector>

#include "campo/mallado.h"

namespace campo {

// The unit solutions of a mesh: `libres` holds, in column k, the free nodes' potentials with
// conductor k at 1 and every other conductor (and `tierra`) at 0; `libre` maps each node to its
// row in `libres`, or -1 for a node on a conductor. `maxwell_pF`: the conductors' Maxwell
// matrix (c_ij = the charge on i with j at 1 V and the others at 0), pF.
struct Unitarias {
    Eigen::MatrixXd maxwell_pF;
    Eigen::MatrixXd libres;
    std::vector<int> libre;
};

// Assembles the stiffness of every element (the mesh in mm), factorises the free-free
// block once with CHOLMOD and solves for every conductor's unit excitation. Throws ErrorDeCampo when
// the factorisation fails.
Unitarias resolver_unitarias(const MallaVolumen& malla);

// Every node's potential (kV) with the conductors at `potencial_kv` (one per conductor) and
// `tierra` at 0: the sum of the unit solutions.
std::vector<double> potencial_nodos(const MallaVolumen& malla, const Unitarias& unitarias, const Eigen::VectorXd& potencial_kv);

// The largest field magnitude (kV/cm) on each conductor's surface and on each named part for
// the nodes' potentials `potencial_kv`: the potential's gradient at the centroid of every face
// of an element (an edge's midpoint in a section) that lies on the conductor, with that centroid
// (a section's (r, z) as the point (r, 0, z)); on the air side (elements of er 1) by conductor
// and by part, and inside the dielectrics a part touches (elements of er > 1) by part, kv_cm 0
// where it touches none. Faces on a body not read (cara_no_leida) count in neither, nor those
// within a tenth of its smallest side of an edge of a box in `cajas` (a box's edge has no
// largest field).
struct CamposSuperficie {
    std::vector<Maximo> por_conductor;
    std::vector<Maximo> por_parte;
    std::vector<Maximo> por_parte_dielectrico;
};
CamposSuperficie campos_superficie(const MallaVolumen& malla, const std::vector<double>& potencial_kv, const std::vector<Caja>& cajas = {});

// Each element's field magnitude (kV/cm) at its centroid.
std::vector<double> campo_elementos_kv_cm(const MallaVolumen& malla, const std::vector<double>& potencial_kv);

}  // namespace campo
