# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT
"""The build backend behind `pip install .` and `pip wheel .` (PEP 517).

It drives the project's own CMake build, so the wheel holds exactly what `cmake --install`
installs: the library is built static into the extension, which then imports from wherever the
package is put. Only the standard library is used here; SIP and PyQt-builder are what CMake
runs. Settings, as `--config-settings KEY=VALUE` (pip 23 and later) or in the environment:

  qt=6|5           the PyQt to build for (EASEL_QT_MAJOR; default 6): PyQt6 gives the
                   distribution `easel`, PyQt5 gives `easel-qt5` (package `easel_qt5`)
  build-dir=DIR    keep the CMake tree there for faster rebuilds (default: a temporary one)
  jobs=N           parallel compile jobs (CMAKE_BUILD_PARALLEL_LEVEL; default: every core)
"""
import base64
import hashlib
import io
import os
import re
import shutil
import subprocess
import sys
import sysconfig
import tarfile
import tempfile
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SUMMARY = "Drawing services for Qt Widgets applications: cached drawing, effects, geometry"


def _version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as cmake_lists:
        match = re.search(r"project\(\s*Easel\s+VERSION\s+([0-9.]+)", cmake_lists.read())
    if not match:
        raise RuntimeError("no `project(Easel VERSION ...)` in CMakeLists.txt")
    return match.group(1)


class _Flavour:
    """What one Qt major version makes: the PyQt it needs and the names it installs under."""

    def __init__(self, config_settings):
        settings = config_settings or {}
        self.qt = str(settings.get("qt") or os.environ.get("EASEL_QT_MAJOR") or "6")
        if self.qt not in ("5", "6"):
            raise ValueError(f"qt must be 5 or 6, not {self.qt!r}")
        self.pyqt = f"PyQt{self.qt}"
        self.package = "easel" if self.qt == "6" else "easel_qt5"
        self.distribution = "easel" if self.qt == "6" else "easel-qt5"
        self.pyqt_requirement = "PyQt6>=6.4" if self.qt == "6" else "PyQt5>=5.15"
        self.build_dir = settings.get("build-dir")
        self.jobs = settings.get("jobs") or os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(
            os.cpu_count() or 2)
        self.version = _version()
        # File names use the normalised name (PEP 427: runs of -_. become _).
        self.stem = f"{re.sub(r'[-_.]+', '_', self.distribution)}-{self.version}"


def _metadata(flavour):
    return (
        "Metadata-Version: 2.1\n"
        f"Name: {flavour.distribution}\n"
        f"Version: {flavour.version}\n"
        f"Summary: {SUMMARY}, for {flavour.pyqt}\n"
        "License: MIT\n"
        "Classifier: License :: OSI Approved :: MIT License\n"
        "Classifier: Programming Language :: C++\n"
        "Classifier: Programming Language :: Python :: 3\n"
        "Classifier: Topic :: Software Development :: User Interfaces\n"
        "Requires-Python: >=3.7\n"
        f"Requires-Dist: {flavour.pyqt_requirement}\n"
        "Description-Content-Type: text/markdown\n"
        "\n"
        f"The Python package `{flavour.package}` of Easel, a C++ library of drawing services for "
        f"Qt Widgets applications, for {flavour.pyqt}. See README.md in the source tree.\n"
    )


def _wheel_tag():
    # The extension uses the stable ABI from Python 3.7 on, as PyQt does, and links the Qt of
    # the machine it was built on, so the platform is this one's.
    platform = re.sub(r"[-.]", "_", sysconfig.get_platform())
    return f"cp37-abi3-{platform}"


def _dist_info_files(flavour):
    """The dist-info's files, but RECORD: name -> bytes."""
    with open(os.path.join(ROOT, "LICENSE"), "rb") as licence:
        licence_text = licence.read()
    return {
        "METADATA": _metadata(flavour).encode(),
        "WHEEL": (
            "Wheel-Version: 1.0\n"
            f"Generator: easel_backend {flavour.version}\n"
            "Root-Is-Purelib: false\n"
            f"Tag: {_wheel_tag()}\n"
        ).encode(),
        "top_level.txt": f"{flavour.package}\n".encode(),
        "LICENSE": licence_text,
    }


def _run(command, log):
    log.write(("$ " + " ".join(command) + "\n").encode())
    log.flush()
    subprocess.run(command, check=True, stdout=log, stderr=subprocess.STDOUT)


