"""Tests of the module plovek: its solves against an exact rational solve, its cases and results
against plovek-estudio's, its refusals, its arrays and its stub file."""
import ast
import json
import os
import subprocess
from fractions import Fraction
from pathlib import Path

import numpy as np
import pytest

import plovek

FUENTE = Path(os.environ.get("PLOVEK_SOURCE_DIR", Path(__file__).resolve().parents[2]))
EJEMPLOS = sorted(p for p in (FUENTE / "examples").iterdir() if p.suffix in (".toml", ".dat"))


def estudio(*argumentos):
    programa = os.environ.get("PLOVEK_ESTUDIO_EXE")
    if not programa:
        pytest.skip("PLOVEK_ESTUDIO_EXE no nombra plovek-estudio")
    return subprocess.run([programa, *map(str, argumentos)], capture_output=True, text=True,
                          stdin=subprocess.DEVNULL)


def potenciales(filas):
    """The joints' potentials, earth to conductor, from the rows of the inner joints' nodal
    equations (coefficients, then the right-hand side), by Gauss-Jordan elimination in rationals."""
    m = len(filas)
    for i in range(m):
        pivote = next(j for j in range(i, m) if filas[j][i] != 0)
        filas[i], filas[pivote] = filas[pivote], filas[i]
        filas[i] = [x / filas[i][i] for x in filas[i]]
        for j in range(m):
            if j != i and filas[j][i] != 0:
                f = filas[j][i]
                filas[j] = [a - f * b for a, b in zip(filas[j], filas[i])]
    return [Fraction(0)] + [fila[-1] for fila in filas] + [Fraction(1)]


def exacto(C, CT, CC):
    """The potentials of every joint, solved exactly on the dense nodal matrix of the inner
    joints."""
    n = len(C)
    C, CT, CC = ([Fraction(x) for x in v] for v in (C, CT, CC))
    filas = []
    for k in range(1, n):
        fila = [Fraction(0)] * (n - 1) + [CC[k - 1] + C[k]]  # V(n) = 1 on the right-hand side
        fila[k - 1] = C[k - 1] + C[k] + CT[k - 1] + CC[k - 1]
        if k > 1:
            fila[k - 2] = -C[k - 1]
        if k < n - 1:
            fila[k] = -C[k]
            fila[-1] -= C[k]
        filas.append(fila)
    return potenciales(filas)


CADENAS = [
    # C, CT, CC (per unit)
    ([1] * 6, [Fraction(1, 10)] * 5, [0] * 5),
    ([30, 30, 32, 34, 36, 38, 41, 44, 47, 50, 54, 58], [3] * 11, [0] * 11),
    ([5, 4, 3, 7, 2], [1, 0, 2, Fraction(1, 3)], [0, Fraction(1, 2), 0, 3]),
    ([2], [], []),
    ([1, 1], [0], [0]),
]


@pytest.mark.parametrize("C, CT, CC", CADENAS)
def test_resolver_da_la_solucion_exacta(C, CT, CC):
    V = exacto(C, CT, CC)
    n = len(C)
    tensiones = [abs(V[k] - V[k - 1]) for k in range(1, n + 1)]
    s = plovek.resolver(plovek.Caso(aisladores=n, C=[float(x) for x in C],
                                    CT=[float(x) for x in CT], CC=[float(x) for x in CC], unidad="pu"))
    np.testing.assert_allclose(s.potencial_pu, [float(v) for v in V], rtol=1e-13, atol=1e-15)
    np.testing.assert_allclose(s.tension_pu, [float(t) for t in tensiones], rtol=1e-13)
    mayor = max(tensiones)
    assert s.eficiencia == pytest.approx(float(1 / (n * mayor)), rel=1e-13)
    assert s.mas_solicitado[0] == tensiones.index(mayor) + 1
    assert s.menos_solicitado[0] == tensiones.index(min(tensiones)) + 1
    assert s.mas_solicitado[1] == pytest.approx(float(mayor), rel=1e-13)


