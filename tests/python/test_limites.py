"""Tests of the module plovek at the limits: values that would lose their digits in farads,
pickle's protocols and states that are not a case's, files that keep the reading waiting
(FIFOs, with Ctrl-C), and the names of files in its messages."""
import os
import pickle
import signal
import subprocess
import sys
import textwrap
import time

import numpy as np
import pytest

import plovek

PEQUENA = "es demasiado pequena para calcularse en faradios: debe ser "


@pytest.mark.parametrize("llamada, mensaje", [
    (lambda: plovek.Caso(aisladores=3, C=1e-313, m=0.1), "C " + PEQUENA + "al menos 1e-295 pF, no 1e-313"),
    (lambda: plovek.Caso(acoplamientos=[[0, 1, 1e-313], [1, 2, 1e-313], [2, 3, 1e-313]]),
     "acoplamientos la capacitancia c(0, 1) " + PEQUENA + "al menos 1e-295 pF, no 1e-313"),
    (lambda: plovek.Caso(aisladores=3, C=30, CT=3, G=1e-310),
     "G es demasiado pequena para calcularse en siemens: debe ser 0 o al menos 1e-301 uS, no 1e-310"),
    (lambda: plovek.barrido(plovek.Caso(aisladores=3, C=30, m=0.1), C=[30, 1e-313]),
     "barrido: C da un valor demasiado pequeno para calcularse en faradios: debe ser al menos 1e-295 pF, no 1e-313"),
])
def test_un_valor_que_en_faradios_pierde_sus_cifras_se_rechaza(llamada, mensaje):
    with pytest.raises(ValueError) as e:
        llamada()
    assert str(e.value) == mensaje


def test_en_el_menor_valor_el_reparto_es_el_de_la_forma_cerrada():
    # (2 + m) V1 - V2 = 0, (2 + m) V2 - V1 = 1.
    m = 0.1
    V1 = 1 / ((2 + m) ** 2 - 1)
    for C in (1e-294, 30.0):
        s = plovek.resolver(plovek.Caso(aisladores=3, C=C, m=m))
        np.testing.assert_allclose(s.potencial_pu, [0, V1, (2 + m) * V1, 1], rtol=1e-15)
    b = plovek.barrido(plovek.Caso(aisladores=3, C=30, m=m), C=[1e-294, 30.0])
    np.testing.assert_allclose(b["tension_pu"], [1 - (2 + m) * V1] * 2, rtol=1e-15)


@pytest.mark.parametrize("protocolo", [0, 1])
def test_los_protocolos_0_y_1_de_pickle_lanzan_typeerror(protocolo):
    caso = plovek.Caso(aisladores=3, C=30, m=0.1)
    for objeto, clase in ((caso, "Caso"), (plovek.resolver(caso), "Solucion")):
        with pytest.raises(TypeError) as e:
            pickle.dumps(objeto, protocol=protocolo)
        assert str(e.value) == f"un plovek.{clase} se guarda con pickle desde el protocolo 2, no con el {protocolo}"
    for protocolo in range(2, pickle.HIGHEST_PROTOCOL + 1):
        otro = pickle.loads(pickle.dumps(caso, protocol=protocolo))
        assert plovek.resolver(otro).como_dict() == plovek.resolver(caso).como_dict()


def cambiado(estado, **cambios):
    """The state with members of its case's tuple replaced, by their index."""
    tupla = list(estado[2])
    for indice, valor in cambios.items():
        tupla[int(indice[1:])] = valor
    return estado[:2] + (tuple(tupla),) + estado[3:]


def test_un_estado_se_comprueba_como_un_caso():
    caso = plovek.Caso(aisladores=3, C=30, m=0.1)
    estado = caso.__getstate__()
    for cambios, mensaje in [
        (dict(m3=[3e-12]), "CT debe tener 2 valores, no 1"),
        (dict(m13=True, m14=[(1, 500, 1e-12)]), "acoplamientos(1) une los nudos 1 y 500: debe unir dos nudos interiores no vecinos"),
        (dict(m2=[3e-11, -3e-11, 3e-11]), "C(2) debe ser mayor que 0, no -30"),
    ]:
        with pytest.raises(ValueError) as e:
            plovek.Caso.__new__(plovek.Caso).__setstate__(cambiado(estado, **cambios))
        assert str(e.value) == "el estado no es el de un plovek.Caso valido: " + mensaje
    for cambios in [dict(m1=7), dict(m2="x"), dict(m14=[(1, 3)])]:
        with pytest.raises(ValueError, match="^el estado no es el de un plovek.Caso de esta version$"):
            plovek.Caso.__new__(plovek.Caso).__setstate__(cambiado(estado, **cambios))
    solucion = plovek.resolver(caso).__getstate__()
    for otro in [solucion[:4] + ([0.5],) + solucion[5:], solucion[:6] + ((9, 0.5),) + solucion[7:],
                 cambiado(solucion, m3=[3e-12])]:
        with pytest.raises(ValueError, match="^el estado no es el de un plovek.Solucion"):
            plovek.Solucion.__new__(plovek.Solucion).__setstate__(otro)


