"""Tests of the module plovek as engineers use it: sweeps written by index on any number of
threads, Ctrl-C in long calls, the checks of arguments, pickle and copy, the help, the notebook
view, and paths."""
import concurrent.futures
import copy
import multiprocessing
import os
import pickle
import re
import signal
import subprocess
import sys
import textwrap
import time
from pathlib import Path

import numpy as np
import pytest

import plovek
from test_plovek import FUENTE, exacto

GRADUADA = FUENTE / "examples" / "cadena-graduada.toml"


def test_un_barrido_es_el_mismo_en_cualquier_numero_de_hilos_y_da_la_solucion_exacta():
    caso = plovek.Caso(aisladores=6, C=1.0, m=0.1, unidad="pu", tension_kv=10.0)
    ejes = dict(aisladores=[2, 5, 6], m=np.linspace(0.0, 0.2, 401), CC=[0.0, 0.25])
    uno = plovek.barrido(caso, hilos=1, **ejes)
    for hilos in (None, 3, 64):
        otro = plovek.barrido(caso, hilos=hilos, **ejes) if hilos else plovek.barrido(caso, **ejes)
        assert otro.keys() == uno.keys()
        for clave in uno:
            np.testing.assert_array_equal(otro[clave], uno[clave], err_msg=clave)
    # The first name varies slowest; a few cases against the exact rational solve.
    for i in (0, 1, 802, 803, 1604, len(uno["m"]) - 1):
        n, m, cc = int(uno["aisladores"][i]), uno["m"][i], uno["CC"][i]
        assert (n, m, cc) == (ejes["aisladores"][i // 802], ejes["m"][i % 802 // 2], ejes["CC"][i % 2])
        V = exacto([1.0] * n, [m] * (n - 1), [cc] * (n - 1))
        U = [abs(float(V[k + 1] - V[k])) for k in range(n)]
        assert uno["tension_pu"][i] == pytest.approx(max(U), rel=1e-12)
        assert uno["aislador"][i] == U.index(max(U)) + 1
        assert uno["tension_kv"][i] == pytest.approx(10.0 * max(U), rel=1e-12)


@pytest.mark.parametrize("ejes", [dict(m=0.1), dict(m=np.float64(0.1)), dict(m=[0.1]), dict(m=np.array([0.1]))],
                         ids=["float", "numpy escalar", "lista", "array"])
def test_barrido_toma_un_numero_por_nombre(ejes):
    d = plovek.barrido(plovek.Caso(aisladores=9, C=30, m=0.2), **ejes)
    s = plovek.resolver(plovek.Caso(aisladores=9, C=30, m=0.1))
    assert d["m"].tolist() == [0.1]
    assert d["eficiencia"].tolist() == [s.eficiencia]


LARGAS = {
    "barrido": "plovek.barrido(plovek.Caso(aisladores=2000, C=30.0, m=0.1), m=np.linspace(0, 0.3, 2_000_000))",
    "anillo_parcial": "plovek.anillo_parcial(plovek.Caso(aisladores=1_000_000, C=30.0, m=0.01), 500_000)",
    "ajustar": textwrap.dedent("""\
        c = plovek.Caso(aisladores=300_000, C=30.0, m=0.01)
        plovek.ajustar(c, plovek.resolver(c).tension_pu * 1.01, ajustar_cc=True)"""),
}


@pytest.mark.parametrize("llamada", LARGAS.values(), ids=LARGAS.keys())
def test_ctrl_c_detiene_una_llamada_larga(llamada):
    """SIGINT to a child busy in the call: KeyboardInterrupt comes soon, the workers are gone
    (as many threads as before) and the module computes again."""
    programa = textwrap.dedent("""\
        import os, sys, time
        import numpy as np
        import plovek
        hilos = len(os.listdir("/proc/self/task"))
        print("empieza", flush=True)
        try:
            {llamada}
            print("terminada")
        except KeyboardInterrupt:
            print("interrumpida", time.monotonic())
        print("hilos", len(os.listdir("/proc/self/task")) - hilos)
        print("despues", plovek.resolver(plovek.Caso(aisladores=2, C=1, CT=0)).tension_pu.tolist())
        """).replace("{llamada}", textwrap.indent(llamada, "    ").strip())
    hijo = subprocess.Popen([sys.executable, "-c", programa], stdout=subprocess.PIPE, text=True,
                            env=dict(os.environ))
    try:
        assert hijo.stdout.readline() == "empieza\n"
        time.sleep(0.5)
        enviada = time.monotonic()
        hijo.send_signal(signal.SIGINT)
        salida, _ = hijo.communicate(timeout=30)
    finally:
        hijo.kill()
    lineas = salida.splitlines()
    assert lineas[0].startswith("interrumpida"), salida
    assert float(lineas[0].split()[1]) - enviada < 2.0
    assert lineas[1:] == ["hilos 0", "despues [0.5, 0.5]"]
    assert hijo.returncode == 0


CASO = dict(aisladores=3, C=30, m=0.1)
RECHAZOS = [
    (lambda: plovek.Caso(aisladores=3, C=np.array([30, 31, 32 + 1j]), m=0.1), TypeError,
     "C debe ser real, no un array complejo"),
    (lambda: plovek.Caso(aisladores=3, C=[30, 31, 32j], m=0.1), TypeError, r"C debe ser real, no complejo \(complex\)"),
    (lambda: plovek.Caso(aisladores=3, C=30, m=np.complex128(0.1)), TypeError, "m debe ser real, no complejo"),
    (lambda: plovek.Caso(aisladores=12.0, C=30, m=0.1), ValueError, "aisladores debe ser un numero entero"),
    (lambda: plovek.Caso(aisladores=np.float64(12), C=30, m=0.1), ValueError, "aisladores debe ser un numero entero"),
    (lambda: plovek.Caso(12), TypeError, "Caso: las claves se dan por nombre"),
    (lambda: plovek.Caso(aisladores=3, C=30, m=0.1, tension=1), TypeError, "Caso: clave desconocida tension$"),
    (lambda: plovek.fallado(plovek.Caso(**CASO), "1"), TypeError, "fallado: fallados debe ser una lista de enteros, no str$"),
    (lambda: plovek.fallado(plovek.Caso(**CASO), [1, 2.0]), TypeError, "fallado: fallados debe ser una lista de enteros, no float$"),
    (lambda: plovek.fallado(plovek.Caso(**CASO), 2**70), ValueError, "fallado: fallados es demasiado grande"),
    (lambda: plovek.anillo_parcial(plovek.Caso(**CASO), 1.0), TypeError, "anillo_parcial: K debe ser un entero, no float$"),
    (lambda: plovek.anillo_parcial(plovek.Caso(**CASO), "1"), TypeError, "anillo_parcial: K debe ser un entero, no str$"),
    (lambda: plovek.anillo_parcial(CASO, 1), TypeError, "anillo_parcial: caso debe ser un plovek.Caso, no dict$"),
    (lambda: plovek.resolver(None), TypeError, "resolver: caso debe ser un plovek.Caso, no NoneType$"),
    (lambda: plovek.aisladores_para(plovek.Caso(**CASO), [20]), TypeError, "aisladores_para: kv debe ser un numero, no list$"),
    (lambda: plovek.ajustar(plovek.Caso(**CASO), np.ones((3, 1))), ValueError,
     "ajustar: medidas debe ser un numero o una lista de una dimension$"),
    (lambda: plovek.ajustar(plovek.Caso(**CASO), [1, 1, 1j]), TypeError, "ajustar: medidas debe ser un numero real"),
    (lambda: plovek.barrido(plovek.Caso(**CASO), m=np.array([0.1j])), TypeError, "barrido: m debe ser un numero real"),
    (lambda: plovek.barrido(plovek.Caso(**CASO), m="0.1"), TypeError, "barrido: m debe ser un numero real"),
    (lambda: plovek.barrido(plovek.Caso(**CASO), m=[0.1], hilos=0), ValueError, "barrido: hilos debe ir de 1 a 4096$"),
    (lambda: plovek.barrido(plovek.Caso(**CASO), m=[0.1], hilos=2.0), TypeError, "barrido: hilos debe ser un entero, no float$"),
    (lambda: plovek.barrido(plovek.Caso(aisladores=1, C=30), aisladores=[1, 2]), ValueError,
     r"barrido: aisladores no puede barrerse en un caso de un aislador sin CT \(o m\)$"),
    (lambda: plovek.leer(str(GRADUADA) + "\0x"), ValueError, "leer: la ruta contiene un caracter NUL$"),
    (lambda: plovek.leer(os.fsencode(GRADUADA) + b"\0"), ValueError, "leer: la ruta contiene un caracter NUL$"),
    (lambda: plovek.leer(3), TypeError, "leer: ruta debe ser un texto, bytes o os.PathLike, no int$"),
]


@pytest.mark.parametrize("llamada, tipo, mensaje", RECHAZOS, ids=[m for _, _, m in RECHAZOS])
def test_un_argumento_equivocado_da_un_error_de_una_linea(llamada, tipo, mensaje):
    with pytest.raises(tipo, match="^" + mensaje) as error:
        llamada()
    assert "\n" not in str(error.value)


@pytest.mark.parametrize("llamada, mensaje", [
    (lambda nombre: plovek.Caso(aisladores=3, C=30, m=0.1, **{nombre: 1}), "Caso: clave desconocida "),
    (lambda nombre: plovek.barrido(plovek.Caso(aisladores=3, C=30, m=0.1), **{nombre: 1}), "barrido: "),
])
def test_un_mensaje_cita_a_lo_sumo_60_caracteres(llamada, mensaje):
    with pytest.raises((TypeError, ValueError), match="^" + mensaje) as error:
        llamada("x" * 1_000_000)
    assert "x" * 57 + "..." in str(error.value) and len(str(error.value)) < 200


ACEPTADOS = [
    (lambda: plovek.resolver(plovek.Caso(aisladores=1, C=30)).tension_pu.tolist(), [1.0]),
    (lambda: plovek.Caso(aisladores=np.int64(3), C=30, m=0.1).aisladores, 3),
    (lambda: plovek.anillo_parcial(plovek.Caso(aisladores=5, C=30, m=0.1), np.int32(2)).anillo_X,
     plovek.anillo_parcial(plovek.Caso(aisladores=5, C=30, m=0.1), 2).anillo_X),
    (lambda: plovek.fallado(plovek.Caso(aisladores=5, C=30, m=0.1), np.array([2, 4])).fallados, [2, 4]),
    (lambda: plovek.fallado(plovek.Caso(aisladores=5, C=30, m=0.1), 3).fallados, [3]),
    (lambda: plovek.leer(os.fsencode(GRADUADA)).C.tolist(), plovek.leer(str(GRADUADA)).C.tolist()),
    (lambda: plovek.leer(Path(GRADUADA)).titulo, plovek.leer(str(GRADUADA)).titulo),
]


@pytest.mark.parametrize("llamada, esperado", ACEPTADOS)
def test_lo_que_un_ingeniero_espera_que_valga(llamada, esperado):
    assert llamada() == esperado


def test_un_caso_de_un_millon_de_valores_se_da_como_arrays():
    C = np.linspace(30.0, 60.0, 1_000_000)
    caso = plovek.Caso(aisladores=len(C), C=C, CT=0.1 * C[1:], CC=np.zeros(len(C) - 1))
    np.testing.assert_allclose(caso.C, C, rtol=1e-15)
    np.testing.assert_allclose(caso.CT, 0.1 * C[1:], rtol=1e-15)
    assert caso.aisladores == 1_000_000


def casos_y_soluciones():
    fuga = plovek.Caso(aisladores=4, C=[30, 31, 32, 33], CT=3, G=[0.01, 0.02, 0.03, 0.04], frecuencia_hz=60,
                       titulo="con fuga")
    graduada = plovek.leer(GRADUADA)
    medidas = plovek.resolver(plovek.Caso(aisladores=8, C=30, m=0.12, tension_kv=70)).tension_kv
    medidas[2] = 0.0
    return [
        ("caso con fuga", fuga),
        ("caso sin aisladores", plovek.Caso(C=30, m=0.1, tension_kv=100)),
        ("caso en nF", plovek.Caso(aisladores=3, C=[0.03, 0.031, 0.032], CT=0.003, unidad="nF")),
        ("caso en red", plovek.leer(FUENTE / "examples" / "red-13.toml")),
        ("resolver", plovek.resolver(fuga)),
        ("resolver en red", plovek.resolver(plovek.leer(FUENTE / "examples" / "red-13.toml"))),
        ("anillo", plovek.anillo(graduada)),
        ("anillo_parcial", plovek.anillo_parcial(graduada, 4)),
        ("fallado", plovek.fallado(graduada, [2, 7])),
        ("aisladores_para", plovek.aisladores_para(plovek.Caso(C=30, m=0.01, tension_kv=127), 20)),
        ("ajustar", plovek.ajustar(plovek.Caso(aisladores=8, C=30, m=0.1, tension_kv=70), medidas, ajustar_cc=True)),
    ]


def lo_que_muestra(x):
    """Everything an object shows: its repr and view, and each attribute's value."""
    valores = {"repr": repr(x), "html": x._repr_html_()}
    for nombre in dir(x):
        if not nombre.startswith("_") and nombre != "como_dict":
            v = getattr(x, nombre)
            valores[nombre] = lo_que_muestra(v) if isinstance(v, plovek.Caso) else repr(v)
    if isinstance(x, plovek.Solucion):
        valores["como_dict"] = x.como_dict()
    return valores


@pytest.mark.parametrize("nombre, objeto", casos_y_soluciones(), ids=[n for n, _ in casos_y_soluciones()])
def test_pickle_y_copy_dan_el_mismo_objeto(nombre, objeto):
    for otro in (pickle.loads(pickle.dumps(objeto)), copy.deepcopy(objeto), copy.copy(objeto)):
        assert type(otro) is type(objeto) and otro is not objeto
        assert lo_que_muestra(otro) == lo_que_muestra(objeto)
    caso = objeto if isinstance(objeto, plovek.Caso) else objeto.caso
    if caso.aisladores is not None:
        again = pickle.loads(pickle.dumps(caso))
        assert plovek.resolver(again).como_dict() == plovek.resolver(caso).como_dict()


def test_un_estado_ajeno_no_se_toma_por_un_caso():
    estado = plovek.Caso(aisladores=3, C=30, m=0.1).__getstate__()
    for otro in [("Solucion",) + estado[1:], (estado[0], 99) + estado[2:], estado[:2]]:
        with pytest.raises(ValueError, match="^el estado no es el de un plovek.Caso de esta version$"):
            plovek.Caso.__new__(plovek.Caso).__setstate__(otro)


# A Caso given without aisladores as pickle.dumps wrote it in the state's layout 1, which held it
# as a string of two and a flag: plovek.Caso(C=30, m=0.1, G=0.01, tension_kv=100, titulo="v1").
CASO_SIN_AISLADORES_DE_LA_VERSION_1 = (
    b"\x80\x04\x95\xa4\x00\x00\x00\x00\x00\x00\x00\x8c\x06plovek\x94\x8c\x04Caso\x94\x93\x94)\x81\x94(\x8c"
    b"\x04Caso\x94K\x01(\x8c\x02v1\x94K\x00]\x94(G=\xc0~\x1f\xe9\x1b\x0bpG=\xc0~\x1f\xe9\x1b\x0bpe]\x94G=\x8acf"
    b"A\xc4\xdf\x1aa]\x94G\x00\x00\x00\x00\x00\x00\x00\x00aG?\xb9\x99\x99\x99\x99\x99\x9aG@Y\x00\x00\x00\x00"
    b"\x00\x00]\x94(G>Ey\x8e\xe20\x8c:G>Ey\x8e\xe20\x8c:eG@I\x00\x00\x00\x00\x00\x00G=\xc0~\x1f\xe9\x1b\x0bpNNG>"
    b"Ey\x8e\xe20\x8c:\x89]\x94t\x94\x88t\x94b."
)


def test_un_caso_guardado_en_el_estado_anterior_se_lee_como_el_mismo_caso():
    fresco = plovek.Caso(C=30, m=0.1, G=0.01, tension_kv=100, titulo="v1")
    leido = pickle.loads(CASO_SIN_AISLADORES_DE_LA_VERSION_1)
    assert leido.aisladores is None
    assert lo_que_muestra(leido) == lo_que_muestra(fresco)
    assert plovek.aisladores_para(leido, 30).como_dict() == plovek.aisladores_para(fresco, 30).como_dict()
    with pytest.raises(ValueError, match="^falta la clave aisladores"):
        plovek.resolver(leido)
    completo = plovek.Caso(aisladores=3, C=[30, 31, 32], CT=3, G=0.01)
    anterior = plovek.Caso.__new__(plovek.Caso)
    anterior.__setstate__(("Caso", 1, completo.__getstate__()[2], False))
    assert lo_que_muestra(anterior) == lo_que_muestra(completo)
    assert plovek.resolver(anterior).como_dict() == plovek.resolver(completo).como_dict()


def resuelto(caso):
    return plovek.resolver(caso)


def test_los_casos_viajan_a_otros_procesos():
    casos = [plovek.Caso(aisladores=n, C=30, m=0.1) for n in (3, 9, 27)]
    contexto = multiprocessing.get_context("spawn")
    with concurrent.futures.ProcessPoolExecutor(2, mp_context=contexto) as grupo:
        soluciones = list(grupo.map(resuelto, casos))
    assert [s.como_dict() for s in soluciones] == [plovek.resolver(c).como_dict() for c in casos]


def test_la_version_es_la_del_proyecto():
    proyecto = re.search(r"project\(plovek VERSION (\S+)", (FUENTE / "CMakeLists.txt").read_text()).group(1)
    assert plovek.__version__ == proyecto


def test_la_ayuda_nombra_cada_clave_y_cada_atributo():
    ayuda_caso = plovek.Caso.__init__.__doc__
    for clave in ("aisladores", "C", "CT", "m", "CC", "unidad", "tension_kv", "tension_linea_kv", "G",
                  "frecuencia_hz", "titulo"):
        assert re.search(rf"^  {clave} ", ayuda_caso, re.M), clave
    ayuda_resolver = plovek.resolver.__doc__
    atributos = [a for a in dir(plovek.Solucion) if not a.startswith("_")]
    assert len(atributos) > 15
    for atributo in atributos:
        assert re.search(rf"\b{atributo}\b", ayuda_resolver), atributo
    for unidad in ("en pu", "en kV", "en grados"):
        assert unidad in ayuda_resolver


def test_una_solucion_se_muestra_con_su_resumen_su_tabla_y_su_grafico():
    s = plovek.resolver(plovek.leer(GRADUADA))
    html = s._repr_html_()
    texto = estudio_texto(GRADUADA)
    for linea in texto.splitlines():
        assert linea.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;") in html, linea
    assert html.count("<svg") == 1 and "</svg>" in html and "<?xml" not in html

    larga = plovek.resolver(plovek.Caso(aisladores=5000, C=30, m=0.01))._repr_html_()
    filas = re.findall(r"^ +(\d+) +\d+-\d+ ", larga, re.M)
    assert filas[:2] == ["1", "2"] and filas[-1] == "5000" and len(filas) == 40
    assert "      ...\n" in larga and len(larga) < 100_000


def estudio_texto(archivo):
    programa = os.environ.get("PLOVEK_ESTUDIO_EXE")
    if not programa:
        pytest.skip("PLOVEK_ESTUDIO_EXE no nombra plovek-estudio")
    return subprocess.run([programa, str(archivo)], capture_output=True, text=True, check=True).stdout


def test_un_caso_se_muestra_con_sus_valores():
    caso = plovek.Caso(aisladores=3, C=[30, 31, 32.5], CT=[3, 4], CC=[0, 1.5], tension_kv=76.2, titulo="a<b")
    html = caso._repr_html_()
    assert "<b>a&lt;b</b>: 3 aisladores, unidad pF, tension fase-tierra 76.2 kV" in html
    filas = re.findall(r"<tr>(.*?)</tr>", html)
    assert filas[1:] == ["<td>1</td><td>30</td><td>3</td><td>0</td>", "<td>2</td><td>31</td><td>4</td><td>1.5</td>",
                         "<td>3</td><td>32.5</td><td></td><td></td>"]
    assert "sin aisladores" in plovek.Caso(C=30, m=0.1)._repr_html_()
    assert "sin aisladores, unidad pF, sin tension, con fuga a 60 Hz</p>" in plovek.Caso(C=30, CT=3, G=0.01,
                                                                                        frecuencia_hz=60)._repr_html_()
    escalera = plovek.Caso(acoplamientos=[[0, 1, 30], [1, 2, 30], [2, 3, 30], [0, 2, 3]])
    assert "3 aisladores, unidad pF, sin tension, dado como red</p>" in escalera._repr_html_()
    red = plovek.Caso(acoplamientos=[[0, 1, 30], [1, 2, 30], [2, 3, 30], [3, 4, 30], [1, 3, 2], [2, 4, 1]])
    assert "4 aisladores, unidad pF, sin tension, dado como red (1 acoplamientos mas alla de los vecinos)</p>" in red._repr_html_()


def test_pip_sin_wheel_dice_que_instalar(tmp_path):
    """pip without build isolation, in an environment whose setuptools needs wheel and has none."""
    entorno = tmp_path / "entorno"
    subprocess.run([sys.executable, "-m", "venv", str(entorno)], check=True, capture_output=True)
    python = entorno / "bin" / "python"
    sondeo = subprocess.run([str(python), "-c", "import setuptools, sys; import wheel"], capture_output=True, text=True)
    if "No module named 'setuptools'" in sondeo.stderr or sondeo.returncode == 0:
        pytest.skip("el entorno nuevo no tiene setuptools, o ya tiene wheel")
    r = subprocess.run([str(python), "-m", "pip", "install", "--no-build-isolation", "--no-index", str(FUENTE.resolve())],
                       capture_output=True, text=True, cwd=tmp_path)
    assert r.returncode != 0
    assert "plovek: falta el paquete wheel" in r.stdout + r.stderr
    assert "pip install wheel" in r.stdout + r.stderr
