"""The build of the module plovek: the project's CMake configured with PLOVEK_PYTHON, its module
target built, and the module with its stub file placed where the package is assembled."""
import os
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

RAIZ = Path(__file__).resolve().parent


def comprobar_wheel():
    """Without build isolation pip builds with the packages of the environment: a setuptools
    before 70.1 needs the package wheel for its bdist_wheel, which it would only call unknown."""
    try:
        import wheel  # noqa: F401
    except ImportError:
        import setuptools
        version = tuple(int(x) for x in setuptools.__version__.split(".")[:2] if x.isdigit())
        if version < (70, 1):
            sys.exit("plovek: falta el paquete wheel, que pip necesita para construir sin aislamiento "
                     f"con setuptools {setuptools.__version__}: instalelo con "
                     f"'{Path(sys.executable).name} -m pip install wheel' (o el paquete python3-wheel "
                     "del sistema), o actualice setuptools a 70.1 o posterior")


class ConCMake(build_ext):
    def build_extension(self, ext):
        # PLOVEK_CMAKE_BUILD names the CMake build directory, kept between builds so that a
        # new build compiles only what changed.
        carpeta = Path(os.environ.get("PLOVEK_CMAKE_BUILD", RAIZ / "build" / "pip"))
        subprocess.run(["cmake", "-S", str(RAIZ), "-B", str(carpeta), "-DCMAKE_BUILD_TYPE=Release",
                        "-DPLOVEK_PYTHON=ON", "-DPLOVEK_TESTS=OFF",
                        f"-DPython_EXECUTABLE={sys.executable}"], check=True)
        subprocess.run(["cmake", "--build", str(carpeta), "--target", "plovek-python",
                        "-j", os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 2))], check=True)
        destino = Path(self.get_ext_fullpath(ext.name))
        destino.parent.mkdir(parents=True, exist_ok=True)
        construido = carpeta / "python"
        shutil.copyfile(construido / destino.name, destino)
        shutil.copyfile(construido / "plovek.pyi", destino.parent / "plovek.pyi")


comprobar_wheel()
setup(ext_modules=[Extension("plovek", sources=[])], cmdclass={"build_ext": ConCMake})
