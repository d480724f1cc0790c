// The solved field as a mesh for other viewers: gmsh's ASCII format 2.2 and the VTK XML
// unstructured grid, each with the nodes' potential and the elements' field magnitude.
#include "formatos-campo/campo-malla.h"

#include <fmt/format.h>

#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace formatos {
namespace {

// The potentials and fields of a solve are crest values, and their names say so.
constexpr const char* nombre_potencial = "potencial (kV, cresta)";
constexpr const char* nombre_campo = "campo (kV/cm, cresta)";

// The element type of gmsh and of VTK for a field's elements, and the order in which VTK takes
// gmsh's nodes of one element.
struct Tipo {
    int gmsh;
    int vtk;
    std::vector<int> a_vtk;
};

Tipo tipo_de(const campo::CampoResuelto& c) {
    const int n = c.nodos_por_elemento;
    if (c.dimension == 3 && n == 4) return {4, 10, {0, 1, 2, 3}};
    // Subtle: gmsh numbers the edge nodes of (2, 3) and (1, 3) as 8 and 9, VTK as 9 and 8.
    if (c.dimension == 3 && n == 10) return {11, 24, {0, 1, 2, 3, 4, 5, 6, 7, 9, 8}};
    if (c.dimension == 2 && n == 3) return {2, 5, {0, 1, 2}};
    // The six-node triangle's edges (0, 1), (1, 2), (2, 0) are in the same order in both.
    if (c.dimension == 2 && n == 6) return {9, 22, {0, 1, 2, 3, 4, 5}};
    throw std::invalid_argument("un campo de elementos de " + std::to_string(n) +
                                " nodos en dimension " + std::to_string(c.dimension));
}

std::size_t elementos_de(const campo::CampoResuelto& c) {
    return c.elementos.size() / static_cast<std::size_t>(c.nodos_por_elemento);
}

}  // namespace

std::string msh_de_campo(const campo::CampoResuelto& c) {
    const Tipo tipo = tipo_de(c);
    const std::size_t nodos = c.potencial_kv.size(), elementos = elementos_de(c);
    const auto por = static_cast<std::size_t>(c.nodos_por_elemento);
    std::string s;
    auto out = std::back_inserter(s);
    fmt::format_to(out, "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n{}\n", nodos);
    for (std::size_t i = 0; i < nodos; ++i)
        fmt::format_to(out, "{} {} {} {}\n", i + 1, c.coordenadas[3 * i], c.coordenadas[3 * i + 1],
                       c.coordenadas[3 * i + 2]);
    fmt::format_to(out, "$EndNodes\n$Elements\n{}\n", elementos);
    // Each element: its number, its type, two tags (physical and elementary entity 1), its nodes.
    for (std::size_t e = 0; e < elementos; ++e) {
        fmt::format_to(out, "{} {} 2 1 1", e + 1, tipo.gmsh);
        for (std::size_t k = 0; k < por; ++k) fmt::format_to(out, " {}", c.elementos[e * por + k] + 1);
        s += '\n';
    }
    // A view's header: one name, one time (0), the time step, one component, the count.
    fmt::format_to(out, "$EndElements\n$NodeData\n1\n\"{}\"\n1\n0\n3\n0\n1\n{}\n", nombre_potencial,
                   nodos);
    for (std::size_t i = 0; i < nodos; ++i) fmt::format_to(out, "{} {}\n", i + 1, c.potencial_kv[i]);
    fmt::format_to(out, "$EndNodeData\n$ElementData\n1\n\"{}\"\n1\n0\n3\n0\n1\n{}\n", nombre_campo,
                   elementos);
    for (std::size_t e = 0; e < elementos; ++e) fmt::format_to(out, "{} {}\n", e + 1, c.campo_kv_cm[e]);
    s += "$EndElementData\n";
    return s;
}

std::string vtu_de_campo(const campo::CampoResuelto& c) {
    const Tipo tipo = tipo_de(c);
    const std::size_t nodos = c.potencial_kv.size(), elementos = elementos_de(c);
    const auto por = static_cast<std::size_t>(c.nodos_por_elemento);
    std::string s;
    auto out = std::back_inserter(s);
    fmt::format_to(out,
                   "<?xml version=\"1.0\"?>\n"
                   "<VTKFile type=\"UnstructuredGrid\" version=\"0.1\" byte_order=\"LittleEndian\">\n"
                   "<UnstructuredGrid>\n<Piece NumberOfPoints=\"{}\" NumberOfCells=\"{}\">\n"
                   "<PointData Scalars=\"{}\">\n"
                   "<DataArray type=\"Float64\" Name=\"{}\" format=\"ascii\">\n",
                   nodos, elementos, nombre_potencial, nombre_potencial);
    for (std::size_t i = 0; i < nodos; ++i) fmt::format_to(out, "{}\n", c.potencial_kv[i]);
    fmt::format_to(out,
                   "</DataArray>\n</PointData>\n<CellData Scalars=\"{}\">\n"
                   "<DataArray type=\"Float64\" Name=\"{}\" format=\"ascii\">\n",
                   nombre_campo, nombre_campo);
    for (std::size_t e = 0; e < elementos; ++e) fmt::format_to(out, "{}\n", c.campo_kv_cm[e]);
    s += "</DataArray>\n</CellData>\n<Points>\n"
         "<DataArray type=\"Float64\" NumberOfComponents=\"3\" format=\"ascii\">\n";
    for (std::size_t i = 0; i < nodos; ++i)
        fmt::format_to(out, "{} {} {}\n", c.coordenadas[3 * i], c.coordenadas[3 * i + 1],
                       c.coordenadas[3 * i + 2]);
    s += "</DataArray>\n</Points>\n<Cells>\n"
         "<DataArray type=\"Int64\" Name=\"connectivity\" format=\"ascii\">\n";
    for (std::size_t e = 0; e < elementos; ++e) {
        for (std::size_t k = 0; k < por; ++k)
            fmt::format_to(out, "{}{}", k ? " " : "", c.elementos[e * por + tipo.a_vtk[k]]);
        s += '\n';
    }
    s += "</DataArray>\n<DataArray type=\"Int64\" Name=\"offsets\" format=\"ascii\">\n";
    for (std::size_t e = 0; e < elementos; ++e) fmt::format_to(out, "{}\n", (e + 1) * por);
    s += "</DataArray>\n<DataArray type=\"UInt8\" Name=\"types\" format=\"ascii\">\n";
    for (std::size_t e = 0; e < elementos; ++e) fmt::format_to(out, "{}\n", tipo.vtk);
    s += "</DataArray>\n</Cells>\n</Piece>\n</UnstructuredGrid>\n</VTKFile>\n";
    return s;
}

}  // namespace formatos
