// The gmsh adapter: a scene built with the OpenCASCADE kernel, fragmented, grouped by conductor
// and dielectric, and meshed outside its conductors, in 3-D or on an axisymmetric section.
#include "campo/mallado.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <unordered_map>

#include "campo/construccion.h"
#include "campo/formas.h"
#include "campo/prevision.h"
#include "campo/recursos.h"
#include "campo/sesion-gmsh.h"
#include "campo/tamanos.h"

namespace campo {
namespace {

// The elements per 2 pi of curvature, and per pi times a body's extent on its flat faces, of
// each fineness. Subtle: the volume between the conductors and the boundary limits the
// capacitances' accuracy more than the conductors' surfaces do (a finer grading on them alone
// does not bring two spheres within 0.5 %), so the fineness is one count for every surface.
double elementos_por_vuelta(Malla malla) {
    switch (malla) {
        case Malla::gruesa:
            return 20;
        case Malla::media:
            return 40;
        case Malla::fina:
            return 60;
    }
    return 40;
}

int anadir(const Forma& forma, std::size_t i) {
    namespace occ = gmsh::model::occ;
    detalle::comprobar_forma(forma, i);
    struct Visitante {
        int operator()(const Esfera& e) const { return occ::addSphere(e.centro[0], e.centro[1], e.centro[2], e.radio); }
        int operator()(const Cilindro& c) const {
            const int tag = occ::addCylinder(c.base[0], c.base[1], c.base[2], c.eje[0], c.eje[1], c.eje[2], c.radio);
            if (c.radio_borde <= 0) return tag;
            // The rims are among the cylinder's three curves, the last tagged: those whose centres
            // lie on the end faces, not the seam halfway along.
            std::vector<int> bordes;
            const int ultima = occ::getMaxTag(1);
            for (int curva = std::max(1, ultima - 2); curva <= ultima; ++curva) {
                double b[6];
                occ::getBoundingBox(1, curva, b[0], b[1], b[2], b[3], b[4], b[5]);
                // How far along the axis from the middle (times the height).
                double a_lo_largo = 0;
                for (int k = 0; k < 3; ++k) a_lo_largo += ((b[k] + b[k + 3]) / 2 - c.base[k] - c.eje[k] / 2) * c.eje[k];
                if (std::abs(a_lo_largo) > 0.25 * (c.eje[0] * c.eje[0] + c.eje[1] * c.eje[1] + c.eje[2] * c.eje[2]))
                    bordes.push_back(curva);
            }
            gmsh::vectorpair redondeado;
            occ::fillet({tag}, bordes, {c.radio_borde}, redondeado);
            if (bordes.size() != 2 || redondeado.size() != 1) throw ErrorDeCampo("un cilindro redondeado no se construye");
            return redondeado[0].second;
        }
        int operator()(const Caja& c) const {
            return occ::addBox(c.esquina[0], c.esquina[1], c.esquina[2], c.lados[0], c.lados[1], c.lados[2]);
        }
        int operator()(const Toro& t) const {
            double largo = std::hypot(t.eje[0], t.eje[1], t.eje[2]);
            int tag = occ::addTorus(t.centro[0], t.centro[1], t.centro[2], t.radio_mayor, t.radio_menor);
            // The kernel's torus turns round z: turned by the angle between z and the axis, round
            // their common normal.
            double nx = -t.eje[1], ny = t.eje[0];
            double angulo = std::acos(std::clamp(t.eje[2] / largo, -1.0, 1.0));
            if (std::hypot(nx, ny) > 1e-12 * largo) occ::rotate({{3, tag}}, t.centro[0], t.centro[1], t.centro[2], nx, ny, 0, angulo);
            else if (angulo > 1) occ::rotate({{3, tag}}, t.centro[0], t.centro[1], t.centro[2], 1, 0, 0, angulo);
            return tag;
        }
    };
    return std::visit(Visitante{}, forma);
}

void comprobar_nombres(const Escena& escena) {
    std::set<std::string> listados;
    for (const Conductor& c : escena.conductores) {
        if (c.nombre.empty()) throw ErrorDeCampo("un conductor sin nombre");
        if (c.nombre == tierra) throw ErrorDeCampo("el conductor tierra es la frontera: no lleva potencial propio");
        if (!listados.insert(c.nombre).second) throw ErrorDeCampo("el conductor " + c.nombre + " figura dos veces");
    }
    std::set<std::string> con_cuerpos;
    for (std::size_t i = 0; i < escena.cuerpos.size(); ++i) {
        const Cuerpo& c = escena.cuerpos[i];
        if (c.conductor.empty()) {
            if (!(c.er >= 1 && c.er <= er_max)) throw ErrorDeCampo(detalle::cuerpo(i) + " tiene er fuera de 1 a 100000");
        } else if (c.conductor != tierra) {
            if (!listados.count(c.conductor)) throw ErrorDeCampo(detalle::cuerpo(i) + " es del conductor " + c.conductor + ", que no figura");
            con_cuerpos.insert(c.conductor);
        }
    }
    for (const std::string& nombre : listados)
        if (!con_cuerpos.count(nombre)) throw ErrorDeCampo("el conductor " + nombre + " no tiene cuerpos");
}

// What fills one piece of the fragmented model: the conductor (an index, `tierra` the count) or
// -1 for a dielectric of `er`.
struct Region {
    int conductor = -1;
    double er = 1.0;
};

// The bodies as solids and the boundary sphere round the centre of their bounding box.
detalle::Construccion construir_volumen(const Escena& escena) {
    namespace occ = gmsh::model::occ;
    detalle::Construccion construccion;
    double caja[6] = {HUGE_VAL, HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (std::size_t i = 0; i < escena.cuerpos.size(); ++i) {
        construccion.cuerpos.push_back(anadir(escena.cuerpos[i].forma, i));
        double b[6];
        occ::getBoundingBox(3, construccion.cuerpos.back(), b[0], b[1], b[2], b[3], b[4], b[5]);
        construccion.extension.push_back(std::max({b[3] - b[0], b[4] - b[1], b[5] - b[2]}));
        for (int k = 0; k < 3; ++k) {
            caja[k] = std::min(caja[k], b[k]);
            caja[k + 3] = std::max(caja[k + 3], b[k + 3]);
        }
    }
    double centro[3], mayor = 0;
    for (int k = 0; k < 3; ++k) {
        centro[k] = (caja[k] + caja[k + 3]) / 2;
        mayor = std::max(mayor, caja[k + 3] - caja[k]);
    }
    construccion.radio = escena.frontera_mm.value_or(10 * mayor);
    if (!(construccion.radio > 0)) throw ErrorDeCampo("frontera_mm debe ser > 0");
    construccion.centro = {centro[0], centro[1], centro[2]};
    construccion.frontera = occ::addSphere(centro[0], centro[1], centro[2], construccion.radio);
    return construccion;
}

// The conductors' indices by name, `tierra` the count of the others.
std::map<std::string, int> indices_de(const Escena& escena) {
    const int n = static_cast<int>(escena.conductores.size());
    std::map<std::string, int> indice;
    for (int k = 0; k < n; ++k) indice[escena.conductores[k].nombre] = k;
    indice[tierra] = n;
    return indice;
}

// Refuses, before anything is built, an order of elements other than 1 and 2, a refinement that
// is not a finite number > 0, conductors that their names do not make one each, and a scene
// without bodies.
void comprobar_escena(const Escena& escena, const Opciones& opciones) {
    if (opciones.orden != 1 && opciones.orden != 2) throw ErrorDeCampo("el orden de los elementos es 1 o 2");
    if (!(opciones.refinamiento > 0 && std::isfinite(opciones.refinamiento)))
        throw ErrorDeCampo("el refinamiento de la malla debe ser un numero finito mayor que 0");
    comprobar_nombres(escena);
    if (escena.cuerpos.empty()) throw ErrorDeCampo("la escena no tiene cuerpos");
}

// The boundary and the bodies fragmented: per piece (of the mesh's dimension) the bodies it lies
// in, -1 for the boundary; per entity fragmented (the boundary, then each body) its pieces.
struct Fragmento {
    std::map<int, std::vector<int>> padres;
    std::vector<gmsh::vectorpair> de_cada;
};

Fragmento fragmentar(const detalle::Construccion& construccion, int d) {
    gmsh::vectorpair herramientas, piezas;
    for (int tag : construccion.cuerpos) herramientas.push_back({d, tag});
    Fragmento fragmento;
    gmsh::model::occ::fragment({{d, construccion.frontera}}, herramientas, piezas, fragmento.de_cada);
    for (std::size_t i = 0; i < fragmento.de_cada.size(); ++i)
        for (const auto& [dim, tag] : fragmento.de_cada[i])
            if (dim == d) fragmento.padres[tag].push_back(static_cast<int>(i) - 1);
    return fragmento;
}

// What fills each piece; refuses a piece of two conductors or of two dielectrics, and one outside
// the boundary of `radio`.
std::map<int, Region> regiones_de(const Escena& escena, const Fragmento& fragmento, const std::map<std::string, int>& indice,
                                  double radio) {
    std::map<int, Region> regiones;
    for (const auto& [pieza, de] : fragmento.padres) {
        Region region;
        int conductor = -1, dielectrico = -1;
        bool dentro = false;
        for (int i : de) {
            if (i < 0) {
                dentro = true;
                continue;
            }
            const Cuerpo& c = escena.cuerpos[i];
            if (!c.conductor.empty()) {
                if (conductor >= 0 && escena.cuerpos[conductor].conductor != c.conductor)
                    throw ErrorDeCampo(detalle::cuerpo(conductor) + " y " + detalle::cuerpo(i) + ", de conductores distintos, se solapan");
                conductor = i;
            } else {
                if (dielectrico >= 0)
                    throw ErrorDeCampo(detalle::cuerpo(dielectrico) + " y " + detalle::cuerpo(i) + ", dielectricos, se solapan");
                dielectrico = i;
            }
        }
        if (!dentro) {
            int i = conductor >= 0 ? conductor : dielectrico;
            throw ErrorDeCampo(detalle::cuerpo(i) + " sale de la frontera (frontera_mm " + std::to_string(radio) + ")");
        }
        if (conductor >= 0) region.conductor = indice.at(escena.cuerpos[conductor].conductor);
        else if (dielectrico >= 0) region.er = escena.cuerpos[dielectrico].er;
        regiones[pieza] = region;
    }
    return regiones;
}

// Whether the curve `tag` of a section (d = 2) lies on the axis x = 0. Subtle: a section's
// curves on the axis bound its pieces but are no conductor's surface.
bool en_eje(int d, int tag, double radio) {
    if (d != 2) return false;
    double b[6];
    gmsh::model::getBoundingBox(1, tag, b[0], b[1], b[2], b[3], b[4], b[5]);
    return std::max(std::abs(b[0]), std::abs(b[3])) <= 1e-6 * radio;
}

// The faces (of dimension d - 1) that bound `piezas`, but those on the axis.
std::vector<int> borde_de(const gmsh::vectorpair& piezas, int d, double radio) {
    gmsh::vectorpair borde;
    gmsh::model::getBoundary(piezas, borde, true, false);
    std::vector<int> caras;
    for (const auto& [dim, tag] : borde)
        if (!en_eje(d, tag, radio)) caras.push_back(tag);
    return caras;
}

// Whether the surfaces of each two entities fragmented touch or cross (the boundary's index the
// bodies' count, as CampoDeTamanos takes them): whether the faces that bound them, or those faces'
// curves or points, have one in common. Subtle: a section's curves on the axis are left out,
// which every body on the axis shares with the boundary.
std::vector<std::vector<bool>> superficies_que_se_tocan(const Fragmento& fragmento, int d, double radio) {
    const std::size_t n = fragmento.de_cada.size() - 1;
    std::vector<std::set<std::pair<int, int>>> entidades(n + 1);
    for (std::size_t i = 0; i <= n; ++i) {
        // The boundary's entity first in the fragment, last here.
        std::set<std::pair<int, int>>& de = entidades[i == 0 ? n : i - 1];
        gmsh::vectorpair caras;
        for (int tag : borde_de(fragmento.de_cada[i], d, radio)) caras.push_back({d - 1, tag});
        gmsh::vectorpair curvas, puntos;
        gmsh::model::getBoundary(caras, curvas, false, false, false);
        gmsh::model::getBoundary(caras, puntos, false, false, true);
        for (const gmsh::vectorpair* v : {&caras, &curvas, &puntos})
            for (const auto& [dim, tag] : *v) de.insert({dim, std::abs(tag)});
    }
    std::vector<std::vector<bool>> toca(n + 1, std::vector<bool>(n + 1, false));
    for (std::size_t i = 0; i <= n; ++i)
        for (std::size_t j = i + 1; j <= n; ++j) {
            const bool comun = std::any_of(entidades[i].begin(), entidades[i].end(), [&](const auto& e) { return entidades[j].count(e) > 0; });
            toca[i][j] = toca[j][i] = comun;
        }
    return toca;
}

// The size field of the scene's bodies (tamanos.h) at `vuelta` elements per turn.
detalle::CampoDeTamanos campo_de_tamanos(const Escena& escena, const Fragmento& fragmento, const detalle::Construccion& construccion, int d,
                                         double vuelta) {
    return detalle::CampoDeTamanos(escena.cuerpos, construccion.extension, construccion.centro, construccion.radio,
                                   superficies_que_se_tocan(fragmento, d, construccion.radio), vuelta);
}

// Per conductor (index `tierra` the count) its surfaces, and its pieces, whose interiors are
// removed: tierra's are the model's outer surface and its bodies'.
struct Conductores {
    std::vector<std::set<int>> superficies;
    std::vector<gmsh::vectorpair> piezas;
};

Conductores conductores_de(const std::map<int, Region>& regiones, int n, int d, double radio) {
    Conductores c;
    c.superficies.resize(n + 1);
    c.piezas.resize(n + 1);
    gmsh::vectorpair todas;
    for (const auto& [pieza, region] : regiones) {
        todas.push_back({d, pieza});
        if (region.conductor >= 0) c.piezas[region.conductor].push_back({d, pieza});
    }
    for (int tag : borde_de(todas, d, radio)) c.superficies[n].insert(tag);
    for (int k = 0; k <= n; ++k)
        if (!c.piezas[k].empty())
            for (int tag : borde_de(c.piezas[k], d, radio)) c.superficies[k].insert(tag);
    return c;
}

// The named parts of the conductors' surfaces, in the order the bodies first name them, with
// their conductor, and each body's part (-1: none; cara_no_leida: a body not read); refuses a
// part named in two conductors.
struct Partes {
    std::vector<std::string> nombres;
    std::vector<int> conductor;
    std::vector<int> de_cuerpo;
};

Partes partes_de(const Escena& escena, const std::map<std::string, int>& indice) {
    Partes partes;
    partes.de_cuerpo.assign(escena.cuerpos.size(), -1);
    for (std::size_t i = 0; i < escena.cuerpos.size(); ++i) {
        const Cuerpo& c = escena.cuerpos[i];
        if (!c.conductor.empty() && !c.leido) partes.de_cuerpo[i] = cara_no_leida;
        if (c.conductor.empty() || c.parte.empty() || !c.leido) continue;
        auto it = std::find(partes.nombres.begin(), partes.nombres.end(), c.parte);
        partes.de_cuerpo[i] = static_cast<int>(it - partes.nombres.begin());
        if (it == partes.nombres.end()) {
            partes.nombres.push_back(c.parte);
            partes.conductor.push_back(indice.at(c.conductor));
        } else if (partes.conductor[partes.de_cuerpo[i]] != indice.at(c.conductor)) {
            throw ErrorDeCampo("la parte " + c.parte + " figura en dos conductores");
        }
    }
    return partes;
}

// The part of each surface of a conductor's piece: that of the piece's first body that names one;
// else cara_no_leida when one of its bodies is not read.
std::map<int, int> partes_de_superficies(const std::map<int, Region>& regiones, const Fragmento& fragmento, const Partes& partes, int d,
                                         double radio) {
    std::map<int, int> parte_superficie;
    for (const auto& [pieza, region] : regiones) {
        if (region.conductor < 0) continue;
        int parte = -1;
        for (int i : fragmento.padres.at(pieza)) {
            if (i < 0) continue;
            if (partes.de_cuerpo[i] >= 0) {
                parte = partes.de_cuerpo[i];
                break;
            }
            if (partes.de_cuerpo[i] == cara_no_leida) parte = cara_no_leida;
        }
        if (parte == -1) continue;
        for (int tag : borde_de({{d, pieza}}, d, radio)) parte_superficie.try_emplace(tag, parte);
    }
    return parte_superficie;
}

// A conductor's name, `tierra` for the index after the scene's.
const std::string& nombre_de(const Escena& escena, int k) {
    return k == static_cast<int>(escena.conductores.size()) ? tierra : escena.conductores[k].nombre;
}

// Refuses two conductors that share a surface.
void comprobar_que_no_se_tocan(const Escena& escena, const Conductores& conductores) {
    const int n = static_cast<int>(escena.conductores.size());
    for (int k = 0; k < n; ++k)
        for (int j = k + 1; j <= n; ++j)
            for (int s : conductores.superficies[k])
                if (conductores.superficies[j].count(s))
                    throw ErrorDeCampo("los conductores " + escena.conductores[k].nombre + " y " + nombre_de(escena, j) + " se tocan");
}

// The physical groups (mallado.h): of each conductor's surfaces, and of the dielectric pieces of
// each permittivity, which are kept by permittivity in increasing order.
struct Grupos {
    std::vector<int> de_conductor;
    std::map<double, std::vector<int>> por_er;
};

// Removes the conductors' interiors and groups what is left.
Grupos agrupar(const Escena& escena, const Conductores& conductores, const std::map<int, Region>& regiones, int d) {
    namespace occ = gmsh::model::occ;
    const int n = static_cast<int>(escena.conductores.size()), dc = d - 1;
    for (int k = 0; k <= n; ++k)
        if (!conductores.piezas[k].empty()) occ::remove(conductores.piezas[k], false);
    occ::synchronize();
    Grupos grupos;
    grupos.de_conductor.resize(n + 1);
    for (int k = 0; k <= n; ++k) {
        const std::set<int>& superficies = conductores.superficies[k];
        grupos.de_conductor[k] = gmsh::model::addPhysicalGroup(dc, std::vector<int>(superficies.begin(), superficies.end()), 1 + k);
        gmsh::model::setPhysicalName(dc, grupos.de_conductor[k], nombre_de(escena, k));
    }
    for (const auto& [pieza, region] : regiones)
        if (region.conductor < 0) grupos.por_er[region.er].push_back(pieza);
    int grupo_volumen = primer_grupo_volumen;
    for (const auto& [er, piezas_er] : grupos.por_er)
        gmsh::model::setPhysicalName(d, gmsh::model::addPhysicalGroup(d, piezas_er, grupo_volumen++), "er " + std::to_string(er));
    return grupos;
}

// The elements of dimension d whose second-order map folds or nearly folds: the determinant of
// its Jacobian, at the element's nodes and centroid, not above `minimo` times that of the
// straight element of its corners (for a section's triangles, in the plane z = 0).
std::vector<std::size_t> elementos_plegados(int d, double minimo) {
    const int tipo = detalle::tipo_gmsh(d, 2);
    std::string nombre;
    int dimension, orden, nodos, esquinas;
    std::vector<double> locales;
    gmsh::model::mesh::getElementProperties(tipo, nombre, dimension, orden, nodos, locales, esquinas);
    std::vector<double> puntos;
    for (int i = 0; i < nodos; ++i)
        for (int k = 0; k < 3; ++k) puntos.push_back(k < d ? locales[i * d + k] : 0.0);
    for (int k = 0; k < 3; ++k) puntos.push_back(k < d ? 1.0 / (d + 1) : 0.0);
    const std::size_t por_elemento = puntos.size() / 3;
    std::vector<std::size_t> etiquetas, de_nodos;
    gmsh::model::mesh::getElementsByType(tipo, etiquetas, de_nodos);
    std::vector<double> jacobianas, determinantes, coordenadas;
    gmsh::model::mesh::getJacobians(tipo, puntos, jacobianas, determinantes, coordenadas);
    std::vector<std::size_t> plegados;
    // A column-major 3 x 3 Jacobian's determinant, or its upper 2 x 2 block's.
    const auto determinante = [d](const double* j) {
        if (d == 2) return j[0] * j[4] - j[1] * j[3];
        return j[0] * (j[4] * j[8] - j[5] * j[7]) - j[3] * (j[1] * j[8] - j[2] * j[7]) + j[6] * (j[1] * j[5] - j[2] * j[4]);
    };
    for (std::size_t e = 0; e < etiquetas.size(); ++e) {
        // The straight element's Jacobian is that of the corners' affine map: constant, and the
        // mean of the curved one's over the element only when it is straight; so from the corners.
        std::array<double, 9> recta{};
        std::array<std::array<double, 3>, 4> x{};
        for (int i = 0; i <= d; ++i) {
            std::vector<double> c, u;
            gmsh::model::mesh::getNode(de_nodos[e * nodos + i], c, u);
            std::copy_n(c.begin(), 3, x[i].begin());
        }
        for (int columna = 0; columna < d; ++columna)
            for (int k = 0; k < 3; ++k) recta[3 * columna + k] = x[columna + 1][k] - x[0][k];
        if (d == 2) recta[8] = 1;
        const double referencia = determinante(recta.data());
        for (std::size_t p = 0; p < por_elemento; ++p)
            if (determinante(&jacobianas[9 * (e * por_elemento + p)]) <= minimo * referencia) {
                plegados.push_back(e);
                break;
            }
    }
    return plegados;
}

// Curves the mesh of dimension d to second order onto the geometry and optimises its curved
// nodes; where the optimisation fails to bring every element above its threshold (gmsh's
// "Failed to reach critical value"), the mesh keeps the nodes it reached, and every element still
// folded is made straight (its edges' middle nodes at their midpoints), until none is: a
// straight element of a valid first-order mesh is valid. False, the mesh left half curved, when a
// middle node cannot be placed on its curve or surface.
bool curvar(int d) {
    try {
        gmsh::model::mesh::setOrder(2);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return false;
    }
    try {
        gmsh::model::mesh::optimize("HighOrder");
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // What the optimisation reached stands; the folded elements are mended below.
    }
    const int tipo = detalle::tipo_gmsh(d, 2);
    std::string nombre;
    int dimension, orden, nodos, esquinas;
    std::vector<double> locales;
    gmsh::model::mesh::getElementProperties(tipo, nombre, dimension, orden, nodos, locales, esquinas);
    // Each middle node's corners: those whose midpoint it is in the reference element.
    std::vector<std::array<int, 2>> extremos;
    for (int k = esquinas; k < nodos; ++k)
        for (int i = 0; i < esquinas; ++i)
            for (int j = i + 1; j < esquinas; ++j) {
                bool medio = true;
                for (int c = 0; c < d; ++c) medio = medio && std::abs(locales[k * d + c] - (locales[i * d + c] + locales[j * d + c]) / 2) < 1e-12;
                if (medio) extremos.push_back({i, j});
            }
    for (int pasada = 0; pasada < 20; ++pasada) {
        const std::vector<std::size_t> plegados = elementos_plegados(d, 1e-2);
        if (plegados.empty()) return true;
        std::vector<std::size_t> etiquetas, de_nodos;
        gmsh::model::mesh::getElementsByType(tipo, etiquetas, de_nodos);
        for (std::size_t e : plegados) {
            const std::size_t* nodo = &de_nodos[e * nodos];
            for (std::size_t m = 0; m < extremos.size(); ++m) {
                std::vector<double> a, b, c, u;
                gmsh::model::mesh::getNode(nodo[extremos[m][0]], a, u);
                gmsh::model::mesh::getNode(nodo[extremos[m][1]], b, u);
                gmsh::model::mesh::getNode(nodo[esquinas + m], c, u);
                for (int k = 0; k < 3; ++k) c[k] = (a[k] + b[k]) / 2;
                gmsh::model::mesh::setNode(nodo[esquinas + m], c, u);
            }
        }
    }
    throw ErrorDeCampo("la malla de segundo orden tiene elementos plegados que no se enderezan");
}

// Rounds every node's coordinates to a grid of 2^-32 of the boundary's radius (a few
// nanometres on a string's scene, far below any element's side). Subtle: gmsh's optimisation of
// the curved nodes visits them in an order that follows their addresses in memory, which vary
// from run to run, and leaves them different in their last bits; on the grid they are the same,
// unless one lies within those bits of a grid line.
void redondear_nodos(double radio) {
    const double paso = std::ldexp(1.0, std::ilogb(radio) - 32);
    std::vector<std::size_t> etiquetas;
    std::vector<double> coordenadas, parametricas;
    gmsh::model::mesh::getNodes(etiquetas, coordenadas, parametricas, -1, -1, false, false);
    std::vector<double> x(3);
    for (std::size_t i = 0; i < etiquetas.size(); ++i) {
        bool cambia = false;
        for (int k = 0; k < 3; ++k) {
            x[k] = paso * std::nearbyint(coordenadas[3 * i + k] / paso);
            cambia = cambia || x[k] != coordenadas[3 * i + k];
        }
        if (cambia) gmsh::model::mesh::setNode(etiquetas[i], x, {});
    }
}

// Meshes the model in dimension d with the sizes of `tamanos` alone (for a section, whose gmsh
// point (x, y) is the scene's (x, 0, y)), first straight and then, for the options' order 2,
// curved (curvar), its nodes on their grid (redondear_nodos); writes the mesh to `archivo` unless
// it is empty.
void generar(const detalle::CampoDeTamanos& tamanos, double radio, double vuelta, const Opciones& opciones, int d,
             const std::string& archivo) {
    gmsh::model::mesh::setSizeCallback([&tamanos, d](int, int, double x, double y, double z) {
        return tamanos(d == 2 ? Punto{x, 0, y} : Punto{x, y, z});
    });
    // The callback holds `tamanos`: gone with it, whatever the meshing ends in.
    struct SinTamanos {
        ~SinTamanos() { gmsh::model::mesh::removeSizeCallback(); }
    } sin_tamanos;
    if (d == 3) {
        // Subtle: the frontal mesher leaves a poor triangle at a sphere's poles, where its
        // parametrisation folds, and the field read there is off by a tenth; the adaptive one,
        // slower, meshes them well.
        gmsh::vectorpair superficies;
        gmsh::model::getEntities(superficies, 2);
        for (const auto& [dim, tag] : superficies) {
            std::string tipo;
            gmsh::model::getType(dim, tag, tipo);
            if (tipo == "Sphere") gmsh::model::mesh::setAlgorithm(dim, tag, 1);
        }
    }
    gmsh::option::setNumber("Mesh.MeshSizeFromPoints", 0);
    gmsh::option::setNumber("Mesh.MeshSizeFromCurvature", 0);
    gmsh::option::setNumber("Mesh.MeshSizeExtendFromBoundary", 0);
    gmsh::option::setNumber("Mesh.MeshSizeMax", 2 * std::numbers::pi * radio / vuelta);
    gmsh::option::setNumber("Mesh.ElementOrder", 1);
    if (opciones.avisar) opciones.avisar(Etapa::mallando);
    // The curves' nodes follow their size to 1e-3 (gmsh's default, 1e-9, spends a third of a
    // section's meshing there for nothing a solve can see).
    gmsh::option::setNumber("Mesh.LcIntegrationPrecision", 1e-3);
    for (const char* hilos : {"General.NumThreads", "Mesh.MaxNumThreads1D", "Mesh.MaxNumThreads2D", "Mesh.MaxNumThreads3D"})
        gmsh::option::setNumber(hilos, hilos_del_mallador);
    gmsh::model::mesh::generate(d);
    // Subtle: second-order elements curved onto the surfaces of a thin layer (the dielectric
    // between a pin's top and its cap) can fold; the optimisation of their nodes unfolds them.
    if (opciones.orden == 2 && !curvar(d)) {
        // Meshed again, every middle node at its edge's midpoint: straight elements of order 2.
        gmsh::model::mesh::clear();
        gmsh::model::mesh::generate(d);
        gmsh::option::setNumber("Mesh.SecondOrderLinear", 1);
        gmsh::model::mesh::setOrder(2);
        gmsh::option::setNumber("Mesh.SecondOrderLinear", 0);
    }
    if (opciones.orden == 2) redondear_nodos(radio);
    if (!archivo.empty()) {
        // Version 2.2 of the format, which every reader of it opens.
        gmsh::option::setNumber("Mesh.MshFileVersion", 2.2);
        gmsh::write(archivo);
    }
}

// gmsh's node tags to the mesh's node indices, from 0 in the order the elements first use them.
using IndiceNodos = std::unordered_map<std::size_t, int>;

// The elements of the dielectric pieces, by permittivity, into `malla` (of its dimension and
// order); refuses elements of another type and a mesh without any.
IndiceNodos leer_elementos(MallaVolumen& malla, const Grupos& grupos) {
    const int d = malla.dimension, tipo = detalle::tipo_gmsh(d, malla.orden);
    IndiceNodos indice_nodo;
    for (const auto& [er, piezas_er] : grupos.por_er)
        for (int pieza : piezas_er) {
            std::vector<int> tipos;
            std::vector<std::vector<std::size_t>> etiquetas, nodos;
            gmsh::model::mesh::getElements(tipos, etiquetas, nodos, d, pieza);
            for (std::size_t t = 0; t < tipos.size(); ++t) {
                if (tipos[t] != tipo)
                    throw ErrorDeCampo(d == 3 ? "la malla tiene elementos que no son tetraedros"
                                         : "la malla tiene elementos que no son triangulos");
                for (std::size_t nodo : nodos[t]) {
                    auto [it, nuevo] = indice_nodo.try_emplace(nodo, static_cast<int>(indice_nodo.size()));
                    malla.elementos.push_back(it->second);
                }
                malla.er.insert(malla.er.end(), etiquetas[t].size(), er);
            }
        }
    if (malla.er.empty())
        throw ErrorDeCampo(d == 3 ? "la malla no tiene tetraedros fuera de los conductores"
                             : "la malla no tiene triangulos fuera de los conductores");
    return indice_nodo;
}

// The nodes' coordinates and the conductor each lies on, by its conductor's physical group;
// refuses a node on two conductors.
void leer_nodos(MallaVolumen& malla, const Escena& escena, const Grupos& grupos, const IndiceNodos& indice_nodo) {
    const int n = malla.conductores;
    std::vector<std::size_t> etiquetas;
    std::vector<double> coordenadas, parametricas;
    gmsh::model::mesh::getNodes(etiquetas, coordenadas, parametricas, -1, -1, false, false);
    malla.coordenadas.assign(3 * indice_nodo.size(), 0.0);
    malla.conductor.assign(indice_nodo.size(), -1);
    for (std::size_t i = 0; i < etiquetas.size(); ++i) {
        auto it = indice_nodo.find(etiquetas[i]);
        if (it == indice_nodo.end()) continue;
        std::copy_n(&coordenadas[3 * i], 3, &malla.coordenadas[3 * it->second]);
    }
    for (int k = 0; k <= n; ++k) {
        std::vector<std::size_t> nodos;
        gmsh::model::mesh::getNodesForPhysicalGroup(malla.dimension - 1, grupos.de_conductor[k], nodos, coordenadas);
        for (std::size_t nodo : nodos) {
            auto it = indice_nodo.find(nodo);
            if (it == indice_nodo.end()) continue;
            int& de = malla.conductor[it->second];
            if (de >= 0 && de != k) throw ErrorDeCampo("los conductores " + nombre_de(escena, de) + " y " + nombre_de(escena, k) + " se tocan");
            de = k;
        }
    }
}

// Each element's face on a named part, found by its corners among the part's faces (the corners
// of a face are `d`; a key's unused corner is -1 and sorts first).
void marcar_caras(MallaVolumen& malla, const std::map<int, int>& parte_superficie, const IndiceNodos& indice_nodo) {
    const int d = malla.dimension, por_elemento = malla.caras_por_elemento(), nodos_elemento = malla.nodos_por_elemento();
    const auto esquina_cara = [d](int f, int k) { return d == 3 ? caras[f][k] : aristas[f][k]; };
    malla.parte_cara.assign(por_elemento * malla.numero_elementos(), -1);
    if (parte_superficie.empty()) return;
    std::map<std::array<int, 3>, int> parte_triangulo;
    for (const auto& [superficie, parte] : parte_superficie) {
        std::vector<int> tipos;
        std::vector<std::vector<std::size_t>> etiquetas, nodos;
        gmsh::model::mesh::getElements(tipos, etiquetas, nodos, d - 1, superficie);
        for (std::size_t t = 0; t < tipos.size(); ++t) {
            const std::size_t por = nodos[t].size() / std::max<std::size_t>(1, etiquetas[t].size());
            for (std::size_t e = 0; e < etiquetas[t].size(); ++e) {
                std::array<int, 3> esquinas{-1, -1, -1};
                bool dentro = true;
                for (int k = 0; k < d; ++k) {
                    auto it = indice_nodo.find(nodos[t][e * por + k]);
                    if (it == indice_nodo.end()) {
                        dentro = false;
                        break;
                    }
                    esquinas[k] = it->second;
                }
                if (!dentro) continue;
                std::sort(esquinas.begin(), esquinas.end());
                parte_triangulo[esquinas] = parte;
            }
        }
    }
    for (std::size_t e = 0; e < malla.numero_elementos(); ++e)
        for (int f = 0; f < por_elemento; ++f) {
            std::array<int, 3> esquinas{-1, -1, -1};
            for (int k = 0; k < d; ++k) esquinas[k] = malla.elementos[e * nodos_elemento + esquina_cara(f, k)];
            std::sort(esquinas.begin(), esquinas.end());
            auto it = parte_triangulo.find(esquinas);
            if (it != parte_triangulo.end()) malla.parte_cara[por_elemento * e + f] = it->second;
        }
}

// The scene's mesh in dimension d (3, or 2 for its section), as mallado.h says of mallar: checks
// the scene, opens a gmsh session under its lock, builds, fragments, finds what fills each piece
// and each conductor's surfaces and parts, groups, meshes and reads the mesh's arrays back.
MallaVolumen mallar_piezas(const Escena& escena, const Opciones& opciones, int d, const std::string& archivo) {
    comprobar_escena(escena, opciones);
    const std::map<std::string, int> indice = indices_de(escena);
    const int n = static_cast<int>(escena.conductores.size());
    detalle::SesionGmsh sesion;
    try {
        if (opciones.avisar) opciones.avisar(Etapa::construyendo);
        gmsh::model::add("escena");
        const detalle::Construccion construccion = d == 3 ? construir_volumen(escena) : detalle::construir_seccion(escena);
        const double radio = construccion.radio;
        const double vuelta = elementos_por_vuelta(opciones.malla) * opciones.refinamiento;
        detalle::comprobar_prevision(escena, construccion, vuelta, d);
        const Fragmento fragmento = fragmentar(construccion, d);
        const std::map<int, Region> regiones = regiones_de(escena, fragmento, indice, radio);
        gmsh::model::occ::synchronize();
        const detalle::CampoDeTamanos tamanos = campo_de_tamanos(escena, fragmento, construccion, d, vuelta);
        const Conductores conductores = conductores_de(regiones, n, d, radio);
        const Partes partes = partes_de(escena, indice);
        const std::map<int, int> parte_superficie = partes_de_superficies(regiones, fragmento, partes, d, radio);
        comprobar_que_no_se_tocan(escena, conductores);
        const Grupos grupos = agrupar(escena, conductores, regiones, d);
        generar(tamanos, radio, vuelta, opciones, d, archivo);

        MallaVolumen malla;
        malla.dimension = d;
        malla.orden = opciones.orden;
        malla.conductores = n;
        malla.partes = partes.nombres;
        malla.conductor_de_parte = partes.conductor;
        const IndiceNodos indice_nodo = leer_elementos(malla, grupos);
        leer_nodos(malla, escena, grupos, indice_nodo);
        marcar_caras(malla, parte_superficie, indice_nodo);
        return malla;
    } catch (const ErrorDeCampo&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::string& e) {
        // gmsh throws its errors' texts.
        throw ErrorDeCampo(detalle::razon_de_gmsh(e));
    } catch (const std::exception& e) {
        throw ErrorDeCampo(detalle::razon_de_gmsh(e.what()));
    } catch (...) {
        std::string error;
        gmsh::logger::getLastError(error);
        throw ErrorDeCampo(detalle::razon_de_gmsh(error));
    }
}

}  // namespace

namespace detalle {

std::string cuerpo(std::size_t i) { return "el cuerpo " + std::to_string(i + 1); }

void comprobar_forma(const Forma& forma, std::size_t i) {
    if (const auto* c = std::get_if<Cilindro>(&forma); c && !defecto_de_forma(forma)) {
        const double alto = std::hypot(c->eje[0], c->eje[1], c->eje[2]);
        if (!(c->radio_borde >= 0 && c->radio_borde < c->radio && 2 * c->radio_borde < alto))
            throw ErrorDeCampo(cuerpo(i) + ": un cilindro necesita radio_borde >= 0, menor que su radio y que la mitad de su alto");
    }
    const auto defecto = defecto_de_forma(forma);
    if (!defecto) return;
    if (defecto->regla == DefectoDeForma::Regla::a_lo_sumo)
        throw ErrorDeCampo(cuerpo(i) + ": sus medidas pasan de 10 km (1e7 mm)");
    if (defecto->regla == DefectoDeForma::Regla::proporcion)
        throw ErrorDeCampo(cuerpo(i) + " mide " + std::to_string(static_cast<long long>(defecto->valor)) +
                           " veces mas en un sentido que en otro: la malla no sigue un cuerpo de mas de 10000");
    struct Requisito {
        const char* operator()(const Esfera&) const { return "una esfera necesita radio > 0"; }
        const char* operator()(const Cilindro&) const { return "un cilindro necesita radio > 0 y un eje no nulo"; }
        const char* operator()(const Caja&) const { return "una caja necesita lados > 0"; }
        const char* operator()(const Toro&) const { return "un toro necesita radio_mayor > radio_menor > 0 y un eje no nulo"; }
    };
    throw ErrorDeCampo(cuerpo(i) + ": " + std::visit(Requisito{}, forma));
}

}  // namespace detalle

MallaVolumen mallar(const Escena& escena, const Opciones& opciones) {
    return mallar_piezas(escena, opciones, escena.axisimetrica ? 2 : 3, {});
}

MallaVolumen mallar(const Escena& escena, const Opciones& opciones, const std::string& archivo) {
    return mallar_piezas(escena, opciones, escena.axisimetrica ? 2 : 3, archivo);
}

}  // namespace campo
