"""Builds the Python module packtext: packtext/ in pure Python and packtext._packtext, an
extension in C on the CPython C API that compiles the C library (lib/packtext.cpp) and the
C++ codecs it rests on, as lib/sources.txt names them.

In a checkout of the repository those are in the folders beside this one; the sdist holds
copies of them beside setup.py, in the same folders (lib/, lineio/, pack/, unpack/,
dictionary/), so that it builds on its own."""

import os
import shutil
import subprocess
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.sdist import sdist

HERE = Path(__file__).resolve().parent
# The folder that holds lib/sources.txt: this one in an sdist, the one above in a checkout.
ROOT = HERE if (HERE / "lib" / "sources.txt").is_file() else HERE.parent

# The list of the library's sources that every build reads.
SOURCE_LIST = Path("lib") / "sources.txt"
# The folders of the headers that the sources include.
HEADER_FOLDERS = ["dictionary", "lib", "lineio", "pack", "unpack"]


def library_sources():
    """The sources that lib/sources.txt names, relative to ROOT."""
    if not (ROOT / SOURCE_LIST).is_file():
        raise SystemExit(
            f"packtext builds from its sdist, or from a checkout of the whole repository: "
            f"neither {HERE} nor {HERE.parent} holds {SOURCE_LIST}."
        )
    lines = (ROOT / SOURCE_LIST).read_text(encoding="utf-8").splitlines()
    names = [line.split()[0] for line in lines if line.strip() and not line.startswith("#")]
    missing = [name for name in names if not (ROOT / name).is_file()]
    if missing:
        raise SystemExit(f"{ROOT} lacks {', '.join(missing)}, which {SOURCE_LIST} names")
    return names


def library_headers():
    """The headers the sources include, relative to ROOT."""
    return sorted(
        path.relative_to(ROOT).as_posix()
        for folder in HEADER_FOLDERS
        for path in (ROOT / folder).glob("*.h")
    )


def is_clang(compiler):
    try:
        banner = subprocess.run(
            [compiler, "--version"], capture_output=True, text=True, check=False
        ).stdout
    except OSError:
        return False
    return "clang" in banner


# Hidden names, as in the CMake build of the library: nothing of the codecs is interposed.
CXX_FLAGS = ["-std=c++20", "-O3", "-fvisibility=hidden", "-fvisibility-inlines-hidden"]
# The module's own C; "-x c" keeps it C when the compiler named is a C++ driver (CC=g++).
C_FLAGS = ["-std=c11", "-O3", "-fvisibility=hidden"]


def compile_at_once(compiler, jobs):
    """compiler.compile as distutils has it, but with up to jobs sources compiled at once:
    the library is fifteen C++ files, which one at a time take a quarter of a minute."""

    def compile_all(
        sources,
        output_dir=None,
        macros=None,
        include_dirs=None,
        debug=0,
        extra_preargs=None,
        extra_postargs=None,
        depends=None,
    ):
        macros, objects, extra_postargs, pp_opts, build = compiler._setup_compile(
            output_dir, macros, include_dirs, sources, depends, extra_postargs
        )
        cc_args = compiler._get_cc_args(pp_opts, debug, extra_preargs)

        def one(obj):
            src, ext = build[obj]
            compiler._compile(obj, src, ext, cc_args, extra_postargs, pp_opts)

        with ThreadPoolExecutor(max_workers=jobs) as pool:
            # list() so that the first failure is raised here.
            list(pool.map(one, [obj for obj in objects if obj in build]))
        return objects

    return compile_all


def cpu_count():
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


class BuildExt(build_ext):
    """Compiles the module's C and the library's C++ each with its own flags, several files at
    once (as many as build_ext --parallel says, or else as the processors this process may
    use), and adds what clang needs to build the phrase automaton at compile time."""

    def build_extensions(self):
        cxx_flags = list(CXX_FLAGS)
        if is_clang(self.compiler.compiler_so[0]):
            cxx_flags.append("-fconstexpr-steps=50000000")
        compile_one = self.compiler._compile

        def compile_by_language(obj, src, ext, cc_args, extra_postargs, pp_opts):
            if ext == ".c":
                cc_args, flags = ["-x", "c"] + cc_args, C_FLAGS
            else:
                flags = cxx_flags
            compile_one(obj, src, ext, cc_args, extra_postargs + flags, pp_opts)

        self.compiler._compile = compile_by_language
        # build_ext --parallel gives a number, or True for as many as there are processors.
        given = self.parallel if type(self.parallel) is int and self.parallel > 0 else None
        self.compiler.compile = compile_at_once(self.compiler, given or cpu_count())
        super().build_extensions()


class SDist(sdist):
    """Puts the library's sources, its list and the headers they include into the sdist,
    from the repository's folders, where setup.py looks for them there."""

    def make_release_tree(self, base_dir, files):
        super().make_release_tree(base_dir, files)
        for name in [SOURCE_LIST.as_posix()] + library_sources() + library_headers():
            target = Path(base_dir) / name
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(ROOT / name, target)


extension = Extension(
    "packtext._packtext",
    sources=[os.path.join("src", "_packtext.c")] + [str(ROOT / name) for name in library_sources()],
    include_dirs=[str(ROOT)],
    depends=[str(ROOT / name) for name in library_headers()],
    language="c++",
)

setup(ext_modules=[extension], cmdclass={"build_ext": BuildExt, "sdist": SDist})
