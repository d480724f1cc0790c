// The other finite-element solver of the field solve's tests and benchmark, getdp, run in its
// own process on a mesh that campo wrote (campo::mallar with a file): one solve, and so one
// factorisation, per excited conductor.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

// getdp's problem for a mesh of campo's physical groups: the volumes of permittivity er[v] are
// group 101 + v, the surfaces of the conductors 1 .. conductores (the last one tierra), each
// one potential (a group of nodes) whose charge (pC, with lengths in mm) is its global
// quantity; conductor `excitado` (from 0) at 1, the others at 0. On a second-order mesh its
// nodal basis is the ten-node one (six-node on a section), as campo's. On an axisymmetric
// section its Jacobian carries the weight r and the integral the turn's 2 pi.
inline std::string problema_getdp(const std::vector<double>& er, int conductores, int excitado,
                                  bool axisimetrica = false) {
    std::ostringstream pro;
    pro.precision(17);
    pro << "Group { Vol = Region[{";
    for (std::size_t v = 0; v < er.size(); ++v) pro << (v ? ", " : "") << 101 + v;
    pro << "}]; Cond = Region[{1:" << conductores << "}]; }\nFunction {";
    for (std::size_t v = 0; v < er.size(); ++v)
        pro << " epsr[Region[" << 101 + v << "]] = " << er[v] << ";";
    pro << " }\nConstraint { { Name Potencial; Type Assign; Case {\n";
    for (int k = 1; k <= conductores; ++k)
        pro << "  { Region Region[" << k << "]; Value " << (k == excitado + 1 ? 1 : 0) << "; }\n";
    pro << "} } }\n"
        << "Jacobian { { Name J; Case { { Region All; Jacobian " << (axisimetrica ? "VolAxi" : "Vol")
        << "; } } } }\n"
           "Integration { { Name I; Case { { Type Gauss; Case {\n"
           "  { GeoElement Tetrahedron; NumberOfPoints 4; }\n"
           "  { GeoElement Tetrahedron2; NumberOfPoints 15; }\n"
           "  { GeoElement Triangle; NumberOfPoints 1; }\n"
           "  { GeoElement Triangle2; NumberOfPoints 6; } } } } } }\n"
           "FunctionSpace { { Name H; Type Form0;\n"
           "  BasisFunction {\n"
           "    { Name sn; NameOfCoef vn; Function BF_Node; Support Vol;\n"
           "      Entity NodesOf[All, Not Cond]; }\n"
           "    { Name sc; NameOfCoef vc; Function BF_GroupOfNodes; Support Vol;\n"
           "      Entity GroupsOfNodesOf[Cond]; } }\n"
           "  GlobalQuantity { { Name V; Type AliasOf; NameOfCoef vc; }\n"
           "                   { Name Q; Type AssociatedWith; NameOfCoef vc; } }\n"
           "  Constraint { { NameOfCoef V; EntityType GroupsOfNodesOf; NameOfConstraint Potencial; } }\n"
           "} }\n"
           "Formulation { { Name L; Type FemEquation;\n"
           "  Quantity { { Name v; Type Local; NameOfSpace H; }\n"
           "             { Name Q; Type Global; NameOfSpace H [Q]; }\n"
           "             { Name V; Type Global; NameOfSpace H [V]; } }\n"
           "  Equation {\n"
        << "    Integral { [ " << (axisimetrica ? "2 * Pi * " : "")
        << "epsr[] * 8.8541878128e-3 * Dof{d v}, {d v} ]; In Vol; Jacobian J;\n"
           "               Integration I; }\n"
           "    GlobalTerm { [ - Dof{Q}, {V} ]; In Cond; } } } }\n"
           "Resolution { { Name R; System { { Name A; NameOfFormulation L; } }\n"
           "  Operation { Generate[A]; Solve[A]; SaveSolution[A]; } } }\n"
           "PostProcessing { { Name P; NameOfFormulation L;\n"
           "  PostQuantity { { Name Q; Value { Term { [ {Q} ]; In Cond; } } } } } }\n"
           "PostOperation { { Name O; NameOfPostProcessing P;\n"
           "  Operation { Print[Q, OnRegion Cond, Format Table, File \"cargas.txt\"]; } } }\n";
    return pro.str();
}

// What one run of getdp gives: the charge on every conductor (in the order of their groups) or,
// when it fails, what it printed.
struct CargasGetdp {
    std::optional<std::vector<double>> cargas;
    std::string salida;
};

// Runs `getdp` in `carpeta` on its mesh `malla` (a file name there) with conductor `excitado`
// at 1: writes campo.pro there, and reads back cargas.txt.
inline CargasGetdp resolver_getdp(const std::string& getdp, const std::filesystem::path& carpeta,
                                  const std::string& malla, const std::vector<double>& er,
                                  int conductores, int excitado, bool axisimetrica = false) {
    std::ofstream(carpeta / "campo.pro") << problema_getdp(er, conductores, excitado, axisimetrica);
    const std::string orden = "cd '" + carpeta.string() + "' && '" + getdp + "' campo.pro -msh '" +
                              malla + "' -solve R -pos O -v 0 > salida.txt 2>&1";
    CargasGetdp r;
    const int estado = std::system(orden.c_str());
    auto leer = [&](const char* nombre) {
        std::ifstream en(carpeta / nombre);
        std::ostringstream s;
        s << en.rdbuf();
        return s.str();
    };
    r.salida = leer("salida.txt");
    if (estado != 0) return r;
    std::istringstream cargas(leer("cargas.txt"));
    double indice;
    std::vector<double> q(static_cast<std::size_t>(conductores));
    if (!(cargas >> indice)) return r;
    for (double& x : q)
        if (!(cargas >> x)) return r;
    r.cargas = std::move(q);
    return r;
}

}  // namespace testing_support
