// The field solve of a scene, from the mesh to the results by conductor.
#include "campo/campo.h"

#include <chrono>

#include "campo/laplace.h"
#include "campo/mallado.h"

namespace campo {

// Meshes the scene, solves once per conductor at unit excitation and gets everything else by
// superposition from the resulting matrix. The potentials come first: given ones are copied,
// floating ones solved from the matrix. Charges, node potentials and surface fields then follow
// from that one vector, so it must be complete before they are computed. Indices 0 to n-1 follow
// the scene's conductor order throughout.
Resultado resolver(const Escena& escena, const Opciones& opciones) {
    const auto inicio = std::chrono::steady_clock::now();
    if (escena.conductores.empty())
        throw ErrorDeCampo(
            "la escena no tiene mas conductor que tierra, la frontera: sin un conductor con potencial o flotante no hay "
            "capacidades que calcular");
    MallaVolumen malla = mallar(escena, opciones);
    if (opciones.avisar) opciones.avisar(Etapa::resolviendo);
    const Unitarias unitarias = resolver_unitarias(malla);
    const Eigen::MatrixXd& c = unitarias.maxwell_pF;
    const int n = static_cast<int>(escena.conductores.size());

    // The floating conductors' potentials give them no net charge:
    // C_ff V_f = -C_fd V_d over the floating (f) and driven (d) conductors.
    std::vector<int> flotantes, dados;
    Eigen::VectorXd v = Eigen::VectorXd::Zero(n);
    for (int k = 0; k < n; ++k) {
        // The test is whether a potential was given, not its value: a conductor given 0 kV is
        // driven, not floating.
        if (escena.conductores[k].potencial_kv) {
            dados.push_back(k);
            v[k] = *escena.conductores[k].potencial_kv;
        } else {
            flotantes.push_back(k);
        }
    }
    if (!flotantes.empty()) {
        const auto nf = static_cast<Eigen::Index>(flotantes.size());
        Eigen::MatrixXd cff(nf, nf);
        Eigen::VectorXd b = Eigen::VectorXd::Zero(nf);
        for (Eigen::Index i = 0; i < nf; ++i) {
            for (Eigen::Index j = 0; j < nf; ++j) cff(i, j) = c(flotantes[i], flotantes[j]);
            // The known potentials move to the right-hand side. With one floating conductor of
            // c_ff = 50 pF, coupled by -30 pF to one driven at 10 kV, b = 300 and its potential is
            // 300 / 50 = 6 kV.
            for (int d : dados) b[i] -= c(flotantes[i], d) * v[d];
        }
        // Cholesky needs a positive definite block; a factorisation that fails is refused here,
        // before its solution could reach the results.
        Eigen::LLT<Eigen::MatrixXd> llt(cff);
        if (llt.info() != Eigen::Success) throw ErrorDeCampo("los potenciales de los conductores flotantes no quedan determinados");
        const Eigen::VectorXd vf = llt.solve(b);
        for (Eigen::Index i = 0; i < nf; ++i) v[flotantes[i]] = vf[i];
    }

    Resultado r;
    for (const Conductor& k : escena.conductores) r.conductores.push_back(k.nombre);
    r.maxwell_pF.assign(n, std::vector<double>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) r.maxwell_pF[i][j] = c(i, j);
    r.potencial_kv.assign(v.data(), v.data() + n);
    // pF times kV: nC.
    const Eigen::VectorXd q = c * v;
    r.carga_nC.assign(q.data(), q.data() + n);
    std::vector<double> potencial = potencial_nodos(malla, unitarias, v);
    std::vector<Caja> cajas;
    // Only boxes that belong to a conductor are passed on; dielectric ones have an empty conductor
    // name.
    for (const Cuerpo& cuerpo : escena.cuerpos)
        if (const auto* caja = std::get_if<Caja>(&cuerpo.forma); caja && !cuerpo.conductor.empty()) cajas.push_back(*caja);
    CamposSuperficie campos = campos_superficie(malla, potencial, cajas);
    r.campo_max = std::move(campos.por_conductor);
    for (std::size_t p = 0; p < malla.partes.size(); ++p) {
        // An index of n or more stands for the earth, which has no entry in the list of
        // conductors.
        Parte parte{malla.partes[p], malla.conductor_de_parte[p] < n ? r.conductores[malla.conductor_de_parte[p]] : tierra,
                    campos.por_parte[p]};
        // Left unset when the dielectric side has no field above zero.
        if (campos.por_parte_dielectrico[p].kv_cm > 0) parte.dielectrico = campos.por_parte_dielectrico[p];
        r.partes.push_back(std::move(parte));
    }
    if (opciones.con_campo) {
        auto campo = std::make_shared<CampoResuelto>();
        campo->dimension = malla.dimension;
        campo->orden = opciones.orden;
        campo->nodos_por_elemento = malla.nodos_por_elemento();
        // Computed before the moves below, since it needs both the intact mesh and the node
        // potentials.
        campo->campo_kv_cm = campo_elementos_kv_cm(malla, potencial);
        // Subtle: nothing below reads the mesh's coordinates or elements: the field takes them.
        campo->coordenadas = std::move(malla.coordenadas);
        campo->elementos = std::move(malla.elementos);
        campo->potencial_kv = std::move(potencial);
        r.campo = std::move(campo);
    }
    r.malla.nodos = malla.nodos();
    r.malla.elementos = malla.numero_elementos();
    r.malla.finura = opciones.malla;
    r.malla.refinamiento = opciones.refinamiento;
    r.malla.orden = opciones.orden;
    r.malla.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    return r;
}

}  // namespace campo