def test_una_red_guarda_su_acoplamiento_de_tierra_al_conductor():
    red = plovek.Caso(acoplamientos=[[0, 1, 1], [1, 2, 1], [2, 3, 1], [0, 3, 2]])
    otro = pickle.loads(pickle.dumps(red))
    assert otro.__getstate__() == red.__getstate__()
    assert len(red.__getstate__()[2]) == 16
    assert len(plovek.Caso(aisladores=3, C=30, m=0.1).__getstate__()[2]) == 15


@pytest.fixture
def fifo(tmp_path):
    camino = tmp_path / "caso.toml"
    os.mkfifo(camino)
    return camino


def test_leer_un_fifo_deja_correr_a_los_otros_hilos(fifo):
    """The writer is a thread of the same interpreter: it runs only if leer lets it. In a child,
    so that a reading that held the interpreter would end at the timeout, not hang the tests."""
    programa = textwrap.dedent(f"""\
        import threading, time
        import plovek
        def escribir():
            time.sleep(0.2)
            with open({str(fifo)!r}, "w") as w:
                w.write("aisladores = 3\\nC = 30\\nm = 0.1\\n")
        escritor = threading.Thread(target=escribir)
        escritor.start()
        caso = plovek.leer({str(fifo)!r})
        escritor.join()
        print(caso.aisladores, caso.titulo)
        """)
    r = subprocess.run([sys.executable, "-c", programa], capture_output=True, text=True, timeout=20)
    assert (r.stdout, r.stderr, r.returncode) == ("3 caso\n", "", 0)


@pytest.mark.parametrize("escritor", ["", "sleep 30 > {fifo}"], ids=["sin-escritor", "escritor-mudo"])
def test_ctrl_c_detiene_la_lectura_de_un_fifo(fifo, escritor):
    """SIGINT to a child waiting on a FIFO: a KeyboardInterrupt alone comes soon, with no other
    exception beside it."""
    mudo = subprocess.Popen(["sh", "-c", escritor.format(fifo=fifo)]) if escritor else None
    programa = textwrap.dedent(f"""\
        import sys, time
        import plovek
        print("empieza", flush=True)
        try:
            plovek.leer({str(fifo)!r})
        except KeyboardInterrupt as e:
            print("interrumpida", time.monotonic(), repr(e), e.__context__, e.__cause__)
        """)
    hijo = subprocess.Popen([sys.executable, "-c", programa], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True)
    try:
        assert hijo.stdout.readline() == "empieza\n"
        time.sleep(0.5)
        enviada = time.monotonic()
        hijo.send_signal(signal.SIGINT)
        salida, errores = hijo.communicate(timeout=10)
    finally:
        hijo.kill()
        if mudo:
            mudo.kill()
            mudo.wait()
    palabras = salida.split()
    assert palabras[0] == "interrumpida", salida + errores
    assert float(palabras[1]) - enviada < 2.0
    assert palabras[2:] == ["KeyboardInterrupt()", "None", "None"]
    assert errores == ""
    assert hijo.returncode == 0


def test_un_nombre_que_no_es_utf8_se_muestra_con_sus_bytes(tmp_path):
    carpeta = os.fsencode(tmp_path)
    with pytest.raises(OSError) as e:
        plovek.leer(carpeta + b"/no\xffexiste.toml")
    assert str(e.value) == os.fsdecode(carpeta) + "/no\\xffexiste.toml: no se puede leer: no existe"
    with open(carpeta + b"/caso\xff.toml", "wb") as f:
        f.write(b"aisladores = 3\nC = 30\nm = 0.1\n")
    caso = plovek.leer(carpeta + b"/caso\xff.toml")
    assert caso.titulo == "caso\\xff"
    assert repr(caso) == "<plovek.Caso 'caso\\\\xff': 3 aisladores>"
    assert pickle.loads(pickle.dumps(caso)).titulo == "caso\\xff"
    assert plovek.resolver(caso).como_dict()["titulo"] == "caso\\xff"
    with open(carpeta + b"/roto\xff.toml", "wb") as f:
        f.write(b"aisladores = 3\nC = -30\nm = 0.1\n")
    with pytest.raises(ValueError) as e:
        plovek.leer(carpeta + b"/roto\xff.toml")
    assert str(e.value) == os.fsdecode(carpeta) + "/roto\\xff.toml:2: C debe ser mayor que 0, no -30"


def test_un_nombre_largo_se_cita_por_su_principio_y_su_final(tmp_path):
    largo = "a" * 2500 + "b" * 2500 + ".toml"
    with pytest.raises(OSError) as e:
        plovek.leer(largo)
    assert str(e.value) == "a" * 40 + "..." + "b" * 35 + ".toml: no se puede leer: el nombre es demasiado largo"
    cerca = str(tmp_path / "no-existe.toml")
    esperado = cerca if len(cerca) <= 83 else cerca[:40] + "..." + cerca[-40:]
    with pytest.raises(OSError) as e:
        plovek.leer(cerca)
    assert str(e.value) == esperado + ": no se puede leer: no existe"
