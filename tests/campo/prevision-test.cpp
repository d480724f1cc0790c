// The elements foreseen of a mesh before it is made, against the meshes the mesher makes of the
// same scenes, and the refusals that come before any mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "campo/campo.h"
#include "campo/construccion.h"
#include "campo/prevision.h"

namespace {

using campo::Cilindro;
using campo::Conductor;
using campo::Cuerpo;
using campo::Escena;
using campo::Esfera;
using campo::Toro;

// The bodies' extents as the builder measures them (their bounding boxes' largest side), by
// hand for these shapes.
campo::detalle::Construccion construccion(const std::vector<double>& extension, double radio, campo::Punto centro) {
    // Only the extents, the radius and the centre are filled in; the other fields keep their
    // defaults, so the forecast can be computed without building any geometry.
    campo::detalle::Construccion c;
    c.extension = extension;
    c.radio = radio;
    c.centro = centro;
    return c;
}

TEST(Prevision, TheForeseenElementsAreThoseOfTheMeshWithinAFactorOfTwoAndAHalf) {
    struct Caso {
        std::string que;
        Escena escena;
        // One entry per body, in the order of the scene's bodies, in mm.
        std::vector<double> extension;
        campo::Punto centro;
        campo::Malla malla;
    };
    // The hand values follow from the shapes. The two spheres span x from -1000 to 4000, hence the
    // centre at 1500; the cylinder's longest side is its length of 1000, with its middle at z =
    // 500; the torus is 2 (200 + 20) = 440 across.
    const Caso casos[] = {
        {"dos esferas",
         Escena{
             {Cuerpo{Esfera{{0, 0, 0}, 1000}, "a"}, Cuerpo{Esfera{{3000, 0, 0}, 1000}, "b"}}, {{"a", 1.0}, {"b", std::nullopt}}, 30000.0},
         {2000, 2000},
         {1500, 0, 0},
         campo::Malla::gruesa},
        {"un cilindro",
         Escena{{Cuerpo{Cilindro{{0, 0, 0}, {0, 0, 1000}, 10}, "a"}}, {{"a", 1.0}}, 10000.0},
         {1000},
         {0, 0, 500},
         campo::Malla::gruesa},
        {"un toro",
         Escena{{Cuerpo{Toro{{0, 0, 0}, {0, 0, 1}, 200, 20}, "a"}}, {{"a", 1.0}}, 4400.0},
         {440},
         {0, 0, 0},
         campo::Malla::media},
        {"una esfera en su seccion",
         Escena{{Cuerpo{Esfera{{0, 0, 0}, 100}, "a"}}, {{"a", 1.0}}, 2000.0, true},
         {200},
         {0, 0, 0},
         campo::Malla::media},
    };
    for (const Caso& c : casos) {
        const int d = c.escena.axisimetrica ? 2 : 3;
        // Tells apart only the two meshes used in the table: a case at any other mesh would also
        // get 40, so look here when adding one.
        const double vuelta = c.malla == campo::Malla::gruesa ? 20 : 40;
        // The boundary is dereferenced unchecked, so every case of this table must give its
        // radius.
        const double previstos = campo::elementos_previstos(
            campo::superficies_de(c.escena, construccion(c.extension, *c.escena.frontera_mm, c.centro), vuelta, d), d);
        const auto r = campo::resolver(c.escena, {c.malla, 1});
        const double hechos = static_cast<double>(r.malla.elementos);
        // The logarithm makes the bound the same both ways: 1000 foreseen elements pass for a mesh
        // of more than 400 and fewer than 2500. A count of zero on either side gives an infinity
        // or a NaN and fails.
        EXPECT_LT(std::abs(std::log(previstos / hechos)), std::log(2.5)) << c.que << ": " << previstos << " previstos, " << hechos;
    }
}

TEST(Prevision, WhatCannotBeMeshedIsRefusedBeforeTheMeshNamingTheBody) {
    struct Caso {
        Escena escena;
        campo::Malla malla;
        std::string mensaje;
    };
    // In the first case the bodies span -50 to 65 in x and y, so the centre is at 7.5. The second
    // sphere reaches 52.5 sqrt(2) + 5 = 79.25 mm from it, past the boundary's 70, while the first
    // reaches only 60.6. The cylinder's ratio is its length over its diameter, 100000 / 2. Bodies
    // are numbered from 1 in the messages.
    const Caso casos[] = {
        {Escena{{Cuerpo{Esfera{{0, 0, 0}, 50}, "a"}, Cuerpo{Esfera{{60, 60, 0}, 5}, "a"}}, {{"a", 1.0}}, 70.0}, campo::Malla::gruesa,
         "el cuerpo 2 sale de la frontera: llega a 79.25 mm de su centro (7.5, 7.5, 0)"},
        {Escena{{Cuerpo{Toro{{0, 0, 0}, {0, 0, 1}, 10000, 1}, "a"}}, {{"a", 1.0}}, std::nullopt}, campo::Malla::fina,
         "la malla tendria unos 4.157e+08 elementos, y se admiten a lo sumo 1e+08; el cuerpo 1 da 4.157e+08"},
        {Escena{{Cuerpo{Cilindro{{0, 0, 0}, {0, 0, 100000}, 1}, "a"}}, {{"a", 1.0}}, std::nullopt}, campo::Malla::gruesa,
         "el cuerpo 1 mide 50000 veces mas en un sentido que en otro"},
        {Escena{{Cuerpo{Esfera{{0, 0, 0}, 1e300}, "a"}}, {{"a", 1.0}}, std::nullopt}, campo::Malla::gruesa,
         "el cuerpo 1: sus medidas pasan de 10 km"},
        {Escena{{Cuerpo{Esfera{{0, 0, 0}, 10}, "", 3.0}}, {}, std::nullopt}, campo::Malla::gruesa,
         "la escena no tiene mas conductor que tierra"},
        {Escena{{Cuerpo{Esfera{{0, 0, 0}, 10}, "a"}, Cuerpo{Esfera{{0, 0, 50}, 10}, "", 1e6}}, {{"a", 1.0}}, std::nullopt},
         campo::Malla::gruesa, "el cuerpo 2 tiene er fuera de 1 a 100000"},
    };
    for (const Caso& c : casos) {
        try {
            // The result is dropped because only the exception matters; returning normally records
            // a failure and the loop goes on to the next case.
            campo::resolver(c.escena, {c.malla, 1});
            ADD_FAILURE() << "sin rechazo: " << c.mensaje;
        } catch (const campo::ErrorDeCampo& rechazo) {
            // A fragment is enough here, so the message may carry more text around it.
            EXPECT_NE(std::string(rechazo.what()).find(c.mensaje), std::string::npos) << rechazo.what();
        }
    }
}

// gmsh's own words reach no one: each failure it names is said in Spanish, its text kept only
// where nothing better can be said, and a failure of memory, named or unnamed, is the memory's.
TEST(Prevision, TheFailuresOfGmshAreSaidInSpanish) {
    struct Caso {
        std::string texto, razon;
    };
    // The volume, surface and threshold numbers in gmsh's texts do not appear in the expected
    // sentences; only the last case, which matches no known failure, quotes its text whole.
    const Caso casos[] = {
        {"No elements in volume 2", "un volumen queda sin elementos: un cuerpo o un hueco entre cuerpos demasiado pequeno para la malla"},
        {"Failed to reach critical value 0.1 (ScaledJac)",
         "los elementos de segundo orden no se curvan sobre las superficies sin plegarse (--orden 1 los deja rectos)"},
        {"Invalid boundary mesh (segment-facet intersection) on surface 3",
         "la malla de las superficies se corta a si misma: caras de cuerpos distintos demasiado juntas para la malla"},
        {"Unknown model", "la geometria no se construye o no se malla (gmsh: Unknown model)"},
    };
    for (const Caso& c : casos) EXPECT_EQ(campo::detalle::razon_de_gmsh(c.texto), c.razon);
    // The empty text is the unnamed failure. These cases throw instead of returning a sentence, so
    // they cannot go in the table above.
    for (const std::string memoria : {"", "Out of memory in boundary mesh recovery", "std::bad_alloc"}) {
        EXPECT_THROW(campo::detalle::razon_de_gmsh(memoria), std::bad_alloc) << memoria;
    }
}

}  // namespace