@pytest.mark.parametrize("C, CT", [([30, 30, 32, 34, 36, 38, 41, 44], [3] * 7), ([1] * 7, [0.25] * 6)])
def test_el_anillo_iguala_las_tensiones_en_la_solucion_exacta(C, CT):
    s = plovek.anillo(plovek.Caso(aisladores=len(C), C=C, CT=CT))
    assert s.anillo_realizable is True
    CC = [Fraction(x) for x in s.anillo_CC]
    V = exacto(C, CT, CC)
    n = len(C)
    for k in range(1, n + 1):
        assert float(V[k] - V[k - 1]) == pytest.approx(1 / n, rel=1e-12)
    np.testing.assert_allclose(s.tension_pu, 1 / n, rtol=1e-12)
    np.testing.assert_allclose(s.caso.CC, s.anillo_CC, rtol=0)


def test_un_anillo_no_realizable_deja_la_union_sin_CC():
    # C(2) much above C(1): joint 1 would need a negative CC.
    s = plovek.anillo(plovek.Caso(aisladores=3, C=[10, 100, 100], CT=0.1, unidad="pu"))
    assert s.anillo_realizable is False
    assert s.anillo_CC[0] is None and s.anillo_CC[1] is not None
    assert s.caso.CC[0] == 0
    assert s.como_dict()["anillo_CC"] == s.anillo_CC


@pytest.mark.parametrize("ejemplo", EJEMPLOS, ids=lambda p: p.name)
@pytest.mark.parametrize("estudio_anillo", [False, True], ids=["", "anillo"])
def test_coincide_con_plovek_estudio_json(ejemplo, estudio_anillo):
    r = estudio(ejemplo, "--json", *(["--anillo"] if estudio_anillo else []))
    assert r.returncode == 0, r.stderr
    esperado = json.loads(r.stdout)
    s = (plovek.anillo if estudio_anillo else plovek.resolver)(plovek.leer(ejemplo))
    assert s.como_dict() == esperado
    assert s.titulo == esperado["titulo"]
    assert s.tension_pu.tolist() == esperado["tension_pu"]
    assert s.potencial_pu.tolist() == esperado["potencial_pu"]
    assert s.eficiencia == esperado["eficiencia"]
    assert s.mas_solicitado == tuple(esperado["mas_solicitado"].values())
    assert s.menos_solicitado == tuple(esperado["menos_solicitado"].values())
    if "tension_kv" in esperado:
        assert s.tension_kv.tolist() == esperado["tension_kv"]
    else:
        assert s.tension_kv is None


def test_un_caso_por_claves_es_el_del_archivo_con_esas_claves(tmp_path):
    archivo = tmp_path / "caso.toml"
    archivo.write_text('titulo = "T"\nunidad = "nF"\naisladores = 4\nC = [0.03, 0.031, 0.032, 0.04]\n'
                       'CT = 0.003\nCC = [0, 0.001, 0.002]\ntension_linea_kv = 132\n')
    caso = plovek.Caso(titulo="T", unidad="nF", aisladores=np.int64(4),
                       C=np.array([0.03, 0.031, 0.032, 0.04]), CT=0.003, CC=(0, 0.001, 0.002),
                       tension_linea_kv=132)
    r = estudio(archivo, "--json")
    assert plovek.resolver(caso).como_dict() == json.loads(r.stdout)
    assert caso.unidad == "nF" and caso.aisladores == 4
    np.testing.assert_allclose(caso.C, [0.03, 0.031, 0.032, 0.04], rtol=1e-15)
    assert caso.tension_kv == pytest.approx(132 / 3 ** 0.5, rel=1e-15)


