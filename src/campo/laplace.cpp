// The finite-element solve of Laplace's equation on a volume mesh or an axisymmetric section,
// and the Maxwell matrix.
#include "campo/laplace.h"

#include "campo/hilos.h"

#include <Eigen/CholmodSupport>
#include <Eigen/Sparse>
#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <string>

#include <fmt/format.h>

#include "campo/recursos.h"

namespace campo {
namespace {

// The vacuum permittivity in pF per mm: a stiffness integral over a mesh in mm times this is
// a capacitance in pF.
constexpr double e0_pF_mm = 8.8541878128e-3;

// At most ten nodes per element: the gradients and stiffness stay off the heap.
template <int D>
using Gradientes = Eigen::Matrix<double, Eigen::Dynamic, D, Eigen::ColMajor, 10, D>;
using Rigidez = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::ColMajor, 10, 10>;

// The physical gradients `g` (nodos x D) of the basis at one point of an element from the
// reference gradients `ref` there (three components a node) and the element's node
// coordinates; returns |det J|.
template <int D>
double gradientes_fisicos(const double* ref, int nodos, const double* coordenadas, const int* elemento, Gradientes<D>& g) {
    Eigen::Matrix<double, D, D> jacobiana = Eigen::Matrix<double, D, D>::Zero();  // d x_r / d u_c
    for (int i = 0; i < nodos; ++i) {
        const double* x = coordenadas + 3 * elemento[i];
        for (int r = 0; r < D; ++r)
            for (int c = 0; c < D; ++c) jacobiana(r, c) += x[r] * ref[3 * i + c];
    }
    const double det = jacobiana.determinant();
    const Eigen::Matrix<double, D, D> inversa = jacobiana.inverse();
    g.resize(nodos, D);
    for (int i = 0; i < nodos; ++i) g.row(i) = Eigen::Map<const Eigen::Matrix<double, 1, D>>(ref + 3 * i) * inversa;
    return std::abs(det);
}

// The coordinate k at one point of an element, from the basis values there.
double coordenada(const double* valores, int nodos, const double* coordenadas, const int* elemento, int k) {
    double x = 0;
    for (int i = 0; i < nodos; ++i) x += valores[i] * coordenadas[3 * elemento[i] + k];
    return x;
}

// CHOLMOD's factorisation with what its symbolic analysis foresees of the numeric one.
class Factorizacion : public Eigen::CholmodDecomposition<Eigen::SparseMatrix<double>, Eigen::Lower> {
public:
    // The bytes the numeric factorisation of a matrix of `no_ceros` stored entries will hold, once
    // analysed: the factor's values and indices (a supernodal factor's blocks whole), the
    // workspace of its largest update, and the two permuted copies of the matrix it makes.
    double bytes_previstos(double no_ceros) {
        const cholmod_factor& l = *m_cholmodFactor;
        const double entrada = sizeof(double) + sizeof(int);
        const double factor = l.is_super ? sizeof(double) * (static_cast<double>(l.xsize) + static_cast<double>(l.maxcsize)) +
                                               sizeof(int) * static_cast<double>(l.ssize + 4 * l.n)
                                         : entrada * cholmod().lnz;
        return factor + 2 * entrada * no_ceros;
    }
};

// Refuses a factorisation, once analysed, whose memory with the solutions' (`columnas` dense
// columns of the free unknowns: the excitations, CHOLMOD's solutions and their copy) and with
// what the process holds would pass the memory the run may use.
void comprobar_memoria(Factorizacion& factorizacion, const Eigen::SparseMatrix<double>& kff, int columnas) {
    const std::optional<double> disponible = memoria_disponible_gb();
    if (!disponible) return;
    const double soluciones = 3.0 * sizeof(double) * static_cast<double>(kff.rows()) * columnas;
    const double necesaria =
        memoria_residente_gb().value_or(0) + (factorizacion.bytes_previstos(static_cast<double>(kff.nonZeros())) + soluciones) / 1e9;
    if (necesaria > *disponible)
        throw MemoriaInsuficiente(fmt::format("la solucion necesita unos {:.3g} GB y hay {:.3g} GB: pruebe --malla gruesa o un --error-max mayor",
                                              necesaria, *disponible));
}

template <int D>
Unitarias resolver_en(const MallaVolumen& malla) {
    const ElementoReferencia& ref = elemento_referencia(malla.dimension, malla.orden);
    const int nodos = ref.nodos;
    const int n = malla.conductores;
    Unitarias u;
    u.libre.assign(malla.nodos(), -1);
    int libres = 0;
    for (std::size_t i = 0; i < malla.nodos(); ++i)
        if (malla.conductor[i] < 0) u.libre[i] = libres++;

    std::vector<Eigen::Triplet<double>> ff, fc;
    ff.reserve(malla.numero_elementos() * nodos * nodos);
    Eigen::MatrixXd cc = Eigen::MatrixXd::Zero(n + 1, n + 1);
    Rigidez ke(nodos, nodos);
    Gradientes<D> g;
    const std::size_t puntos = ref.pesos.size();
    for (std::size_t e = 0; e < malla.numero_elementos(); ++e) {
        const int* elemento = &malla.elementos[e * nodos];
        ke.setZero();
        for (std::size_t p = 0; p < puntos; ++p) {
            double medida =
                ref.pesos[p] * gradientes_fisicos<D>(&ref.gradientes[p * nodos * 3], nodos, malla.coordenadas.data(), elemento, g);
            // A section's element turns round the axis: its measure is 2 pi r dr dz.
            if constexpr (D == 2)
                medida *= 2 * std::numbers::pi * coordenada(&ref.valores[p * nodos], nodos, malla.coordenadas.data(), elemento, 0);
            ke.noalias() += (medida * malla.er[e]) * g * g.transpose();
        }
        for (int i = 0; i < nodos; ++i) {
            const int fi = u.libre[elemento[i]];
            for (int j = 0; j < nodos; ++j) {
                const int fj = u.libre[elemento[j]];
                if (fi >= 0 && fj >= 0) ff.emplace_back(fi, fj, ke(i, j));
                else if (fi >= 0) fc.emplace_back(fi, malla.conductor[elemento[j]], ke(i, j));
                else if (fj < 0) cc(malla.conductor[elemento[i]], malla.conductor[elemento[j]]) += ke(i, j);
            }
        }
    }
    Eigen::SparseMatrix<double> kff(libres, libres), kfc(libres, n + 1);
    kff.setFromTriplets(ff.begin(), ff.end());
    kfc.setFromTriplets(fc.begin(), fc.end());
    ff.clear();
    ff.shrink_to_fit();

    // Subtle: a mesh whose every node lies on a conductor (a gap one element across) has no free
    // unknown, and its charges are those of the conductors' own block alone.
    if (libres == 0) {
        u.libres.resize(0, n);
        u.maxwell_pF = e0_pF_mm * cc.topLeftCorner(n, n);
        return u;
    }
    Factorizacion cholmod;
    // One ordering, the approximate minimum degree: trying a nested dissection as well costs more
    // on these meshes than the fill it saves.
    cholmod.cholmod().nmethods = 1;
    cholmod.cholmod().method[0].ordering = CHOLMOD_AMD;
    // Subtle: CHOLMOD prints its own errors on standard output unless told not to; its status
    // says each in the refusal's words instead.
    cholmod.cholmod().print = 0;
    // Subtle: the analysis is cheap beside the numeric factorisation and tells its memory, so a
    // solve that would not fit is refused before it starts; the BLAS's threads are fixed before
    // its first call starts them.
    cholmod.analyzePattern(kff);
    if (cholmod.cholmod().status == CHOLMOD_OUT_OF_MEMORY) throw std::bad_alloc();
    if (cholmod.info() == Eigen::Success) comprobar_memoria(cholmod, kff, n);
    fijar_hilos_de_calculo();
    // The factorisation and the solves under the watch of hilos.h, until this returns.
    detalle::factorizando(cholmod.cholmod().fl);
    struct Vigilada {
        ~Vigilada() { detalle::factorizado(); }
    } vigilada;
    cholmod.factorize(kff);
    if (cholmod.cholmod().status == CHOLMOD_OUT_OF_MEMORY) throw std::bad_alloc();
    if (cholmod.info() != Eigen::Success)
        throw ErrorDeCampo(
            "la matriz de rigidez no se factoriza: una region libre sin conductor, o "
            "elementos degenerados en la malla");
    const Eigen::MatrixXd excitacion = -Eigen::MatrixXd(kfc.leftCols(n));
    u.libres = cholmod.solve(excitacion);
    if (cholmod.cholmod().status == CHOLMOD_OUT_OF_MEMORY) throw std::bad_alloc();
    if (cholmod.info() != Eigen::Success)
        throw ErrorDeCampo("la solucion del campo falla (CHOLMOD da el estado " + std::to_string(cholmod.cholmod().status) + ")");
    // Subtle: the charges are the residuals of the Dirichlet rows, K_cf x + K_cc, the consistent
    // charge of the finite-element solution.
    u.maxwell_pF = e0_pF_mm * (cc.topLeftCorner(n, n) + Eigen::MatrixXd(kfc.leftCols(n).transpose()) * u.libres);
    return u;
}

// Whether the point p lies within a tenth of its smallest side of an edge of the box: near the
// box, and near the bounds of two of its coordinates.
bool junto_a_arista(const Caja& caja, const Punto& p) {
    const double cerca = 0.1 * std::min({caja.lados[0], caja.lados[1], caja.lados[2]});
    int junto = 0;
    for (int k = 0; k < 3; ++k) {
        const double desde = p[k] - caja.esquina[k], hasta = caja.esquina[k] + caja.lados[k] - p[k];
        if (desde < -cerca || hasta < -cerca) return false;
        if (std::min(desde, hasta) < cerca) ++junto;
    }
    return junto >= 2;
}

template <int D>
CamposSuperficie campos_en(const MallaVolumen& malla, const std::vector<double>& potencial_kv, const std::vector<Caja>& cajas) {
    const ElementoReferencia& ref = elemento_referencia(malla.dimension, malla.orden);
    const int nodos = ref.nodos;
    const int por_elemento = D + 1;
    CamposSuperficie campos;
    campos.por_conductor.assign(malla.conductores, Maximo{});
    campos.por_parte.assign(malla.partes.size(), Maximo{});
    campos.por_parte_dielectrico.assign(malla.partes.size(), Maximo{});
    Gradientes<D> g;
    Eigen::Matrix<double, Eigen::Dynamic, 1, Eigen::ColMajor, 10, 1> v(nodos);
    for (std::size_t e = 0; e < malla.numero_elementos(); ++e) {
        const int* elemento = &malla.elementos[e * nodos];
        for (int f = 0; f < por_elemento; ++f) {
            const int* esquinas = D == 3 ? caras[f] : aristas[f];
            const int c = malla.conductor[elemento[esquinas[0]]];
            // Subtle: tierra (index `conductores`) has no entry of its own but may carry parts.
            bool en_conductor = c >= 0;
            for (int k = 1; k < D && en_conductor; ++k) en_conductor = malla.conductor[elemento[esquinas[k]]] == c;
            const int parte = en_conductor ? malla.parte_cara[por_elemento * e + f] : -1;
            if (!en_conductor || parte == cara_no_leida) continue;
            // The face's centroid on the element's own (curved) geometry; a section's (r, z) is the
            // point (r, 0, z) of the body of revolution.
            Punto donde{};
            const double* valores = &ref.valores_caras[f * nodos];
            for (int k = 0; k < D; ++k) donde[D == 3 || k == 0 ? k : 2] = coordenada(valores, nodos, malla.coordenadas.data(), elemento, k);
            if (std::any_of(cajas.begin(), cajas.end(), [&](const Caja& caja) { return junto_a_arista(caja, donde); })) continue;
            gradientes_fisicos<D>(&ref.en_caras[f * nodos * 3], nodos, malla.coordenadas.data(), elemento, g);
            for (int i = 0; i < nodos; ++i) v[i] = potencial_kv[elemento[i]];
            // kV/mm to kV/cm.
            const double kv_cm = 10 * (g.transpose() * v).norm();
            const bool aire = malla.er[e] == 1.0;
            std::vector<Maximo>& de_parte = aire ? campos.por_parte : campos.por_parte_dielectrico;
            Maximo* maximos[2] = {aire && c < malla.conductores ? &campos.por_conductor[c] : nullptr,
                                  parte < 0 ? nullptr : &de_parte[parte]};
            for (Maximo* m : maximos)
                if (m && kv_cm > m->kv_cm) *m = Maximo{kv_cm, donde};
        }
    }
    return campos;
}

template <int D>
std::vector<double> campo_elementos_en(const MallaVolumen& malla, const std::vector<double>& potencial_kv) {
    const ElementoReferencia& ref = elemento_referencia(malla.dimension, malla.orden);
    const int nodos = ref.nodos;
    std::vector<double> campo(malla.numero_elementos());
    Gradientes<D> g;
    Eigen::Matrix<double, Eigen::Dynamic, 1, Eigen::ColMajor, 10, 1> v(nodos);
    for (std::size_t e = 0; e < malla.numero_elementos(); ++e) {
        const int* elemento = &malla.elementos[e * nodos];
        gradientes_fisicos<D>(ref.en_centro.data(), nodos, malla.coordenadas.data(), elemento, g);
        for (int i = 0; i < nodos; ++i) v[i] = potencial_kv[elemento[i]];
        campo[e] = 10 * (g.transpose() * v).norm();
    }
    return campo;
}

}  // namespace

Unitarias resolver_unitarias(const MallaVolumen& malla) { return malla.dimension == 2 ? resolver_en<2>(malla) : resolver_en<3>(malla); }

std::vector<double> potencial_nodos(const MallaVolumen& malla, const Unitarias& unitarias, const Eigen::VectorXd& potencial_kv) {
    const Eigen::VectorXd libres = unitarias.libres * potencial_kv;
    std::vector<double> v(malla.nodos());
    for (std::size_t i = 0; i < v.size(); ++i) {
        const int c = malla.conductor[i];
        v[i] = c < 0 ? libres[unitarias.libre[i]] : c < malla.conductores ? potencial_kv[c] : 0.0;
    }
    return v;
}

CamposSuperficie campos_superficie(const MallaVolumen& malla, const std::vector<double>& potencial_kv, const std::vector<Caja>& cajas) {
    return malla.dimension == 2 ? campos_en<2>(malla, potencial_kv, cajas) : campos_en<3>(malla, potencial_kv, cajas);
}

std::vector<double> campo_elementos_kv_cm(const MallaVolumen& malla, const std::vector<double>& potencial_kv) {
    return malla.dimension == 2 ? campo_elementos_en<2>(malla, potencial_kv) : campo_elementos_en<3>(malla, potencial_kv);
}

}  // namespace campo