def _build_package(flavour, build_dir):
    """Configures and builds the extension; returns the package directory it laid out."""
    cmake = shutil.which("cmake")
    if not cmake:
        raise RuntimeError("cmake is missing (Debian: cmake; or pip install cmake)")
    log_path = os.path.join(build_dir, "easel-wheel.log")
    os.makedirs(build_dir, exist_ok=True)
    with open(log_path, "wb") as log:
        try:
            _run([cmake, "-S", ROOT, "-B", build_dir,
                  "-DCMAKE_BUILD_TYPE=Release",
                  f"-DEASEL_QT_MAJOR={flavour.qt}",
                  # Static, so that the extension carries the library and needs no rpath.
                  "-DBUILD_SHARED_LIBS=OFF",
                  "-DBUILD_TESTING=OFF", "-DEASEL_BUILD_TESTS=OFF",
                  "-DEASEL_BUILD_EXAMPLES=OFF", "-DEASEL_BUILD_BENCHMARKS=OFF",
                  "-DEASEL_INSTALL=OFF",
                  "-DEASEL_PYTHON=ON", f"-DEASEL_PYTHON_EXECUTABLE={sys.executable}"], log)
            status = _read_status(build_dir)
            if "missing" in status:
                raise RuntimeError(f"the Python package cannot be built: {status['missing']}")
            _run([cmake, "--build", build_dir, "--target", "easel_python",
                  "--parallel", str(flavour.jobs)], log)
        except subprocess.CalledProcessError as error:
            log.flush()
            with open(log_path, encoding="utf-8", errors="replace") as text:
                sys.stderr.write(text.read()[-6000:])
            raise RuntimeError("the CMake build failed (the end of its log is above)") from error
    return _read_status(build_dir)["package_dir"]


def _read_status(build_dir):
    status = {}
    with open(os.path.join(build_dir, "easel-python.txt"), encoding="utf-8") as lines:
        for line in lines:
            key, _, value = line.rstrip("\n").partition("=")
            status[key] = value
    return status


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}\n"


def _write_wheel(flavour, package_dir, wheel_directory):
    name = f"{flavour.stem}-{_wheel_tag()}.whl"
    dist_info = f"{flavour.stem}.dist-info"
    entries = []
    for entry in sorted(os.listdir(package_dir)):
        path = os.path.join(package_dir, entry)
        if os.path.isfile(path) and not entry.endswith(".pyc"):
            with open(path, "rb") as source:
                entries.append((f"{flavour.package}/{entry}", source.read()))
    for entry, data in _dist_info_files(flavour).items():
        entries.append((f"{dist_info}/{entry}", data))
    record = "".join(_record_line(entry, data) for entry, data in entries)
    record += f"{dist_info}/RECORD,,\n"
    entries.append((f"{dist_info}/RECORD", record.encode()))

    with zipfile.ZipFile(os.path.join(wheel_directory, name), "w", zipfile.ZIP_DEFLATED) as wheel:
        for entry, data in entries:
            info = zipfile.ZipInfo(entry, date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            # The extension must stay executable once unpacked.
            info.external_attr = (0o755 if entry.endswith(".so") else 0o644) << 16
            wheel.writestr(info, data)
    return name


# The PEP 517 hooks.

def get_requires_for_build_wheel(config_settings=None):
    flavour = _Flavour(config_settings)
    # PyQt brings the .sip files the bindings import; CMake can come from the index too. Qt's own
    # development files (headers, qmake) cannot, and must be installed on the machine.
    requires = [flavour.pyqt_requirement]
    if not shutil.which("cmake"):
        requires.append("cmake>=3.18")
    return requires


def get_requires_for_build_sdist(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    flavour = _Flavour(config_settings)
    dist_info = os.path.join(metadata_directory, f"{flavour.stem}.dist-info")
    os.makedirs(dist_info, exist_ok=True)
    for entry, data in _dist_info_files(flavour).items():
        with open(os.path.join(dist_info, entry), "wb") as target:
            target.write(data)
    return os.path.basename(dist_info)


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    flavour = _Flavour(config_settings)
    if flavour.build_dir:
        return _write_wheel(flavour, _build_package(flavour, os.path.abspath(flavour.build_dir)),
                            wheel_directory)
    with tempfile.TemporaryDirectory(prefix="easel-wheel-") as build_dir:
        return _write_wheel(flavour, _build_package(flavour, build_dir), wheel_directory)


# What a source distribution needs to build the wheel: the library, its CMake files and the
# Python sources, and the docs, which the configure reads. Tests, examples and benchmarks are
# switched off in the wheel's build.
_SDIST_ENTRIES = ["CMakeLists.txt", "LICENSE", "LICENSES", "README.md", "CHANGES.md",
                  "CHANGES.md.license", "REUSE.toml", "pyproject.toml", "cmake", "docs",
                  "include", "src", "python"]


def build_sdist(sdist_directory, config_settings=None):
    flavour = _Flavour(config_settings)
    name = f"{flavour.stem}.tar.gz"

    def skip_generated(info):
        parts = info.name.split("/")
        return None if "__pycache__" in parts or info.name.endswith(".pyc") else info

    with tarfile.open(os.path.join(sdist_directory, name), "w:gz", format=tarfile.PAX_FORMAT) as sdist:
        for entry in _SDIST_ENTRIES:
            path = os.path.join(ROOT, entry)
            if os.path.exists(path):
                sdist.add(path, f"{flavour.stem}/{entry}", filter=skip_generated)
        data = _metadata(flavour).encode()
        info = tarfile.TarInfo(f"{flavour.stem}/PKG-INFO")
        info.size = len(data)
        info.mode = 0o644
        sdist.addfile(info, io.BytesIO(data))
    return name
