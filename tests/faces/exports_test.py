"""A public library exports its public calls and nothing else.

For each library file given: a shared library's dynamic symbols, or, for a
static archive, the global symbols of default visibility that a shared
build would export (less the C++ names the shared libraries' version script
keeps inside, cmake/bivista.map). Every such name must be named as a call
in one of the installed public headers given, start with a public prefix,
and be no C++ name; no GLU name may be among them.

Usage: exports_test.py --include DIR... --header H... --library FILE...
(the headers spelled from one of the include folders)
Prints every fault and exits 1 when there is one.
"""
import argparse
import os
import re
import subprocess
import sys


# The prefixes of the libraries' public names, and the vision pipeline's
# calls, which have none of their own.
PREFIXES = ("Vok", "vok", "rz", "Rz", "wd", "zq", "Zq", "cgm", "Cgm", "vision", "bivista")
VISION = {"processLeft", "processRight", "overlayUpperLeft", "overlayLowerLeft",
          "overlayUpperRight"}
# Names the linker itself defines in every shared object.
LINKER = {"_init", "_fini", "_edata", "_end", "__bss_start"}


def exported(library):
    """The names the library exports, or would export as a shared library."""
    if ".so" in os.path.basename(library):
        run = subprocess.run(["nm", "-D", "--defined-only", "-P", library],
                             capture_output=True, text=True)
        if run.returncode != 0:
            raise SystemExit(f"nm cannot read {library}: {run.stderr.strip()}")
        return {line.split()[0].split("@")[0] for line in run.stdout.splitlines() if line.split()}
    run = subprocess.run(["readelf", "-W", "-s", library], capture_output=True, text=True)
    if run.returncode != 0:
        raise SystemExit(f"readelf cannot read {library}: {run.stderr.strip()}")
    names = set()
    for line in run.stdout.splitlines():
        fields = line.split()
        # Num: Value Size Type Bind Vis Ndx Name
        if len(fields) < 8 or not fields[0].endswith(":") or fields[6] == "UND":
            continue
        kind, bind, visibility, name = fields[3], fields[4], fields[5], fields[7]
        if kind in ("FUNC", "OBJECT", "TLS") and bind in ("GLOBAL", "WEAK") and \
                visibility == "DEFAULT" and not name.startswith("_Z"):
            names.add(name)
    return names


# A name as a header names a call: followed by its parameter list; and a
# name it declares as data ("extern const T name;").
CALL = re.compile(r"\b([A-Za-z_]\w*)\s*\(")
DATA = re.compile(r"\bextern\b[^;(){}]*?\b([A-Za-z_]\w*)\s*;")


def named_calls(includes, headers):
    """Every name the headers spell as a call, or the headers not found."""
    names, missing = set(), []
    for header in headers:
        path = next((os.path.join(i, header) for i in includes
                     if os.path.exists(os.path.join(i, header))), None)
        if not path:
            missing.append(header)
            continue
        with open(path, encoding="latin-1") as f:
            text = f.read()
            names |= set(CALL.findall(text)) | set(DATA.findall(text))
    return names, missing


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--include", nargs="+", required=True)
    parser.add_argument("--header", nargs="+", required=True)
    parser.add_argument("--library", nargs="+", required=True)
    args = parser.parse_args()
    calls, missing = named_calls(args.include, args.header)
    faults = [f"{h}: no such public header" for h in missing]
    public = calls | {"bivistaVersionString", "bivistaVersionNumber"}
    total = 0
    for library in args.library:
        names = exported(library) - LINKER
        total += len(names)
        shown = os.path.basename(library)
        for name in sorted(names):
            if name.startswith("_Z"):
                faults.append(f"{shown}: exports the C++ name {name}")
            elif name.startswith("glu") or name.startswith("gluos"):
                faults.append(f"{shown}: exports GLU's {name}")
            elif not (name.startswith(PREFIXES) or name in VISION):
                faults.append(f"{shown}: exports {name}, which has no public prefix")
            elif name not in public:
                faults.append(f"{shown}: exports {name}, which no public header declares")
    for fault in faults:
        print(fault)
    if faults:
        print(f"exports: {len(faults)} fault(s)")
        return 1
    print(f"exports: {len(args.library)} libraries export {total} public names and nothing else")
    return 0


if __name__ == "__main__":
    sys.exit(main())
