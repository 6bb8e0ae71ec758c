"""The public headers are a C interface.

1. Each public header compiles alone (included twice) and all of them
   together, as C11 (gcc -std=c11 -pedantic -Wall -Wextra -Werror) and as
   C++17 and C++20 (g++ -pedantic -Wall -Wextra -Werror), with only the
   libraries' include folders on the path.
2. Every call the headers declare (as the C compiler lists them, gcc
   -aux-info) has C linkage: some library defines it under its plain name.
   A call declared for C but defined in C++ is only there mangled
   (_Z10zqFileOpenPKcPi), and a C program cannot link it.

Usage: c_interface_test.py --cc GCC --cxx G++ --include DIR... --header H...
                           --library FILE...
Prints every fault and exits 1 when there is one.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

LANGUAGES = {
    "C11": ("cc", ".c", ["-std=c11"]),
    "C++17": ("cxx", ".cpp", ["-std=c++17"]),
    "C++20": ("cxx", ".cpp", ["-std=c++20"]),
}
FLAGS = ["-pedantic", "-Wall", "-Wextra", "-Werror"]

# One line of gcc -aux-info: /* FILE:LINE:NC */ extern int name (...);
AUX = re.compile(r"^/\* (.+?):(\d+):([NO][CF]) \*/ (.*)$")
# The declared name: the first identifier followed by its parameter list
# (not by "(*", which opens a pointer to function in the return type).
NAME = re.compile(r"\b([A-Za-z_]\w*)\s*\((?!\s*\*)")


def compile_text(compiler, suffix, flags, text, extra=()):
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "face" + suffix)
        with open(source, "w") as f:
            f.write(text)
        run = subprocess.run([compiler] + flags + ["-fsyntax-only", source] + list(extra),
                             capture_output=True, text=True, cwd=folder)
        aux = os.path.join(folder, "aux.txt")
        listed = open(aux).read() if os.path.exists(aux) else ""
    return run.returncode == 0, run.stderr, listed


def first_error(err):
    lines = err.strip().splitlines()
    return next((line for line in lines if "error" in line), lines[0] if lines else "")


def declared_calls(includes, headers):
    """({name: header} of every function the headers declare, as C sees
    them, [headers that do not compile as C])."""
    calls, refused = {}, []
    # Only gcc lists declarations (-aux-info); the build's own C compiler
    # (clang in some builds) still judges the headers in main().
    lister = shutil.which("gcc")
    if lister is None:
        raise SystemExit("gcc is needed to list the headers' declarations")
    for header in headers:
        ok, err, listed = compile_text(lister, ".c", ["-std=c11"] + includes,
                                       f'#include "{header}"\n', extra=["-aux-info", "aux.txt"])
        if ok:
            calls.update(listed_calls(listed, includes))
        else:
            refused.append(f"{header}: {first_error(err)}")
    return calls, refused


def listed_calls(listed, includes):
    roots = [os.path.realpath(i[2:]) for i in includes]
    calls = {}
    for line in listed.splitlines():
        m = AUX.match(line)
        if not m:
            continue
        path, _, kind, declaration = m.groups()
        path = os.path.realpath(path)
        if not any(path.startswith(r + os.sep) for r in roots):
            continue  # the system's headers
        if kind.endswith("F") or declaration.startswith("static"):
            continue  # an inline helper of the header itself
        name = NAME.search(declaration)
        if name:
            spelled = next((os.path.relpath(path, r) for r in roots
                            if path.startswith(r + os.sep)), path)
            calls[name.group(1)] = spelled
    return calls


def defined_names(libraries):
    """Every global name the libraries define, as the linker sees it."""
    names = set()
    for library in libraries:
        dynamic = ".so" in os.path.basename(library)
        run = subprocess.run(["nm", "--defined-only", "-P"] + (["-D"] if dynamic else [])
                             + [library], capture_output=True, text=True)
        if run.returncode != 0:
            raise SystemExit(f"nm cannot read {library}: {run.stderr.strip()}")
        for line in run.stdout.splitlines():
            fields = line.split()
            if len(fields) >= 2 and fields[1] in "TWDBRVi":
                names.add(fields[0].split("@")[0])
    return names


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cc", required=True)
    parser.add_argument("--cxx", required=True)
    parser.add_argument("--include", nargs="+", required=True)
    parser.add_argument("--header", nargs="+", required=True)
    parser.add_argument("--library", nargs="+", required=True)
    args = parser.parse_args()
    tools = {"cc": args.cc, "cxx": args.cxx}
    includes = ["-I" + folder for folder in args.include]
    faults = []

    checks = []
    for language, (tool, suffix, standard) in LANGUAGES.items():
        for header in args.header:
            checks.append((language, tool, suffix, standard, header,
                           f'#include "{header}"\n#include "{header}"\n'))
        checks.append((language, tool, suffix, standard, "all the headers together",
                       "".join(f'#include "{h}"\n' for h in args.header)))

    def one(check):
        language, tool, suffix, standard, what, text = check
        ok, err, _ = compile_text(tools[tool], suffix, standard + FLAGS + includes, text)
        return None if ok else f"{what}: does not compile as {language}: {first_error(err)}"

    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        faults += [fault for fault in pool.map(one, checks) if fault]

    # The calls of the headers that compile as C (those that do not are
    # faults above already).
    calls, _ = declared_calls(includes, args.header)
    if not calls:
        faults.append("the headers declare no call C can see")
    else:
        defined = defined_names(args.library)
        for name, header in sorted(calls.items()):
            if name not in defined:
                faults.append(f"{header}: {name} has no C linkage in any library "
                              "(not defined under its plain name)")

    for fault in faults:
        print(fault)
    if faults:
        print(f"c_interface: {len(faults)} fault(s)")
        return 1
    print(f"c_interface: {len(args.header)} headers compile as C11, C++17 and C++20, "
          f"{len(calls)} calls with C linkage")
    return 0


if __name__ == "__main__":
    sys.exit(main())
