"""Builds the extension pelorix._pelorix with CMake from the repository this folder belongs to
(the library, the command line's row code and the extension), for pip without a network:

    /usr/bin/python3 -m pip install --no-build-isolation --break-system-packages ./python
"""
import os
import pathlib
import shutil
import subprocess
import sys
import sysconfig

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = pathlib.Path(__file__).resolve().parent
SOURCE = HERE.parent


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        build.mkdir(parents=True, exist_ok=True)
        jobs = os.environ.get("PELORIX_JOBS", str(min(4, os.cpu_count() or 1)))
        subprocess.run(
            ["cmake", "-S", str(SOURCE), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
             "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG", "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG",
             "-DPELORIX_BUILD_TESTS=OFF", "-DPELORIX_BUILD_BENCH=OFF", "-DPELORIX_BUILD_TOOLS=ON",
             "-DPELORIX_BUILD_PYTHON=ON", "-DPELORIX_INSTALL=OFF", f"-DPELORIX_PYTHON={sys.executable}"],
            check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "pelorix_python", "--parallel", jobs], check=True)
        suffix = sysconfig.get_config_var("EXT_SUFFIX")
        built = build / "python" / "pelorix" / f"_pelorix{suffix}"
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(ext_modules=[CMakeExtension("pelorix._pelorix")], cmdclass={"build_ext": CMakeBuild})
