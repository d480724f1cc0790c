// The reference element's tables, as gmsh's Lagrange basis gives them in a session of their own.
#include "campo/elemento.h"

#include <array>

#include "campo/escena.h"
#include "campo/sesion-gmsh.h"

namespace campo {
namespace {

// Within a session.
ElementoReferencia tabular(int d, int orden) {
    // Both calls below that fill the tables take the points of the rule chosen here, so weights,
    // values and gradients share one point index.
    ElementoReferencia ref;
    ref.orden = orden;
    ref.nodos = nodos_del_elemento(d, orden);
    const int tipo = detalle::tipo_gmsh(d, orden);
    std::vector<double> locales;
    // Subtle: curved second-order elements need more than the degree-2 rule of straight ones
    // (and a section's weight r adds one degree).
    gmsh::model::mesh::getIntegrationPoints(tipo, orden == 1 ? "Gauss1" : "Gauss4", locales, ref.pesos);
    // Outputs that gmsh's signature demands; nothing here reads them.
    int componentes, orientaciones;
    gmsh::model::mesh::getBasisFunctions(tipo, locales, "Lagrange", componentes, ref.valores, orientaciones);
    gmsh::model::mesh::getBasisFunctions(tipo, locales, "GradLagrange", componentes, ref.gradientes, orientaciones);
    const double vertices[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::vector<double> centros;
    // A face's centroid is the mean of its d corners: face 0 of the tetrahedron gives (1/3, 1/3,
    // 0), edge 1 of the triangle (0.5, 0.5, 0). Three coordinates are pushed even in 2-D, since
    // gmsh takes its local points as triples.
    for (int f = 0; f < d + 1; ++f)
        for (int k = 0; k < 3; ++k) {
            double suma = 0;
            for (int j = 0; j < d; ++j) suma += vertices[d == 3 ? caras[f][j] : aristas[f][j]][k];
            centros.push_back(suma / d);
        }
    gmsh::model::mesh::getBasisFunctions(tipo, centros, "Lagrange", componentes, ref.valores_caras, orientaciones);
    gmsh::model::mesh::getBasisFunctions(tipo, centros, "GradLagrange", componentes, ref.en_caras, orientaciones);
    // The centroid has equal coordinates, 1/3 in the triangle and 1/4 in the tetrahedron; the
    // triangle's third one has to stay 0.
    const double centro = 1.0 / (d + 1);
    gmsh::model::mesh::getBasisFunctions(tipo, {centro, centro, d == 3 ? centro : 0.0}, "GradLagrange", componentes, ref.en_centro,
                                         orientaciones);
    return ref;
}

}  // namespace

// Checks nothing: a dimension other than 3 counts as 2, and an order other than 1 as 2.
int nodos_del_elemento(int dimension, int orden) { return dimension == 3 ? (orden == 1 ? 4 : 10) : (orden == 1 ? 3 : 6); }

const ElementoReferencia& elemento_referencia(int dimension, int orden) {
    // This has to precede the lookup, whose index is in range for these four combinations only.
    if ((dimension != 2 && dimension != 3) || (orden != 1 && orden != 2))
        throw ErrorDeCampo("el elemento de referencia es un triangulo o un tetraedro de orden 1 o 2");
    // The first valid call fills all four tables in one session, which closes before the lambda's
    // result is stored. Concurrent first calls wait for it, and if it throws, the next call tries
    // again.
    static const std::array<ElementoReferencia, 4> tablas = [] {
        detalle::SesionGmsh sesion;
        return std::array<ElementoReferencia, 4>{tabular(2, 1), tabular(2, 2), tabular(3, 1), tabular(3, 2)};
    }();
    // The index follows the order of the array above: (2, 2) gives 1 and (3, 1) gives 2.
    return tablas[2 * (dimension - 2) + orden - 1];
}

}  // namespace campo
