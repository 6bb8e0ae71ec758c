"""The header check: refuses a source that includes another library's
internal header (or the platform's test interface), lets public headers and
a library's own headers through, and passes on this tree. On an installed
include folder, refuses a header that needs one left out of the install."""
import os
import subprocess
import sys
import tempfile

script = sys.argv[1]
root = os.path.abspath(os.path.join(os.path.dirname(script), ".."))

# (file, its include, whether the check must refuse it)
CASES = [
    ("controls/a.cpp", "toolkit/win/driver.h", True),
    ("controls/b.cpp", "platform/user/present_hold.h", True),
    ("app/c.cpp", "graphics/drivers/gdi.h", True),
    ("imaging/capture/d.cpp", "platform/cameras/convert.h", True),
    ("app/e.cpp", "platform/testing.h", True),
    ("cgm/f.h", "graphics/core/core_internal.h", True),
    ("app/g.cpp", "toolkit/vok.h", False),
    ("imaging/h.cpp", "platform/cameras.h", False),
    ("toolkit/win/i.cpp", "toolkit/win/driver.h", False),
    ("controls/j.cpp", "graphics/rz.h", False),
    ("app/k.cpp", "app/startup.h", False),
]

failures = 0
for path, included, refused in CASES:
    with tempfile.TemporaryDirectory() as tree:
        for face in ("platform/cameras.h", "platform/testing.h", "toolkit/vok.h",
                     "graphics/rz.h"):
            library = face.split("/")[0]
            place = os.path.join(tree, library, "include", face)
            os.makedirs(os.path.dirname(place), exist_ok=True)
            open(place, "w").close()
        os.makedirs(os.path.dirname(os.path.join(tree, path)), exist_ok=True)
        with open(os.path.join(tree, path), "w") as f:
            f.write(f'// a source\n#include <cstdio>\n  #  include "{included}"\n')
        run = subprocess.run([sys.executable, script, "--root", tree, "--no-compile"],
                             capture_output=True, text=True)
        named = path in run.stdout and included in run.stdout
        if refused and (run.returncode != 1 or not named):
            print(f"not refused: {path} including {included}: {run.stdout}")
            failures += 1
        if not refused and run.returncode != 0:
            print(f"refused: {path} including {included}: {run.stdout}")
            failures += 1

with tempfile.TemporaryDirectory() as folder:
    os.makedirs(os.path.join(folder, "graphics"))
    with open(os.path.join(folder, "graphics", "a.h"), "w") as f:
        f.write('#pragma once\n#include "graphics/b.h"\ninline int a() { return b(); }\n')
    with open(os.path.join(folder, "graphics", "b.h"), "w") as f:
        f.write("#pragma once\ninline int b() { return 1; }\n")
    for left_out in (None, "b.h"):
        if left_out:
            os.unlink(os.path.join(folder, "graphics", left_out))
        run = subprocess.run([sys.executable, script, "--installed", folder],
                             capture_output=True, text=True)
        if left_out and (run.returncode != 1 or "graphics/a.h" not in run.stdout):
            print(f"installed a.h without {left_out} not refused: {run.stdout}")
            failures += 1
        if not left_out and run.returncode != 0:
            print(f"installed a.h and b.h refused: {run.stdout}")
            failures += 1

run = subprocess.run([sys.executable, script, "--root", root, "--no-compile"],
                     capture_output=True, text=True)
if run.returncode != 0:
    print("this tree fails the check:\n" + run.stdout)
    failures += 1
sys.exit(1 if failures else 0)
