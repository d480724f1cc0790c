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
#include "campo/sesion-gmsh.h"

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

int anadir(const Forma& forma) {
    namespace occ = gmsh::model::occ;
    detalle::comprobar_forma(forma);
    struct Visitante {
        int operator()(const Esfera& e) const { return occ::addSphere(e.centro[0], e.centro[1], e.centro[2], e.radio); }
        int operator()(const Cilindro& c) const {
            return occ::addCylinder(c.base[0], c.base[1], c.base[2], c.eje[0], c.eje[1], c.eje[2], c.radio);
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
        if (c.nombre.empty()) throw Rechazo("un conductor sin nombre");
        if (c.nombre == tierra) throw Rechazo("el conductor tierra es la frontera: no lleva potencial propio");
        if (!listados.insert(c.nombre).second) throw Rechazo("el conductor " + c.nombre + " figura dos veces");
    }
    std::set<std::string> con_cuerpos;
    for (std::size_t i = 0; i < escena.cuerpos.size(); ++i) {
        const Cuerpo& c = escena.cuerpos[i];
        if (c.conductor.empty()) {
            if (!(c.er >= 1)) throw Rechazo(detalle::cuerpo(i) + " tiene er < 1");
        } else if (c.conductor != tierra) {
            if (!listados.count(c.conductor)) throw Rechazo(detalle::cuerpo(i) + " es del conductor " + c.conductor + ", que no figura");
            con_cuerpos.insert(c.conductor);
        }
    }
    for (const std::string& nombre : listados)
        if (!con_cuerpos.count(nombre)) throw Rechazo("el conductor " + nombre + " no tiene cuerpos");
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
    for (const Cuerpo& c : escena.cuerpos) {
        construccion.cuerpos.push_back(anadir(c.forma));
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
    if (!(construccion.radio > 0)) throw Rechazo("frontera_mm debe ser > 0");
    construccion.frontera = occ::addSphere(centro[0], centro[1], centro[2], construccion.radio);
    return construccion;
}

}  // namespace

namespace detalle {

std::string cuerpo(std::size_t i) { return "el cuerpo " + std::to_string(i + 1); }

void comprobar_forma(const Forma& forma) {
    if (!defecto_de_forma(forma)) return;
    struct Requisito {
        const char* operator()(const Esfera&) const { return "una esfera necesita radio > 0"; }
        const char* operator()(const Cilindro&) const { return "un cilindro necesita radio > 0 y un eje no nulo"; }
        const char* operator()(const Caja&) const { return "una caja necesita lados > 0"; }
        const char* operator()(const Toro&) const { return "un toro necesita radio_mayor > radio_menor > 0 y un eje no nulo"; }
    };
    throw Rechazo(std::visit(Requisito{}, forma));
}

MallaVolumen mallar_piezas(const Escena& escena, const Opciones& opciones, int dimension, const std::function<Construccion()>& construir) {
    if (opciones.orden != 1 && opciones.orden != 2) throw Rechazo("el orden de los elementos es 1 o 2");
    comprobar_nombres(escena);
    if (escena.cuerpos.empty()) throw Rechazo("la escena no tiene cuerpos");
    const int n = static_cast<int>(escena.conductores.size());
    std::map<std::string, int> indice;
    for (int k = 0; k < n; ++k) indice[escena.conductores[k].nombre] = k;
    indice[tierra] = n;
    // The pieces' dimension and their faces'.
    const int d = dimension, dc = dimension - 1;

    SesionGmsh sesion;
    namespace occ = gmsh::model::occ;
    try {
        if (opciones.avisar) opciones.avisar(Etapa::construyendo);
        gmsh::model::add("escena");
        const Construccion construccion = construir();
        const std::vector<int>& tags = construccion.cuerpos;
        const double radio = construccion.radio;

        gmsh::vectorpair herramientas, piezas;
        for (int tag : tags) herramientas.push_back({d, tag});
        std::vector<gmsh::vectorpair> de_cada;
        occ::fragment({{d, construccion.frontera}}, herramientas, piezas, de_cada);
        // de_cada[0]: the boundary's pieces; de_cada[1 + i]: body i's.
        std::map<int, std::vector<int>> padres;  // piece -> the bodies (and -1, the boundary) in it
        for (std::size_t i = 0; i < de_cada.size(); ++i)
            for (const auto& [dim, tag] : de_cada[i])
                if (dim == d) padres[tag].push_back(static_cast<int>(i) - 1);

        std::map<int, Region> regiones;
        for (const auto& [pieza, de] : padres) {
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
                        throw Rechazo(cuerpo(conductor) + " y " + cuerpo(i) + ", de conductores distintos, se solapan");
                    conductor = i;
                } else {
                    if (dielectrico >= 0) throw Rechazo(cuerpo(dielectrico) + " y " + cuerpo(i) + ", dielectricos, se solapan");
                    dielectrico = i;
                }
            }
            if (!dentro) {
                int i = conductor >= 0 ? conductor : dielectrico;
                throw Rechazo(cuerpo(i) + " sale de la frontera (frontera_mm " + std::to_string(radio) + ")");
            }
            if (conductor >= 0) region.conductor = indice.at(escena.cuerpos[conductor].conductor);
            else if (dielectrico >= 0) region.er = escena.cuerpos[dielectrico].er;
            regiones[pieza] = region;
        }
        occ::synchronize();

        // The size on each point: the least of its pieces' bodies' extent over the fineness, so
        // that flat faces are meshed like curved ones of their size.
        const double vuelta = elementos_por_vuelta(opciones.malla);
        std::map<int, double> tamano_punto;
        for (std::size_t i = 0; i < de_cada.size(); ++i) {
            const double extension = i == 0 ? 2 * radio : construccion.extension[i - 1];
            const double tamano = std::numbers::pi * extension / vuelta;
            gmsh::vectorpair puntos;
            gmsh::model::getBoundary(de_cada[i], puntos, false, false, true);
            for (const auto& [dim, tag] : puntos) {
                if (dim != 0) continue;
                auto [it, nuevo] = tamano_punto.try_emplace(tag, tamano);
                if (!nuevo) it->second = std::min(it->second, tamano);
            }
        }

        // Subtle: a section's curves on the axis bound its pieces but are no conductor's surface.
        const auto en_eje = [&](int tag) {
            if (d != 2) return false;
            double b[6];
            gmsh::model::getBoundingBox(1, tag, b[0], b[1], b[2], b[3], b[4], b[5]);
            return std::max(std::abs(b[0]), std::abs(b[3])) <= 1e-6 * radio;
        };
        // The surfaces of each conductor (tierra: the outer one of the whole model, and its bodies').
        std::vector<std::set<int>> superficies(n + 1);
        std::vector<gmsh::vectorpair> volumenes(n + 1);
        gmsh::vectorpair todos;
        for (const auto& [pieza, region] : regiones) {
            todos.push_back({d, pieza});
            if (region.conductor >= 0) volumenes[region.conductor].push_back({d, pieza});
        }
        gmsh::vectorpair borde;
        gmsh::model::getBoundary(todos, borde, true, false);
        for (const auto& [dim, tag] : borde)
            if (!en_eje(tag)) superficies[n].insert(tag);
        for (int k = 0; k <= n; ++k) {
            if (volumenes[k].empty()) continue;
            gmsh::model::getBoundary(volumenes[k], borde, true, false);
            for (const auto& [dim, tag] : borde)
                if (!en_eje(tag)) superficies[k].insert(tag);
        }
        // The named parts, in the order the bodies first name them; each conductor piece's
        // surfaces carry the part of its first body that names one.
        std::vector<std::string> partes;
        std::vector<int> conductor_de_parte;
        std::vector<int> parte_de_cuerpo(escena.cuerpos.size(), -1);
        for (std::size_t i = 0; i < escena.cuerpos.size(); ++i) {
            const Cuerpo& c = escena.cuerpos[i];
            if (c.conductor.empty() || c.parte.empty()) continue;
            auto it = std::find(partes.begin(), partes.end(), c.parte);
            parte_de_cuerpo[i] = static_cast<int>(it - partes.begin());
            if (it == partes.end()) {
                partes.push_back(c.parte);
                conductor_de_parte.push_back(indice.at(c.conductor));
            } else if (conductor_de_parte[parte_de_cuerpo[i]] != indice.at(c.conductor)) {
                throw Rechazo("la parte " + c.parte + " figura en dos conductores");
            }
        }
        std::map<int, int> parte_superficie;
        for (const auto& [pieza, region] : regiones) {
            if (region.conductor < 0) continue;
            int parte = -1;
            for (int i : padres.at(pieza))
                if (i >= 0 && parte_de_cuerpo[i] >= 0) {
                    parte = parte_de_cuerpo[i];
                    break;
                }
            if (parte < 0) continue;
            gmsh::model::getBoundary({{d, pieza}}, borde, true, false);
            for (const auto& [dim, tag] : borde)
                if (!en_eje(tag)) parte_superficie.try_emplace(tag, parte);
        }
        for (int k = 0; k < n; ++k)
            for (int j = k + 1; j <= n; ++j)
                for (int s : superficies[k])
                    if (superficies[j].count(s))
                        throw Rechazo("los conductores " + escena.conductores[k].nombre + " y " +
                                      (j == n ? tierra : escena.conductores[j].nombre) + " se tocan");
        for (int k = 0; k <= n; ++k)
            if (!volumenes[k].empty()) occ::remove(volumenes[k], false);
        occ::synchronize();

        std::vector<int> grupo_conductor(n + 1);
        for (int k = 0; k <= n; ++k) {
            grupo_conductor[k] = gmsh::model::addPhysicalGroup(dc, std::vector<int>(superficies[k].begin(), superficies[k].end()), 1 + k);
            gmsh::model::setPhysicalName(dc, grupo_conductor[k], k == n ? tierra : escena.conductores[k].nombre);
        }
        std::map<double, std::vector<int>> por_er;
        for (const auto& [pieza, region] : regiones)
            if (region.conductor < 0) por_er[region.er].push_back(pieza);
        int grupo_volumen = primer_grupo_volumen;
        for (const auto& [er, piezas_er] : por_er)
            gmsh::model::setPhysicalName(d, gmsh::model::addPhysicalGroup(d, piezas_er, grupo_volumen++), "er " + std::to_string(er));

        for (const auto& [tag, tamano] : tamano_punto) {
            gmsh::vectorpair punto{{0, tag}};
            gmsh::model::mesh::setSize(punto, tamano);
        }
        gmsh::option::setNumber("Mesh.MeshSizeFromCurvature", vuelta);
        gmsh::option::setNumber("Mesh.MeshSizeMax", 2 * std::numbers::pi * radio / vuelta);
        gmsh::option::setNumber("Mesh.ElementOrder", opciones.orden);
        // Subtle: second-order elements curved onto the surfaces of a thin layer (the dielectric
        // between a pin's top and its cap) can fold; the optimisation of their nodes unfolds them.
        if (opciones.orden == 2) gmsh::option::setNumber("Mesh.HighOrderOptimize", 1);
        if (opciones.avisar) opciones.avisar(Etapa::mallando);
        // The curves' nodes follow their size to 1e-3 (gmsh's default, 1e-9, spends a third of a
        // section's meshing there for nothing a solve can see).
        gmsh::option::setNumber("Mesh.LcIntegrationPrecision", 1e-3);
        gmsh::model::mesh::generate(d);
        if (!opciones.archivo_malla.empty()) {
            // Version 2.2 of the format, which every reader of it opens.
            gmsh::option::setNumber("Mesh.MshFileVersion", 2.2);
            gmsh::write(opciones.archivo_malla);
        }

        MallaVolumen malla;
        malla.dimension = d;
        malla.conductores = n;
        malla.orden = opciones.orden;
        const int tipo = tipo_gmsh(d, opciones.orden);
        std::unordered_map<std::size_t, int> indice_nodo;
        for (const auto& [er, piezas_er] : por_er)
            for (int pieza : piezas_er) {
                std::vector<int> tipos;
                std::vector<std::vector<std::size_t>> etiquetas, nodos;
                gmsh::model::mesh::getElements(tipos, etiquetas, nodos, d, pieza);
                for (std::size_t t = 0; t < tipos.size(); ++t) {
                    if (tipos[t] != tipo)
                        throw Rechazo(d == 3 ? "la malla tiene elementos que no son tetraedros"
                                             : "la malla tiene elementos que no son triangulos");
                    for (std::size_t nodo : nodos[t]) {
                        auto [it, nuevo] = indice_nodo.try_emplace(nodo, static_cast<int>(indice_nodo.size()));
                        malla.elementos.push_back(it->second);
                    }
                    malla.er.insert(malla.er.end(), etiquetas[t].size(), er);
                }
            }
        if (malla.er.empty())
            throw Rechazo(d == 3 ? "la malla no tiene tetraedros fuera de los conductores"
                                 : "la malla no tiene triangulos fuera de los conductores");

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
            gmsh::model::mesh::getNodesForPhysicalGroup(dc, grupo_conductor[k], nodos, coordenadas);
            for (std::size_t nodo : nodos) {
                auto it = indice_nodo.find(nodo);
                if (it == indice_nodo.end()) continue;
                int& de = malla.conductor[it->second];
                if (de >= 0 && de != k)
                    throw Rechazo("los conductores " + (de == n ? tierra : escena.conductores[de].nombre) + " y " +
                                  (k == n ? tierra : escena.conductores[k].nombre) + " se tocan");
                de = k;
            }
        }

        // Each element's face on a named part, found by its corners among the part's faces (the
        // corners of a face are `d`; a key's unused corner is -1 and sorts first).
        const int por_elemento = malla.caras_por_elemento();
        const auto esquina_cara = [d](int f, int k) { return d == 3 ? caras[f][k] : aristas[f][k]; };
        malla.partes = partes;
        malla.conductor_de_parte = conductor_de_parte;
        malla.parte_cara.assign(por_elemento * malla.numero_elementos(), -1);
        if (!parte_superficie.empty()) {
            std::map<std::array<int, 3>, int> parte_triangulo;
            for (const auto& [superficie, parte] : parte_superficie) {
                std::vector<int> tipos;
                std::vector<std::vector<std::size_t>> etiquetas, nodos;
                gmsh::model::mesh::getElements(tipos, etiquetas, nodos, dc, superficie);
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
                    for (int k = 0; k < d; ++k) esquinas[k] = malla.elementos[e * malla.nodos_por_elemento() + esquina_cara(f, k)];
                    std::sort(esquinas.begin(), esquinas.end());
                    auto it = parte_triangulo.find(esquinas);
                    if (it != parte_triangulo.end()) malla.parte_cara[por_elemento * e + f] = it->second;
                }
        }

        return malla;
    } catch (const Rechazo&) {
        throw;
    } catch (...) {
        std::string error;
        gmsh::logger::getLastError(error);
        throw Rechazo("la geometria no se construye o no se malla: " + error);
    }
}

}  // namespace detalle

MallaVolumen mallar(const Escena& escena, const Opciones& opciones) {
    return detalle::mallar_piezas(escena, opciones, 3, [&] { return construir_volumen(escena); });
}

}  // namespace campo
