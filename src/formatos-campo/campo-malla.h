// The solved field as a mesh for other viewers.
#pragma once

#include <string>

#include "campo/campo.h"

namespace formatos {

// The solved field as a mesh with the nodes' potential (kV) and the elements' field magnitude
// (kV/cm): gmsh's format (version 2.2) or ParaView's unstructured grid (.vtu).
std::string msh_de_campo(const campo::CampoResuelto& campo);
std::string vtu_de_campo(const campo::CampoResuelto& campo);

}  // namespace formatos
