// The Maxwell matrix of a mesh, in 3-D and on an axisymmetric section, against another
// finite-element solver, getdp, run on the same mesh in its own process, one solve per
// excitation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <tuple>

#include "campo/campo.h"
#include "campo/mallado.h"
#include "support/sandbox.h"

namespace {

using campo::Conductor;
using campo::Cuerpo;
using campo::Esfera;

// getdp's problem for the mesh of the scene below: the volumes of er 1 and 4 (groups 101, 102),
// the conductors uno, dos and tierra (groups 1, 2, 3), each one potential (a group of nodes)
// whose charge is its global quantity; conductor `excitado` at 1, the others at 0. On a
// second-order mesh its nodal basis is the ten-node one (six-node on a section), as ours. On a
// section its Jacobian carries the weight r and the integral the turn's 2 pi.
std::string problema(int excitado, bool axisimetrica) {
  std::ostringstream pro;
  pro << "Group { Vol = Region[{101, 102}]; Cond = Region[{1, 2, 3}]; }\n"
         "Function { epsr[Region[101]] = 1; epsr[Region[102]] = 4; }\n"
         "Constraint { { Name Potencial; Type Assign; Case {\n";
  for (int k = 1; k <= 3; ++k)
    pro << "  { Region Region[" << k << "]; Value " << (k == excitado + 1 ? 1 : 0) << "; }\n";
  pro << "} } }\n"
      << "Jacobian { { Name J; Case { { Region All; Jacobian "
      << (axisimetrica ? "VolAxi" : "Vol")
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

// The order of the elements and whether the scene is solved on its section.
class ConGetdp : public testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(ConGetdp, LaMismaMallaDaLaMismaMatrizDeMaxwell) {
  const std::string getdp = PLOVEK_GETDP;
  if (getdp.empty()) GTEST_SKIP() << "getdp no esta instalado (bash tools/setup campo_test)";
  const testing_support::TempDir dir;
  const auto [orden, axisimetrica] = GetParam();
  const campo::Escena escena{{Cuerpo{Esfera{{0, 0, -150}, 100}, "uno"},
                              Cuerpo{Esfera{{0, 0, 150}, 100}, "dos"},
                              Cuerpo{Esfera{{0, 0, 400}, 80}, "", 4.0}},
                             {Conductor{"uno", 1.0}, Conductor{"dos", std::nullopt}},
                             std::nullopt,
                             axisimetrica};
  const campo::Resultado r =
      campo::resolver(escena, {campo::Malla::gruesa, orden, dir.file("malla.msh")});
  ASSERT_EQ(campo::primer_grupo_volumen, 101);
  for (int k = 0; k < 2; ++k) {
    dir.write("campo.pro", problema(k, axisimetrica));
    const std::string orden = "cd '" + dir.path().string() + "' && '" + getdp +
                              "' campo.pro -msh malla.msh -solve R -pos O -v 0 > salida.txt 2>&1";
    ASSERT_EQ(std::system(orden.c_str()), 0) << dir.read("salida.txt");
    std::istringstream cargas(dir.read("cargas.txt"));
    double indice, q[3];
    ASSERT_TRUE(cargas >> indice >> q[0] >> q[1] >> q[2]) << dir.read("cargas.txt");
    for (int i = 0; i < 2; ++i)
      EXPECT_NEAR(r.maxwell_pF[i][k], q[i], 1e-6 * std::abs(q[i])) << i << k;
    // The boundary holds the rest of the charge: the column sums to -c(tierra, k).
    EXPECT_NEAR(r.maxwell_pF[0][k] + r.maxwell_pF[1][k], -q[2], 1e-6 * std::abs(q[2]));
  }
}

INSTANTIATE_TEST_SUITE_P(OrdenYSeccion, ConGetdp,
                         testing::Combine(testing::Values(1, 2), testing::Bool()));

}  // namespace
