// The finite-element solve of Laplace's equation on a volume mesh and the Maxwell matrix.
#include "campo/laplace.h"

#include <Eigen/CholmodSupport>
#include <Eigen/Sparse>
#include <cmath>

namespace campo {
namespace {

// The vacuum permittivity in pF per mm: a stiffness integral over a mesh in mm times this is
// a capacitance in pF.
constexpr double e0_pF_mm = 8.8541878128e-3;

// The physical gradients `g` (nodos x 3) of the basis at one point of a tetrahedron from the
// reference gradients `ref` there and the element's node coordinates; returns |det J|.
double gradientes_fisicos(const double* ref, int nodos, const double* coordenadas,
                          const int* elemento, Eigen::Matrix<double, Eigen::Dynamic, 3>& g) {
  Eigen::Matrix3d jacobiana = Eigen::Matrix3d::Zero();  // (r, c) = d x_r / d u_c
  for (int i = 0; i < nodos; ++i) {
    const double* x = coordenadas + 3 * elemento[i];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) jacobiana(r, c) += x[r] * ref[3 * i + c];
  }
  const double det = jacobiana.determinant();
  const Eigen::Matrix3d inversa = jacobiana.inverse();
  g.resize(nodos, 3);
  for (int i = 0; i < nodos; ++i)
    g.row(i) = Eigen::RowVector3d(ref[3 * i], ref[3 * i + 1], ref[3 * i + 2]) * inversa;
  return std::abs(det);
}

}  // namespace

Unitarias resolver_unitarias(const MallaVolumen& malla) {
  const ElementoReferencia& ref = malla.referencia;
  const int nodos = ref.nodos;
  const int n = malla.conductores;
  Unitarias u;
  u.libre.assign(malla.nodos(), -1);
  int libres = 0;
  for (std::size_t i = 0; i < malla.nodos(); ++i)
    if (malla.conductor[i] < 0) u.libre[i] = libres++;

  std::vector<Eigen::Triplet<double>> ff, fc;
  ff.reserve(malla.tetraedros() * nodos * nodos);
  Eigen::MatrixXd cc = Eigen::MatrixXd::Zero(n + 1, n + 1);
  Eigen::MatrixXd ke(nodos, nodos);
  Eigen::Matrix<double, Eigen::Dynamic, 3> g;
  const std::size_t puntos = ref.pesos.size();
  for (std::size_t e = 0; e < malla.tetraedros(); ++e) {
    const int* elemento = &malla.elementos[e * nodos];
    ke.setZero();
    for (std::size_t p = 0; p < puntos; ++p) {
      double det = gradientes_fisicos(&ref.gradientes[p * nodos * 3], nodos,
                                      malla.coordenadas.data(), elemento, g);
      ke.noalias() += (ref.pesos[p] * det * malla.er[e]) * g * g.transpose();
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

  Eigen::CholmodDecomposition<Eigen::SparseMatrix<double>, Eigen::Lower> cholmod;
  cholmod.compute(kff);
  if (cholmod.info() != Eigen::Success)
    throw Rechazo("la matriz de rigidez no se factoriza (una region libre sin conductor?)");
  const Eigen::MatrixXd excitacion = -Eigen::MatrixXd(kfc.leftCols(n));
  u.libres = cholmod.solve(excitacion);
  if (cholmod.info() != Eigen::Success) throw Rechazo("la solucion del campo falla");
  // Subtle: the charges are the residuals of the Dirichlet rows, K_cf x + K_cc, the consistent
  // charge of the finite-element solution.
  u.maxwell_pF = e0_pF_mm * (cc.topLeftCorner(n, n) +
                             Eigen::MatrixXd(kfc.leftCols(n).transpose()) * u.libres);
  return u;
}

std::vector<double> potencial_nodos(const MallaVolumen& malla, const Unitarias& unitarias,
                                    const Eigen::VectorXd& potencial_kv) {
  const Eigen::VectorXd libres = unitarias.libres * potencial_kv;
  std::vector<double> v(malla.nodos());
  for (std::size_t i = 0; i < v.size(); ++i) {
    const int c = malla.conductor[i];
    v[i] = c < 0 ? libres[unitarias.libre[i]] : c < malla.conductores ? potencial_kv[c] : 0.0;
  }
  return v;
}

CamposSuperficie campos_superficie(const MallaVolumen& malla,
                                   const std::vector<double>& potencial_kv) {
  const ElementoReferencia& ref = malla.referencia;
  const int nodos = ref.nodos;
  CamposSuperficie campos;
  campos.por_conductor.assign(malla.conductores, Maximo{});
  campos.por_parte.assign(malla.partes.size(), Maximo{});
  Eigen::Matrix<double, Eigen::Dynamic, 3> g;
  Eigen::VectorXd v(nodos);
  for (std::size_t e = 0; e < malla.tetraedros(); ++e) {
    const int* elemento = &malla.elementos[e * nodos];
    for (int f = 0; f < 4; ++f) {
      const int c = malla.conductor[elemento[caras[f][0]]];
      // Subtle: tierra (index `conductores`) has no entry of its own but may carry parts.
      if (c < 0 || malla.conductor[elemento[caras[f][1]]] != c ||
          malla.conductor[elemento[caras[f][2]]] != c)
        continue;
      gradientes_fisicos(&ref.en_caras[f * nodos * 3], nodos, malla.coordenadas.data(), elemento,
                         g);
      for (int i = 0; i < nodos; ++i) v[i] = potencial_kv[elemento[i]];
      // kV/mm to kV/cm.
      const double kv_cm = 10 * (g.transpose() * v).norm();
      const int parte = malla.parte_cara.empty() ? -1 : malla.parte_cara[4 * e + f];
      Maximo* maximos[2] = {c < malla.conductores ? &campos.por_conductor[c] : nullptr,
                            parte < 0 ? nullptr : &campos.por_parte[parte]};
      for (Maximo* m : maximos) {
        if (!m || kv_cm <= m->kv_cm) continue;
        m->kv_cm = kv_cm;
        for (int k = 0; k < 3; ++k) {
          m->donde[k] = 0;
          for (int esquina : caras[f]) m->donde[k] += malla.coordenadas[3 * elemento[esquina] + k] / 3;
        }
      }
    }
  }
  return campos;
}

std::vector<double> campo_elementos_kv_cm(const MallaVolumen& malla,
                                          const std::vector<double>& potencial_kv) {
  const ElementoReferencia& ref = malla.referencia;
  const int nodos = ref.nodos;
  std::vector<double> campo(malla.tetraedros());
  Eigen::Matrix<double, Eigen::Dynamic, 3> g;
  Eigen::VectorXd v(nodos);
  for (std::size_t e = 0; e < malla.tetraedros(); ++e) {
    const int* elemento = &malla.elementos[e * nodos];
    gradientes_fisicos(ref.en_centro.data(), nodos, malla.coordenadas.data(), elemento, g);
    for (int i = 0; i < nodos; ++i) v[i] = potencial_kv[elemento[i]];
    campo[e] = 10 * (g.transpose() * v).norm();
  }
  return campo;
}

}  // namespace campo
