"""ARCHITECTURE.md's table of the libraries is the build's link lists, and
the check that keeps it so refuses a table that differs (a library's links
changed, a row gone) and mends it with --write.

Usage: architecture_test.py CHECK_SCRIPT BUILD_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

script, build = sys.argv[1], sys.argv[2]
page = os.path.join(os.path.dirname(os.path.abspath(script)), "..", "ARCHITECTURE.md")
failures = 0


def check(*args):
    return subprocess.run([sys.executable, script] + list(args) + [build],
                          capture_output=True, text=True)


run = check("--file", page)
if run.returncode != 0:
    print("the tree's ARCHITECTURE.md is not the build's:\n" + run.stdout)
    failures += 1

with open(page) as f:
    text = f.read()
row = next(line for line in text.splitlines() if line.startswith("| `bivista_cgm`"))
for name, changed in [("a link changed", text.replace(row, row.replace("bivista_graphics",
                                                                       "bivista_toolkit"))),
                      ("a row gone", text.replace(row + "\n", ""))]:
    with tempfile.TemporaryDirectory() as folder:
        copy = os.path.join(folder, "ARCHITECTURE.md")
        with open(copy, "w") as f:
            f.write(changed)
        run = check("--file", copy)
        if run.returncode != 1 or "bivista_cgm" not in run.stdout:
            print(f"{name}: not refused:\n{run.stdout}")
            failures += 1
        run = check("--write", "--file", copy)
        if run.returncode != 0 or check("--file", copy).returncode != 0:
            print(f"{name}: --write did not mend it:\n{run.stdout}")
            failures += 1
        shutil.rmtree(folder, ignore_errors=True)
sys.exit(1 if failures else 0)
