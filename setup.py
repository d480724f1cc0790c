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


class ConCMake(build_ext):
    def build_extension(self, ext):
        # PLOVEK_CMAKE_BUILD names the CMake build directory, kept between builds so that a
        # new build compiles only what changed.
        carpeta = Path(os.environ.get("PLOVEK_CMAKE_BUILD", RAIZ / "build" / "pip"))
        subprocess.run(["cmake", "-S", str(RAIZ), "-B", str(carpeta), "-DCMAKE_BUILD_TYPE=Release",
                        "-DPLOVEK_PYTHON=ON", "-DPLOVEK_TESTS=OFF",
                        f"-DPython_EXECUTABLE={sys.executable}"], check=True)
        subprocess.run(["cmake", "--build", str(carpeta), "--target", "plovek-python",
                        "-j", str(os.cpu_count() or 2)], check=True)
        destino = Path(self.get_ext_fullpath(ext.name))
        destino.parent.mkdir(parents=True, exist_ok=True)
        construido = carpeta / "python"
        shutil.copyfile(construido / destino.name, destino)
        shutil.copyfile(construido / "plovek.pyi", destino.parent / "plovek.pyi")


setup(ext_modules=[Extension("plovek", sources=[])], cmdclass={"build_ext": ConCMake})