def test_las_formas_y_los_tipos_de_los_arreglos():
    s = plovek.resolver(plovek.Caso(aisladores=7, C=40, m=0.08, tension_kv=76.2))
    for nombre, forma in [("tension_pu", (7,)), ("potencial_pu", (8,)), ("tension_kv", (7,))]:
        a = getattr(s, nombre)
        assert a.dtype == np.float64 and a.shape == forma, nombre
    np.testing.assert_array_equal(s.tension_kv, s.tension_pu * 76.2)
    assert s.caso.m == 0.08 and s.caso.CT.shape == (6,)
    sin_tension = plovek.resolver(plovek.Caso(aisladores=7, C=40, m=0.08))
    assert sin_tension.tension_kv is None and sin_tension.fase_grados is None
    assert "tension_kv" not in sin_tension.como_dict()
    assert s.anillo_CC is None and s.anillo_realizable is None


@pytest.mark.parametrize("claves, mensaje", [
    (dict(aisladores=0, C=30, CT=3), "aisladores debe estar entre 1 y 1000000, no 0"),
    (dict(aisladores=2.5, C=30, CT=3), "aisladores debe ser un numero entero"),
    (dict(aisladores=10 ** 20, C=30, CT=3), "aisladores es demasiado grande"),
    (dict(aisladores=3, CT=3), "falta la clave C"),
    (dict(aisladores=3, C=[30, 30], CT=3), "C debe tener 3 valores, no 2"),
    (dict(aisladores=3, C=[30, -1, 30], CT=3), "C(2) debe ser mayor que 0, no -1"),
    (dict(aisladores=3, C=30, CT=[3, float("nan")]), "CT(2) debe ser un numero finito"),
    (dict(aisladores=3, C=30, CT=3, CC=-1), "CC no puede ser negativo, no -1"),
    (dict(aisladores=3, C=30), "falta la clave CT (o m)"),
    (dict(aisladores=3, C=30, CT=3, m=0.1), "m y CT no pueden darse a la vez"),
    (dict(aisladores=3, C=[30, 30, 30], m=0.1), "m solo puede darse con un unico valor de C"),
    (dict(aisladores=3, C=30, m=-0.1), "m "),
    (dict(aisladores=3, C=30, CT=3, unidad="mF"), "unidad debe ser"),
    (dict(aisladores=3, C="30", CT=3), "C debe ser un numero o una lista de numeros"),
    (dict(aisladores=3, C=[30, True, 30], CT=3), "C(2) debe ser un numero"),
    (dict(aisladores=3, C=np.ones((3, 1)), CT=3), "C debe ser un numero o una lista de una dimension"),
    (dict(aisladores=3, C=30, CT=3, tension_kv=0), "tension_kv debe ser mayor que 0"),
    (dict(aisladores=3, C=30, CT=3, tension_kv=1, tension_linea_kv=2), "no pueden darse a la vez"),
    (dict(aisladores=3, C=30, CT=3, frecuencia_hz=0), "frecuencia_hz debe ser un numero mayor que 0"),
])
def test_un_caso_rechazado_lanza_valueerror_nombrando_la_clave(claves, mensaje):
    with pytest.raises(ValueError) as e:
        plovek.Caso(**claves)
    assert mensaje in str(e.value)
    assert not str(e.value).startswith("plovek-estudio")


@pytest.mark.parametrize("nombre, contenido", [
    ("negativo.toml", "aisladores = 3\nC = 30\n\nCT = [3, -0.1]\n"),
    ("desconocida.toml", "aisladores = 3\nC = 30\nCT = 3\nCX = 1\n"),
    ("roto.toml", "aisladores = 3\nC = [30, 30\n"),
    ("largo.toml", "aisladores = 3\nC = [30, 30]\nCT = 3\n"),
    ("datos.dat", "* caso\n1 3\n0.1 x\n"),
])
def test_un_archivo_rechazado_da_el_mensaje_de_plovek_estudio(tmp_path, nombre, contenido):
    archivo = tmp_path / nombre
    archivo.write_text(contenido)
    r = estudio(archivo)
    assert r.returncode == 1
    with pytest.raises(ValueError) as e:
        plovek.leer(archivo)
    assert f"plovek-estudio: {e.value}\n" == r.stderr
    assert str(e.value).startswith(f"{archivo}:")


