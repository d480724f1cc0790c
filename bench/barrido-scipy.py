"""Peer of the sweep bench: the same sweep and summary lines, one banded solve per case."""
import sys

import numpy as np
from scipy.linalg import solve_banded


def corto(x):
    """The shortest text that reads back as the double, an integral value without '.0'."""
    t = repr(float(x))
    return t[:-2] if t.endswith(".0") else t


def main():
    n, kv, salida = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
    lineas = ["caso;C;m;eficiencia;aislador;tension_pu;tension_kv\n"]
    for i in range(100):
        c_pf = 1.0 + i * 1.0
        C = c_pf * 1e-12
        for j in range(1000):
            m = (j + 1) / 1000  # the double nearest the decimal (j + 1) x 0.001
            ab = np.empty((3, n - 1))
            ab[0, :] = -C
            ab[1, :] = 2.0 * C + m * C
            ab[2, :] = -C
            b = np.zeros(n - 1)
            b[-1] = C
            V = np.concatenate(([0.0], solve_banded((1, 1), ab, b), [1.0]))
            tension = np.abs(np.diff(V))
            k = int(np.argmax(tension))
            v = float(tension[k])
            lineas.append(f"caso;{corto(c_pf)};{corto(m)};{corto(1.0 / (n * v))};{k + 1};{corto(v)};{corto(v * kv)}\n")
    with open(salida, "w") as f:
        f.write("".join(lineas))


main()
