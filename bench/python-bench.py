"""The benchmark of the module plovek beside its peers in the same run: the cost of one call of
plovek.resolver on a string of 24 insulators against scipy.linalg.solve_banded on the same
nodal matrix, and plovek.barrido over 1,000,000 such strings against numpy vectorised across
the cases, on an idle machine and with one core kept busy by a process the bench starts, each
beside the module's own sweep on one thread."""
import multiprocessing
import statistics
import sys
import time

import numpy as np
import plovek
from scipy.linalg import solve_banded

N = 24
M = 0.1
C = np.linspace(30.0, 58.0, N)  # a graded string, pF


def por_llamada(funcion, llamadas, rondas=7):
    """The median over `rondas` of the time of one call, in microseconds."""
    tiempos = []
    for _ in range(rondas):
        inicio = time.perf_counter()
        for _ in range(llamadas):
            funcion()
        tiempos.append((time.perf_counter() - inicio) / llamadas * 1e6)
    return statistics.median(tiempos)


def matriz_de_banda(C, CT, CC):
    """The tridiagonal nodal matrix of the inner joints as solve_banded takes it, and the
    right-hand side (V(n) = 1)."""
    n = len(C)
    ab = np.zeros((3, n - 1))
    ab[1] = C[:-1] + C[1:] + CT + CC
    ab[0, 1:] = -C[1:-1]
    ab[2, :-1] = -C[1:-1]
    b = CC.copy()
    b[-1] += C[-1]
    return ab, b


def barrido_numpy(C, m, kv):
    """The peer of plovek.barrido: uniform strings of len(C) insulators, one per value of m,
    solved together by elimination along the band with every step an operation on arrays across
    the cases, in blocks that keep the arrays within the caches' reach."""
    n = len(C)
    eficiencia = np.empty(len(m))
    aislador = np.empty(len(m), dtype=np.int64)
    tension = np.empty(len(m))
    for inicio in range(0, len(m), 65536):
        CT = m[inicio:inicio + 65536, None] * C[:-1]  # (casos, n - 1)
        diagonal = C[:-1] + C[1:] + CT
        # Forward elimination: V(k) = a(k) + b(k) V(k+1), from V(0) = 0.
        b = np.empty_like(CT)
        b[:, 0] = C[1] / diagonal[:, 0]
        for k in range(1, n - 1):
            b[:, k] = C[k + 1] / (diagonal[:, k] - C[k] * b[:, k - 1])
        V = np.empty((CT.shape[0], n + 1))
        V[:, 0] = 0.0
        V[:, n] = 1.0
        for k in range(n - 1, 0, -1):
            V[:, k] = b[:, k - 1] * V[:, k + 1]
        U = np.abs(np.diff(V, axis=1))
        mayor = np.argmax(U, axis=1)
        maximo = U[np.arange(U.shape[0]), mayor]
        eficiencia[inicio:inicio + 65536] = 1.0 / (n * maximo)
        aislador[inicio:inicio + 65536] = mayor + 1
        tension[inicio:inicio + 65536] = maximo
    return {"eficiencia": eficiencia, "aislador": aislador, "tension_pu": tension,
            "tension_kv": tension * kv}


def girar():
    """The busy process: it spins until it is stopped."""
    while True:
        pass


class NucleoOcupado:
    """One core kept busy by a child process for the length of the block."""

    def __enter__(self):
        self.proceso = multiprocessing.get_context("spawn").Process(target=girar, daemon=True)
        self.proceso.start()
        time.sleep(0.2)
        return self

    def __exit__(self, *_):
        self.proceso.terminate()
        self.proceso.join()


def main():
    caso = plovek.Caso(aisladores=N, C=C, CT=M * 30.0)
    CT = np.full(N - 1, M * 30.0)
    CC = np.zeros(N - 1)
    ab, b = matriz_de_banda(C * 1e-12, CT * 1e-12, CC)
    # Both solve the same equations: the potentials must agree before either is timed.
    np.testing.assert_allclose(solve_banded((1, 1), ab, b), plovek.resolver(caso).potencial_pu[1:-1],
                               rtol=1e-12)

    propio = por_llamada(lambda: plovek.resolver(caso), 20000)
    banda = por_llamada(lambda: solve_banded((1, 1), ab, b), 20000)
    print(f"plovek.resolver, {N} aisladores:            {propio:8.2f} us por llamada")
    print(f"scipy.linalg.solve_banded, la misma matriz: {banda:8.2f} us por llamada")
    print(f"razon solve_banded / resolver:              {banda / propio:8.2f}")

    uniforme = plovek.Caso(aisladores=N, C=30.0, m=M, tension_kv=100.0)
    m = np.linspace(0.0, 0.3, 1_000_000)
    d = plovek.barrido(uniforme, m=m)
    peer = barrido_numpy(np.full(N, 30.0), m, 100.0)
    np.testing.assert_allclose(d["eficiencia"], peer["eficiencia"], rtol=1e-12)
    uno = por_llamada(lambda: plovek.barrido(uniforme, m=m, hilos=1), 1, rondas=3)
    vector = por_llamada(lambda: barrido_numpy(np.full(N, 30.0), m, 100.0), 1, rondas=5)
    libre = por_llamada(lambda: plovek.barrido(uniforme, m=m), 1, rondas=7)
    with NucleoOcupado():
        ocupado = por_llamada(lambda: plovek.barrido(uniforme, m=m), 1, rondas=7)
    print(f"plovek.barrido, 1000000 casos de {N}:       {libre / 1e3:8.1f} ms")
    print(f"  con un nucleo ocupado por otro proceso:   {ocupado / 1e3:8.1f} ms")
    print(f"  en un solo hilo:                          {uno / 1e3:8.1f} ms")
    print(f"numpy vectorizado en los casos:             {vector / 1e3:8.1f} ms")
    print(f"razon numpy / barrido:                      {vector / libre:8.2f}   (objetivo: 10 o mas)")
    print(f"razon numpy / barrido, un nucleo ocupado:   {vector / ocupado:8.2f}   (objetivo: 5 o mas)")
    print(f"razon un hilo / barrido, un nucleo ocupado: {uno / ocupado:8.2f}   (objetivo: 1 o mas)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
