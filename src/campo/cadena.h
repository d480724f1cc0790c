// A string of cap-and-pin discs as a field-solve scene, and what its field solve says of it:
// the voltage share, the capacitance network between its joints, the ladder of neighbours and
// the surface fields. Lengths in mm, permittivities relative, tensions in kV.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cadena/caso.h"
#include "cadena/resolver.h"
#include "campo/campo.h"
#include "campo/escena.h"

namespace campo {

// One disc; the defaults are a standard 254 x 146 glass disc (the manual names every key),
// whose own capacitance comes out near 32 pF. Disc k hangs with its cap on joint k-1 and its pin
// on joint k, the cap above: a metal cap (a cylinder), under it a dielectric head and under that
// the shed (cylinders), and the pin, its top in the head and its shank down into the next cap.
struct Disco {
    double diametro = 254;  // of the shed
    double paso = 146;      // from one cap's top to the next's
    double er = 7;          // glass 7, porcelain 6
    double casquete_diametro = 105;
    double casquete_alto = 55;
    double cabeza_diametro = 85;  // the dielectric head under the cap round the pin's top
    double cabeza_alto = 40;
    double faldon_espesor = 15;
    double vastago_diametro = 20;  // of the pin's shank
    // The pin's top, cemented in the head: `espiga_diametro` across, from `holgura` of dielectric
    // below the cap down to the head's foot.
    double espiga_diametro = 50;
    double holgura = 8;
};

// The earthed cross-arm: a beam (a box) across the string's top, and the fitting (a rod) from
// it to the first cap.
struct Cruceta {
    double ancho = 300;    // along the line (x)
    double alto = 300;     // (z)
    double largo = 2000;   // across the line (y), centred over the string
    double herraje = 150;  // from the beam's underside to cap 1's top, vastago_diametro across
};

// The line conductor, horizontal, its axis (a bundle's centre) `distancia` below the end of the
// last pin; a bundle of `subconductores` (1 to 4) `separacion` apart: two side by side across
// the line, three in a triangle with its apex up, four in a square. Its length along x, centred
// under the string, its ends rounded: by default 4000, and over a tower's ground
// largo_sobre_suelo times its axis's height above the ground, so that the field of its middle is
// that of an endless line within 2 %.
struct ConductorLinea {
    double diametro = 30;
    double distancia = 250;
    std::optional<double> largo;
    int subconductores = 1;
    double separacion = 400;
};

inline constexpr double largo_de_conductor = 4000;
inline constexpr double largo_sobre_suelo = 5;
inline constexpr double frontera_sobre_suelo = 2;

// The tower and the ground it stands on, both earthed: the tower's body a box `ancho` across the
// line (y) by `fondo` along it (x), centred on x = 0, its face `distancia` from the string's
// axis on the cross-arm's root side (y < 0), from the ground up to the cross-arm's top; the
// ground a plane `altura_cruceta` below the cross-arm's underside. The defaults are those of a
// 230 kV suspension tower; the cross-arm then runs from inside the tower to its `largo` / 2
// beyond the string's axis.
struct Torre {
    double ancho = 2000;
    double fondo = 2000;
    double distancia = 3500;
    double altura_cruceta = 25000;
};

// A grading ring round the string's axis (a torus), at `altura` along the axis from its end of
// the string toward the string's middle: from where the last pin meets the line-end fitting, or
// from cap 1's top.
struct Anillo {
    enum class Lado { linea, tierra };
    Lado lado = Lado::linea;
    double radio = 200;  // to the tube's centre
    double tubo = 50;    // the tube's diameter
    double altura = 150;
};

// A string of discs: without cruceta, conductor and torre it turns round its axis and is solved as an
// axisymmetric scene. `tension_kv` is the line-to-earth tension (rms), when it is known: the
// fields are at its crest, sqrt(2) U, and those of a string without it at the crest of 1 kV.
struct CadenaDeDiscos {
    int aisladores = 0;
    Disco disco;
    std::optional<Cruceta> cruceta;
    std::optional<ConductorLinea> conductor;
    std::optional<Torre> torre;  // with a cruceta only
    std::vector<Anillo> anillos;
    std::optional<double> tension_kv;
    std::optional<double> frontera_mm;