def test_un_archivo_que_no_puede_leerse_lanza_oserror(tmp_path):
    with pytest.raises(OSError, match="no existe"):
        plovek.leer(tmp_path / "no-existe.toml")
    with pytest.raises(OSError):
        plovek.leer(tmp_path)


def test_un_valor_de_tipo_desconocido_lanza_typeerror():
    with pytest.raises(TypeError, match="CT"):
        plovek.Caso(aisladores=3, C=30, CT={"a": 1})
    with pytest.raises(TypeError):
        plovek.Caso(aisladores=3, C=30, CT=3, desconocida=1)


def test_el_stub_nombra_exactamente_lo_que_el_modulo_tiene():
    stub = ast.parse((Path(plovek.__file__).parent / "plovek.pyi").read_text())
    publicos = lambda nombres: {n for n in nombres if not n.startswith("_")}
    clases = {n.name: n for n in stub.body if isinstance(n, ast.ClassDef)}
    funciones = {n.name for n in stub.body if isinstance(n, ast.FunctionDef)}
    assert publicos(set(clases) | funciones) == publicos(dir(plovek))
    for nombre, clase in clases.items():
        miembros = {n.name for n in clase.body if isinstance(n, ast.FunctionDef)}
        assert publicos(miembros) == publicos(dir(getattr(plovek, nombre))), nombre
    for f in funciones:
        assert getattr(plovek, f).__doc__, f


@pytest.mark.parametrize("estudio_py, opciones", [
    (lambda c: plovek.anillo_parcial(c, 3), ["--anillo-parcial", "3"]),
    (lambda c: plovek.fallado(c, [9, 2]), ["--fallado", "9", "--fallado", "2"]),
    (lambda c: plovek.aisladores_para(c, 20), ["--aisladores-para", "20"]),
])
def test_cada_estudio_da_el_objeto_de_plovek_estudio(tmp_path, estudio_py, opciones):
    archivo = tmp_path / "caso.toml"
    archivo.write_text("aisladores = 9\nC = 30\nm = 0.01\nCC = 0.5\ntension_kv = 127\n")
    r = estudio(archivo, "--json", *opciones)
    assert r.returncode == 0, r.stderr
    esperado = json.loads(r.stdout)
    s = estudio_py(plovek.leer(archivo))
    assert s.como_dict() == esperado
    for clave in ("anillo_X", "eficiencia_sin_anillo", "fallados"):
        assert getattr(s, clave) == esperado.get(clave)
    if "mas_solicitado_sin_fallo" in esperado:
        assert s.mas_solicitado_sin_fallo == tuple(esperado["mas_solicitado_sin_fallo"].values())
        assert s.tension_pu[[1, 8]].tolist() == [0.0, 0.0]


def test_un_anillo_peor_que_ninguno_avisa_como_plovek_estudio(tmp_path):
    archivo = tmp_path / "caso.toml"
    archivo.write_text('aisladores = 5\nunidad = "pu"\nC = [1, 3, 3, 3, 3]\nCT = 0.1\n')
    r = estudio(archivo, "--json", "--anillo")
    with pytest.warns(UserWarning, match="^anillo: el anillo realizable .* menor que la de la cadena sin anillo"):
        s = plovek.anillo(plovek.leer(archivo))
    assert s.como_dict() == json.loads(r.stdout)
    assert s.eficiencia_sin_anillo == plovek.resolver(plovek.leer(archivo)).eficiencia > s.eficiencia
    assert "el anillo realizable" in r.stderr


def test_un_anillo_parcial_que_no_alivia_es_cero_y_avisa():
    caso = plovek.Caso(aisladores=9, C=40, CT=0, CC=2)
    with pytest.warns(UserWarning, match="^anillo_parcial: ningun anillo"):
        s = plovek.anillo_parcial(caso, 3)
    assert s.anillo_X == 0.0 and s.eficiencia == s.eficiencia_sin_anillo


