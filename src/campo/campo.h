// The field solve of a scene: its Maxwell capacitance matrix, the floating conductors'
// potentials, the charges and the surface fields.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "campo/escena.h"

namespace campo {

struct DatosMalla {
    std::size_t nodos = 0;
    std::size_t elementos = 0;  // tetrahedra (triangles of a section) outside the conductors
    Malla finura = Malla::media;
    double refinamiento = 1;  // Opciones::refinamiento of the mesh
    int orden = 0;
    double segundos = 0;  // building, meshing and solving
};

// A named part of a conductor's surface (Cuerpo::parte), in the order the bodies first name it.
struct Parte {
    std::string nombre;
    std::string conductor;
    Maximo maximo;
};

// The solved field for the writers of fields and sections: the mesh's nodes (mm: x, y, z; for
// an axisymmetric scene the section's r, z and 0), its elements (tetrahedra, or triangles of the
// section, of `nodos_por_elemento` nodes each in gmsh's order, the space outside the conductors
// only), each node's potential (kV) and each element's field magnitude at its centroid (kV/cm).
struct CampoResuelto {
    int dimension = 3;
    int orden = 1;
    int nodos_por_elemento = 4;
    std::vector<double> coordenadas;
    std::vector<int> elementos;
    std::vector<double> potencial_kv;
    std::vector<double> campo_kv_cm;
};

// The estimated error of a result (campo/error.h): of its Maxwell matrix, the largest of every
// entry's against its row's diagonal (percent); of a string's share, the largest of its
// insulators' (percentage points); of its largest surface fields, the largest relative one
// (percent); how they were estimated, and whether the bounds asked for were met (when not,
// `aviso` says which bound came first).
struct ErrorEstimado {
    double capacidades_pct = 0;
    std::optional<double> reparto_puntos;
    double campo_pct = 0;
    std::string metodo;
    bool alcanzado = true;
    std::string aviso;
};

// By conductor, in the order of Escena::conductores (`tierra`, the reference, is not among
// them): the Maxwell matrix (pF: symmetric, c_ii > 0, c_ij <= 0, row sums >= 0, the
// capacitance to tierra; floating conductors included), the potentials (kV: the given ones and
// the floating conductors' of zero net charge), the charges (nC) and the largest field on each
// surface at those potentials, with where it is; the named parts' largest fields; the
// solved field when Opciones::con_campo asks for it; its estimated error when a solve of
// campo/error.h made it.
struct Resultado {
    std::vector<std::string> conductores;
    std::vector<std::vector<double>> maxwell_pF;
    std::vector<double> potencial_kv;
    std::vector<double> carga_nC;
    std::vector<Maximo> campo_max;
    std::vector<Parte> partes;
    DatosMalla malla;
    std::shared_ptr<const CampoResuelto> campo;
    std::optional<ErrorEstimado> error_estimado;
};

// Meshes the scene (mallar), solves one factorisation for every conductor's unit excitation and
// composes the excitation of the scene; throws ErrorDeCampo as mallar does, and when the floating
// conductors' potentials are undetermined.
Resultado resolver(const Escena& escena, const Opciones& opciones = {});

}  // namespace campo
