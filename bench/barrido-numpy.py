"""Peer of the sweep bench: the same sweep and summary lines, numpy vectorised across cases."""
import sys

import numpy as np


def corto(x):
    """The shortest text that reads back as the double, an integral value without '.0'."""
    t = repr(float(x))
    return t[:-2] if t.endswith(".0") else t


def main():
    n, kv, salida = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
    C_valores = 1.0 + np.arange(100) * 1.0
    # The values of the range as written in decimal: k / 1000 is the double nearest k x 0.001.
    m_valores = np.arange(1, 1001) / 1000
    C = np.repeat(C_valores, m_valores.size) * 1e-12
    m = np.tile(m_valores, C_valores.size)
    casos = C.size
    # Thomas elimination of the inner joints, one column of cases at a time.
    CT = m * C
    d = np.empty((n - 1, casos))
    r = np.zeros((n - 1, casos))
    d[:] = 2.0 * C + CT
    r[-1] = C
    for k in range(1, n - 1):
        w = -C / d[k - 1]
        d[k] = d[k] + w * C
        r[k] = r[k] - w * r[k - 1]
    V = np.zeros((n + 1, casos))
    V[n] = 1.0
    V[n - 1] = r[-1] / d[-1]
    for k in range(n - 3, -1, -1):
        V[k + 1] = (r[k] + C * V[k + 2]) / d[k]
    tension = np.abs(np.diff(V, axis=0))
    mas = np.argmax(tension, axis=0)
    peor = tension[mas, np.arange(casos)]
    eficiencia = 1.0 / (n * peor)
    with open(salida, "w") as f:
        f.write("caso;C;m;eficiencia;aislador;tension_pu;tension_kv\n")
        f.write("".join(
            f"caso;{corto(c)};{corto(mm)};{corto(e)};{k + 1};{corto(v)};{corto(v * kv)}\n"
            for c, mm, e, k, v in zip(np.repeat(C_valores, m_valores.size).tolist(), m.tolist(),
                                      eficiencia.tolist(), mas.tolist(), peor.tolist())))


main()