def test_aisladores_para_dice_lo_que_hallo():
    s = plovek.aisladores_para(plovek.Caso(C=40, m=0.01, tension_linea_kv=220), 20)
    assert s.aisladores_para == {"kv_max": 20.0, "aisladores": s.aisladores}
    assert s.mas_solicitado[1] * s.caso.tension_kv <= 20
    menos = plovek.resolver(plovek.Caso(aisladores=s.aisladores - 1, C=40, m=0.01, tension_linea_kv=220))
    assert menos.mas_solicitado[1] * menos.caso.tension_kv > 20
    assert plovek.resolver(plovek.Caso(aisladores=3, C=40, m=0.01)).aisladores_para is None


def test_ajustar_encuentra_el_aislador_sin_valor_como_plovek_estudio(tmp_path):
    caso = plovek.Caso(aisladores=9, C=30, m=0.08, tension_kv=127)
    medidas = plovek.resolver(caso).tension_kv * np.r_[1, 1, 0.05, 1, 1, 1, 1, 1, 1]
    (tmp_path / "medidas.txt").write_text("".join(f"{x!r}\n" for x in medidas))
    archivo = tmp_path / "caso.toml"
    archivo.write_text("aisladores = 9\nC = 30\nm = 0.2\ntension_kv = 127\n")
    r = estudio(archivo, "--json", "--ajustar", tmp_path / "medidas.txt")
    s = plovek.ajustar(plovek.leer(archivo), medidas)
    assert s.como_dict() == json.loads(r.stdout)
    assert s.ajuste["sospechosos"] == [3]
    assert s.ajuste["m"] == pytest.approx(0.08, rel=0.1)


def test_el_barrido_da_cada_combinacion_como_resolver():
    caso = plovek.Caso(aisladores=6, C=30, m=0.1, tension_kv=100)
    m, n = [0.0, 0.05, 0.2], [2, 5, 9, 12]
    d = plovek.barrido(caso, m=np.array(m), aisladores=n)
    assert d["aislador"].dtype == np.int64 and d["eficiencia"].dtype == np.float64
    assert all(d[k].shape == (12,) for k in d)
    for i, (mi, ni) in enumerate((a, b) for a in m for b in n):
        s = plovek.resolver(plovek.Caso(aisladores=ni, C=30, m=mi, tension_kv=100))
        assert (d["m"][i], d["aisladores"][i]) == (mi, ni)
        assert d["eficiencia"][i] == s.eficiencia
        assert (d["aislador"][i], d["tension_pu"][i]) == s.mas_solicitado
        assert d["tension_kv"][i] == s.mas_solicitado[1] * 100
    assert np.isnan(plovek.barrido(plovek.Caso(aisladores=3, C=1, CT=0), CC=[0, 1])["tension_kv"]).all()


def test_el_barrido_de_kv_linea_y_de_un_numero_por_nombre():
    caso = plovek.Caso(aisladores=6, C=30, m=0.1, tension_linea_kv=220)
    d = plovek.barrido(caso, kv_linea=[220, 400], m=0.05)
    assert list(d["kv_linea"]) == [220, 400] and list(d["m"]) == [0.05, 0.05]
    for i, linea in enumerate((220, 400)):
        s = plovek.resolver(plovek.Caso(aisladores=6, C=30, m=0.05, tension_linea_kv=linea))
        assert d["eficiencia"][i] == s.eficiencia
        assert d["tension_kv"][i] == s.tension_kv.max()
        assert d["tension_kv"][i] == pytest.approx(s.mas_solicitado[1] * linea / 3 ** 0.5, rel=1e-15)
    assert plovek.barrido(caso, m=[])["eficiencia"].shape == (0,)


