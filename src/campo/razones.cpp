// gmsh's reasons for a failure, as a refusal of the solve says them.
#include <algorithm>
#include <cctype>
#include <new>
#include <string>

#include "campo/construccion.h"

namespace campo::detalle {
namespace {

bool contiene(std::string texto, std::string que) {
    const auto minusculas = [](std::string& s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    };
    minusculas(texto);
    minusculas(que);
    return texto.find(que) != std::string::npos;
}

}  // namespace

std::string razon_de_gmsh(const std::string& texto) {
    // Subtle: gmsh's meshers say that memory ran out in their own words, or say nothing when an
    // allocation fails under them: both are the memory's, which the refinement tells apart.
    if (texto.empty() || contiene(texto, "out of memory") || contiene(texto, "bad_alloc") || contiene(texto, "cannot allocate"))
        throw std::bad_alloc();
    if (contiene(texto, "no elements in"))
        return "un volumen queda sin elementos: un cuerpo o un hueco entre cuerpos demasiado pequeno para la malla";
    if (contiene(texto, "critical value"))
        return "los elementos de segundo orden no se curvan sobre las superficies sin plegarse (--orden 1 los deja rectos)";
    if (contiene(texto, "intersect") || contiene(texto, "plc") || contiene(texto, "invalid boundary mesh"))
        return "la malla de las superficies se corta a si misma: caras de cuerpos distintos demasiado juntas para la malla";
    return "la geometria no se construye o no se malla (gmsh: " + texto + ")";
}

}  // namespace campo::detalle
