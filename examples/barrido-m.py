"""Efficiency of a uniform string of 12 insulators against m = CT/C, from the module plovek:
a chart with matplotlib when it is installed, else a table for a spreadsheet.

    python3 examples/barrido-m.py [SALIDA]    (barrido-m.png, or barrido-m.csv)
"""
import sys

import numpy as np
import plovek

caso = plovek.Caso(aisladores=12, C=30, m=0.0, tension_linea_kv=132, titulo="12 aisladores")
m = np.arange(0.0, 0.3 + 1e-12, 0.005)
eficiencia = plovek.barrido(caso, m=m)["eficiencia"]

try:
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
except ImportError:
    plt = None

if plt is None:
    salida = sys.argv[1] if len(sys.argv) > 1 else "barrido-m.csv"
    np.savetxt(salida, np.column_stack([m, eficiencia]), delimiter=";", header="m;eficiencia",
               comments="", fmt="%.17g")
else:
    salida = sys.argv[1] if len(sys.argv) > 1 else "barrido-m.png"
    fig, ax = plt.subplots(figsize=(7, 4))
    ax.plot(m, 100 * eficiencia)
    ax.set_xlabel("m = CT/C")
    ax.set_ylabel("eficiencia de la cadena (%)")
    ax.set_title(caso.titulo)
    ax.grid(True)
    fig.savefig(salida, dpi=120, bbox_inches="tight")
print(salida)