@pytest.mark.parametrize("llamada, mensaje", [
    (lambda c: plovek.anillo_parcial(c, 9), "anillo_parcial: K debe estar entre 1 y 8"),
    (lambda c: plovek.fallado(c, [10]), "fallado: el aislador 10 no existe"),
    (lambda c: plovek.fallado(c, [2, 2]), "fallado: "),
    (lambda c: plovek.aisladores_para(c, 0.5), "aisladores_para: ninguna cadena de hasta 1000"),
    (lambda c: plovek.ajustar(c, [1, 2]), "ajustar: medidas debe tener 9 valores, no 2"),
    (lambda c: plovek.ajustar(c, [1] * 9, tolerancia=150), "ajustar: tolerancia"),
    (lambda c: plovek.ajustar(c, [1 / 9] * 9), "ajustar: medidas suman 1 kV, lejos de la tension de 127 kV"
                                              r" .*: parecen estar en pu"),
    (lambda c: plovek.ajustar(c, [0] * 9), "ajustar: medidas son todas 0"),
    (lambda c: plovek.ajustar(c, [1e308] * 9), "ajustar: medidas suman un numero demasiado grande"),
    (lambda c: plovek.barrido(c, x=[1]), "barrido: x no puede barrerse"),
    (lambda c: plovek.barrido(c, C=[30, -1]), "barrido: C: C debe ser mayor que 0"),
    (lambda c: plovek.barrido(c, aisladores=[2.5]), "barrido: aisladores: aisladores toma solo valores enteros"),
    (lambda c: plovek.barrido(c, m=[1], CT=[1]), "barrido: m y CT no pueden barrerse a la vez"),
    (lambda c: plovek.barrido(c, kv=[1], kv_linea=[1]), "barrido: kv y kv_linea no pueden barrerse a la vez"),
    (lambda c: plovek.barrido(c, kv_linea=[float("nan")]), "barrido: kv_linea: kv_linea debe ser un numero finito, no nan"),
    (lambda c: plovek.barrido(c, m=[[1, 2]]), "barrido: m debe ser un numero o una lista"),
    (lambda c: plovek.anillo(plovek.Caso(aisladores=3, C=30, CT=3, G=0.1)), "anillo: con fuga"),
    (lambda c: plovek.resolver(plovek.Caso(C=30, m=0.1)), "falta la clave aisladores"),
    (lambda c: plovek.aisladores_para(plovek.Caso(C=30, m=0.1), 20),
     "aisladores_para: necesita la tension de la linea (tension_kv o tension_linea_kv"),
    (lambda c: plovek.aisladores_para(c, 5), "aisladores_para: .* lo menos que se alcanza es [0-9.]+ kV, con [0-9]+ aisladores$"),
])
def test_un_estudio_que_no_cabe_lanza_valueerror(llamada, mensaje):
    with pytest.raises(ValueError, match="^" + mensaje.replace("(", r"\(")):
        llamada(plovek.Caso(aisladores=9, C=30, m=0.1, tension_kv=127))


def test_con_fuga_la_fase_de_cada_aislador():
    s = plovek.resolver(plovek.Caso(aisladores=5, C=30, m=0.1, G=0.01))
    assert s.fase_grados.dtype == np.float64 and s.fase_grados.shape == (5,)
    assert s.fase_grados.tolist() == s.como_dict()["fase_grados"]
    assert plovek.Caso(aisladores=5, C=30, m=0.1, G=0.01).G.tolist() == [0.01] * 5


def peor_exacto(n, C, CT):
    """The largest insulator voltage of a uniform string, from the exact solve."""
    V = exacto([C] * n, [CT] * (n - 1), [0] * (n - 1))
    return max(abs(V[k] - V[k - 1]) for k in range(1, n + 1))


@pytest.mark.parametrize("claves", [
    dict(aisladores=1, C=3, CT=1),
    dict(aisladores=1, C=3, m=Fraction(1, 3)),
    dict(aisladores=2, C=np.float32(3), CT=np.int64(1)),
    dict(C=3, CT=1),
])
def test_un_valor_dado_una_vez_vale_para_cualquier_n(claves):
    caso = plovek.Caso(unidad="pu", tension_kv=100, **claves)
    if caso.aisladores is not None:
        d = plovek.barrido(caso, aisladores=[4, 6])
        np.testing.assert_allclose(d["tension_pu"], [float(peor_exacto(n, 3, 1)) for n in (4, 6)], rtol=1e-14)
    n = next(n for n in range(1, 50) if peor_exacto(n, 3, 1) * 100 <= 45)
    s = plovek.aisladores_para(caso, 45)
    assert s.aisladores == n > 2
    V = exacto([3] * n, [1] * (n - 1), [0] * (n - 1))
    np.testing.assert_allclose(s.potencial_pu, [float(v) for v in V], rtol=1e-14, atol=1e-16)


