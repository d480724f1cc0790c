// The field solve of a scene: its Maxwell capacitance matrix, the floating conductors'
// potentials, the charges and the surface fields.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "campo/escena.h"

namespace campo {

struct DatosMalla {
  std::size_t nodos = 0;
  std::size_t elementos = 0;  // tetrahedra outside the conductors
  int orden = 0;
  double segundos = 0;  // building, meshing and solving
};

// By conductor, in the order of Escena::conductores (`tierra`, the reference, is not among
// them): the Maxwell matrix (pF: symmetric, c_ii > 0, c_ij <= 0, row sums >= 0, the
// capacitance to tierra; floating conductors included), the potentials (kV: the given ones and
// the floating conductors' of zero net charge), the charges (nC) and the largest field on each
// surface (kV/cm) at those potentials.
struct Resultado {
  std::vector<std::string> conductores;
  std::vector<std::vector<double>> maxwell_pF;
  std::vector<double> potencial_kv;
  std::vector<double> carga_nC;
  std::vector<double> campo_max_kv_cm;
  DatosMalla malla;
};

// Meshes the scene (mallar), solves one factorisation for every conductor's unit excitation and
// composes the excitation of the scene; throws Rechazo as mallar does, and when the floating
// conductors' potentials are undetermined.
Resultado resolver(const Escena& escena, const Opciones& opciones = {});

}  // namespace campo
