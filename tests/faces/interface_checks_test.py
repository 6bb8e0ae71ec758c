"""The two interface checks (c_interface_test.py, exports_test.py) judge a
small library of known faults rightly: a header that is not C, a call
declared for C but defined in C++, an internal name left exported, a C++
name and a GLU name exported; and pass the same library once mended. Run
on a static archive and on a shared library.

Usage: interface_checks_test.py --cc GCC --cxx G++
"""
import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

HEADER = """#ifndef FX_ZQ_H
#define FX_ZQ_H
#ifdef __cplusplus
extern "C" {
#endif
int zqGood(int a);
int zqLost(void);
#ifdef __cplusplus
}
#endif
#endif
"""
NOT_C = "#ifndef FX_NOT_C_H\n#define FX_NOT_C_H\nnamespace fx { int zqNot(); }\n#endif\n"

# The library: zqGood as the header says; the rest are the faults, each
# left out of the mended library.
GOOD = 'extern "C" __attribute__((visibility("default"))) int zqGood(int a) { return a; }\n'
FAULTS = {
    "lost": '__attribute__((visibility("default"))) int zqLost(void) { return 1; }\n',
    "internal": 'extern "C" __attribute__((visibility("default"))) int zqHelper(void) '
                "{ return 2; }\n",
    "unprefixed": 'extern "C" __attribute__((visibility("default"))) int helper(void) '
                  "{ return 3; }\n",
    "glu": 'extern "C" __attribute__((visibility("default"))) int gluFake(void) { return 4; }\n',
    "mangled": '__attribute__((visibility("default"))) int zqOverload(double) { return 5; }\n',
}
MENDED = 'extern "C" __attribute__((visibility("default"))) int zqLost(void) { return 1; }\n'
HIDDEN = 'extern "C" int zqHiddenHelper(void) { return 6; }\n'

# What each check must say of the faulty library: (check, shared only, text).
EXPECTED = [
    ("c_interface", False, "zqLost has no C linkage"),
    ("exports", False, "exports zqHelper, which no public header declares"),
    ("exports", False, "exports helper, which has no public prefix"),
    ("exports", False, "exports GLU's gluFake"),
    ("exports", True, "exports the C++ name _Z10zqOverloadd"),
    ("c_interface", False, "fx/not_c.h: does not compile as C11"),
]


def build(folder, sources, shared, cxx):
    objects = []
    for i, text in enumerate(sources):
        src = os.path.join(folder, f"part{i}.cpp")
        with open(src, "w") as f:
            f.write(text)
        obj = src[:-4] + ".o"
        done = subprocess.run([cxx, "-c", "-fPIC", "-fvisibility=hidden", src, "-o", obj],
                              capture_output=True, text=True)
        if done.returncode != 0:
            raise SystemExit(f"the fixture does not compile: {done.stderr}")
        objects.append(obj)
    if shared:
        out = os.path.join(folder, "libfx.so")
        cmd = [cxx, "-shared", "-o", out] + objects
    else:
        out = os.path.join(folder, "libfx.a")
        cmd = ["ar", "rcs", out] + objects
    done = subprocess.run(cmd, capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit(f"the fixture does not link: {done.stderr}")
    return out


def check(name, args, include, headers, library):
    cmd = [sys.executable, os.path.join(HERE, name + "_test.py")]
    if name == "c_interface":
        cmd += ["--cc", args.cc, "--cxx", args.cxx]
    cmd += ["--include", include, "--header"] + headers + ["--library", library]
    return subprocess.run(cmd, capture_output=True, text=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cc", required=True)
    parser.add_argument("--cxx", required=True)
    args = parser.parse_args()
    failures = 0
    for shared in (False, True):
        kind = "shared" if shared else "static"
        with tempfile.TemporaryDirectory() as folder:
            include = os.path.join(folder, "include")
            os.makedirs(os.path.join(include, "fx"))
            with open(os.path.join(include, "fx", "zq.h"), "w") as f:
                f.write(HEADER)
            with open(os.path.join(include, "fx", "not_c.h"), "w") as f:
                f.write(NOT_C)
            faulty = build(folder, [GOOD, HIDDEN] + list(FAULTS.values()), shared,
                           args.cxx)
            said = {}
            for name in ("c_interface", "exports"):
                headers = ["fx/zq.h"] + (["fx/not_c.h"] if name == "c_interface" else [])
                said[name] = check(name, args, include, headers, faulty)
                if said[name].returncode != 1:
                    print(f"{kind}: {name} did not fail on the faulty library:\n"
                          f"{said[name].stdout}{said[name].stderr}")
                    failures += 1
            for name, shared_only, text in EXPECTED:
                if shared_only and not shared:
                    if text in said[name].stdout:
                        print(f"{kind}: {name} named what the version script keeps inside: "
                              f"{text}")
                        failures += 1
                    continue
                if text not in said[name].stdout:
                    print(f"{kind}: {name} did not say \"{text}\":\n{said[name].stdout}")
                    failures += 1
            for name in ("c_interface", "exports"):
                if "zqGood" in said[name].stdout or "zqHiddenHelper" in said[name].stdout:
                    print(f"{kind}: {name} blamed a sound call:\n{said[name].stdout}")
                    failures += 1
        with tempfile.TemporaryDirectory() as folder:
            include = os.path.join(folder, "include")
            os.makedirs(os.path.join(include, "fx"))
            with open(os.path.join(include, "fx", "zq.h"), "w") as f:
                f.write(HEADER)
            mended = build(folder, [GOOD, HIDDEN, MENDED], shared, args.cxx)
            for name in ("c_interface", "exports"):
                done = check(name, args, include, ["fx/zq.h"], mended)
                if done.returncode != 0:
                    print(f"{kind}: {name} refused the mended library:\n{done.stdout}{done.stderr}")
                    failures += 1
    print("interface checks: " + ("FAILED" if failures else "they judge the fixtures rightly"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