def test_las_claves_llegan_sin_texto_intermedio_y_el_resultado_es_finito():
    enteros = plovek.Caso(aisladores=3, C=np.array([30, 31, 32], dtype=np.int32), CT=np.array([3, 3], dtype=np.uint8))
    np.testing.assert_allclose(enteros.C, [30, 31, 32], rtol=1e-15)
    with pytest.raises(ValueError, match=r"^C\(1\) debe ser un numero$"):
        plovek.Caso(aisladores=2, C=np.array([True, False]), CT=1)
    # The solve does not depend on the common scale of the capacitances: 1e308 in per unit
    # gives the potentials of 1, V(1) = 0.4 and V(2) = 0.6.
    s = plovek.resolver(plovek.Caso(aisladores=3, C=1e308, CT=1e308, CC=1e308, unidad="pu"))
    np.testing.assert_allclose(s.potencial_pu, [0, 0.4, 0.6, 1], rtol=1e-15)
    assert np.isfinite(s.eficiencia)


@pytest.mark.parametrize("claves, mensaje", [
    (dict(tension_kv=20000), "tension_kv debe ser a lo sumo 10000 kV (se da en kV, no en V), no 20000"),
    (dict(tension_linea_kv=132000), "tension_linea_kv debe ser a lo sumo 10000 kV (se da en kV, no en V), no 132000"),
    (dict(C=[1e-300, 1e300], CT=0, unidad="pu"),
     "C(1) es demasiado pequena al lado de la mayor capacitancia del caso: la cadena no tiene solucion finita"),
    (dict(C=1e300, m=1e300, unidad="pu"), "m da un CT = m C que pasa del mayor numero"),
])
def test_una_tension_en_voltios_o_un_caso_sin_solucion_finita_se_rechazan(claves, mensaje):
    todas = dict(aisladores=2, C=30, CT=3)
    todas.update(claves)
    if "m" in claves:
        del todas["CT"]
    with pytest.raises(ValueError) as e:
        plovek.Caso(**todas)
    assert str(e.value).startswith(mensaje)


def exacto_de_red(c):
    """The potentials of every joint of a network, c an (n+1) x (n+1) symmetric matrix of
    partial capacitances, solved exactly."""
    n = len(c) - 1
    c = [[Fraction(x) for x in fila] for fila in c]
    filas = []
    for k in range(1, n):
        fila = [Fraction(0)] * (n - 1) + [c[k][n]]
        for j in range(n + 1):
            if j != k:
                fila[k - 1] += c[k][j]
                if 1 <= j < n:
                    fila[j - 1] -= c[k][j]
        filas.append(fila)
    return potenciales(filas)


def red_aleatoria(n, semilla):
    azar = np.random.default_rng(semilla)
    c = azar.integers(0, 10, size=(n + 1, n + 1)).astype(float)
    c[azar.random((n + 1, n + 1)) < 0.3] = 0
    c = np.triu(c, 1)
    for k in range(1, n + 1):
        c[k - 1, k] = 1 + azar.integers(0, 9)
    return c + c.T


@pytest.mark.parametrize("n", [2, 5, 12])
def test_una_red_de_ternas_o_de_matriz_da_la_solucion_exacta(n):
    c = red_aleatoria(n, n)
    np.fill_diagonal(c, 7.0)  # the diagonal is ignored
    ternas = [[i, j, c[i, j]] for i in range(n + 1) for j in range(i + 1, n + 1) if c[i, j] != 0]
    V = [float(v) for v in exacto_de_red(np.where(np.eye(n + 1) == 1, 0, c).tolist())]
    for caso in (plovek.Caso(acoplamientos=c, unidad="pu"), plovek.Caso(acoplamientos=ternas, unidad="pu"),
                 plovek.Caso(acoplamientos=tuple(map(tuple, ternas)), aisladores=n, unidad="pu")):
        assert caso.aisladores == n
        np.testing.assert_allclose(plovek.resolver(caso).potencial_pu, V, rtol=0, atol=1e-12)