    // The tension the fields are solved at (kV rms): the string's, or 1 kV.
    double tension_del_campo_kv() const { return tension_kv.value_or(1.0); }
};

// The scene of a string hung along the z axis, cap 1's top at z = 0, the cross-arm above it,
// the conductor below the last pin along x (the plane y = 0 holds the axis and the conductor).
// Its conductors: `nudo 1` .. `nudo n-1` (floating: the pin of disc k with the cap of disc
// k+1) and `linea` (at the crest of the tension: the last pin, the line-end fitting, which is a
// rod ended by a ball at the conductor's axis or half a pitch below the last pin, the conductor
// and the line-side rings); cap 1, the cross-arm, the earth-end fitting, earth-side rings, the
// tower and its ground are `tierra`. Named parts: "casquete K" (cap K), "anillo K" (the rings in their order),
// "herraje de linea" and "conductor" (the middle half of its length). Axisymmetric without
// cross-arm, conductor and tower. The ground is a square slab under the string, its side the
// conductor's length (four times altura_cruceta without one) and twice altura_cruceta more, so
// the earthed boundary, round the scene's extent, holds it: by default frontera_sobre_suelo
// times the ground's side (its side is the scene's largest). Throws ErrorDeCampo, saying why,
// for a string that does not build: aisladores < 1, a length <= 0 (naming its key), a paso too short for the disc, parts of the
// disc that do not nest, subconductores outside 1 to 4, a ring through a disc or the conductor,
// a conductor through a disc, a tower without a cross-arm, a tower through the string, a ring or
// the conductor, and a ground that the string or its conductor reaches.
Escena escena_de(const CadenaDeDiscos& discos);

// What the field solve of a string says (n insulators, joints 0 .. n as in a network case; joint
// 0 carries tierra, remote earth included, joint n the line).
struct ResultadoCadena {
    Resultado campo;  // of the scene
    // The network: every partial capacitance c(i, j) between joints i < j (pF), in the order i,
    // then j, c(0, n) included.
    std::vector<cadena::Acoplamiento> acoplamientos;
    // The network as a case of the string engine (cadena::con_red of the couplings, untitled),
    // given in pF (its values as given, before cadena::en_faradios), with the string's tension.
    cadena::Caso red;
    // The share from the field directly: the joints' potentials and each insulator's voltage,
    // V(k) - V(k-1), pu of the line's potential.
    cadena::Solucion reparto;
    // The ladder of neighbours only: the network without its couplings beyond neighbours
    // (C(k) = c(k-1, k), CT(k) = c(0, k), CC(k) = c(k, n), with CT(1) = CC(n-1) = 0), given in
    // pF; its share solved by cadena::resolver, and the largest distance of its voltages from
    // the direct ones, percentage points.
    cadena::Caso escalera;
    cadena::Solucion reparto_escalera;
    double desviacion_puntos = 0;

    int aisladores() const { return red.aisladores(); }
};

// The share, the network and the ladder of a string's field solve. A partial capacitance of the
// wrong sign (the finite elements do not guarantee the signs of a Maxwell matrix) is the
// discretisation's noise when it is within ruido_acoplamiento of the smaller diagonal of its
// two joints (of its joint for joint 0): it is then 0, and the direct share, from the field,
// stays as it is (a network solve of the couplings moves by about that fraction of the line's
// tension); beyond that the solve is refused (ErrorDeCampo, naming the joints: a finer mesh
// mends it), as is a network that the engine does not take as a case.
inline constexpr double ruido_acoplamiento = 1e-4;
ResultadoCadena resolver_cadena(const CadenaDeDiscos& discos, const Opciones& opciones = {});

// The same from a scene's solve whose conductors are those of escena_de, in its order (`nudo 1`
// .. `nudo n-1`, then `linea` at a potential other than 0), with the string's tension, if known:
// what resolver_cadena reads of it.
ResultadoCadena analizar_cadena(Resultado campo, std::optional<double> tension_kv = std::nullopt);

}  // namespace campo