def test_una_red_coincide_con_plovek_estudio_en_cada_estudio(tmp_path):
    c = red_aleatoria(7, 1)
    ternas = [[i, j, c[i, j]] for i in range(8) for j in range(i + 1, 8) if c[i, j] != 0]
    archivo = tmp_path / "red.toml"
    archivo.write_text("tension_kv = 66\nacoplamientos = [\n"
                       + "".join(f"  [{i}, {j}, {v!r}],\n" for i, j, v in ternas) + "]\n")
    caso = plovek.Caso(acoplamientos=c, tension_kv=66, titulo="red")
    for llamada, opciones in [(plovek.resolver, []), (plovek.anillo, ["--anillo"]),
                              (lambda x: plovek.fallado(x, [3, 7]), ["--fallado", "3", "--fallado", "7"]),
                              (lambda x: plovek.anillo_parcial(x, 2), ["--anillo-parcial", "2"])]:
        r = estudio(archivo, "--json", *opciones)
        assert r.returncode == 0, r.stderr
        assert llamada(caso).como_dict() == json.loads(r.stdout)


@pytest.mark.parametrize("claves, mensaje", [
    ({"acoplamientos": np.array([[0, 1, 2], [1, 0, 1], [2, 1.5, 0]])},
     "acoplamientos debe ser una matriz simetrica: c(1, 2) y c(2, 1) difieren"),
    ({"acoplamientos": np.array([[0, 1, 0], [1, 0, np.nan], [0, np.nan, 0]])},
     "acoplamientos(2) debe ser un numero finito"),
    ({"acoplamientos": np.ones((3, 4))}, "acoplamientos debe ser una lista de ternas [i, j, valor] o una matriz"),
    ({"acoplamientos": np.ones((3, 3)), "aisladores": 3}, "acoplamientos es una matriz de 3 x 3: da 2 aisladores, no 3"),
    ({"acoplamientos": [[0, 1, 1], [1, 2]]}, "acoplamientos(2) debe ser una terna [i, j, valor] de numeros"),
    ({"acoplamientos": [[0, 1, 1], [1, 2, 1], [0, 1, 1]]}, "acoplamientos(3) el par de nudos 0 y 1 se da mas de una vez"),
    ({"acoplamientos": [[0, 1, 1], [1, 2, 1]], "CT": 1}, "acoplamientos y CT no pueden darse a la vez"),
    ({"acoplamientos": np.array([[0, 1, 0], [1, 0, 0], [0, 0, 0]])},
     "acoplamientos el aislador 2 necesita un acoplamiento mayor que 0 entre los nudos 1 y 2"),
])
def test_una_red_rechazada_lanza_valueerror(claves, mensaje):
    with pytest.raises(ValueError) as e:
        plovek.Caso(**claves)
    assert str(e.value).startswith(mensaje)


def test_una_red_no_toma_los_estudios_de_la_escalera():
    caso = plovek.Caso(acoplamientos=[[0, 1, 30], [1, 2, 30], [0, 2, 3]], tension_kv=66)
    with pytest.raises(ValueError, match=r"^ajustar: no se aplica a un caso dado como red \(acoplamientos\)"):
        plovek.ajustar(caso, [30, 36])
    with pytest.raises(ValueError, match=r"^aisladores_para: no se aplica a un caso dado como red"):
        plovek.aisladores_para(caso, 20)
    with pytest.raises(ValueError, match=r"^barrido: no se aplica a un caso dado como red"):
        plovek.barrido(caso, m=[0.1])
    np.testing.assert_array_equal(plovek.barrido(caso, kv=[10, 20])["tension_kv"], [5, 10])
