#!/usr/bin/env python3
"""The fuzz build compiles with clang, the normal build with GCC: code that one accepts and
the other refuses breaks `make fuzz` unseen. This check runs clang's syntax check, with the
normal build's own flags, over the translation unit of each fuzz target and over one unit
that includes every header of src/ (a header is where a clang-only error hides for every
file that includes it). It compiles nothing, so it fits a test run.

    clang_syntax_check.py BUILD_DIR SOURCE_DIR
Exit 0 when clang accepts all, 1 with clang's messages when it refuses one, 77 (skipped)
when there is no clang++ or no compile_commands.json."""
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor


def flags_of(entry):
    """The include paths, definitions and language flags of one compile command."""
    args = entry.get("arguments") or shlex.split(entry["command"])
    keep, i = [], 0
    while i < len(args):
        a = args[i]
        if a in ("-I", "-isystem", "-D", "-include") and i + 1 < len(args):
            keep.append((a, args[i + 1]))
            i += 2
            continue
        if a.startswith(("-I", "-D", "-std=", "-isystem")):
            keep.append((a,))
        i += 1
    return keep


def flat(flags):
    return [part for flag in flags for part in flag]


def main():
    build, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    clang = shutil.which("clang++")
    commands = os.path.join(build, "compile_commands.json")
    if not clang or not os.path.exists(commands):
        print("skipped: needs clang++ and " + commands)
        return 77
    with open(commands) as f:
        entries = json.load(f)
    fuzz_dir = os.path.join(source, "fuzz") + os.sep
    units = {}
    union = []
    for e in entries:
        path = os.path.normpath(os.path.join(e["directory"], e["file"]))
        flags = flags_of(e)
        for flag in flags:
            if flag not in union:
                union.append(flag)
        name = os.path.basename(path)
        if path.startswith(fuzz_dir) and name.startswith("fuzz_") and name.endswith(".cpp"):
            units.setdefault(path, flat(flags))
    if not units:
        print("no fuzz target in " + commands)
        return 1
    src = os.path.join(source, "src")
    headers = sorted(os.path.relpath(os.path.join(d, h), src)
                     for d, _, files in os.walk(src) for h in files if h.endswith(".h"))
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as all_headers:
        all_headers.write("".join(f'#include "{h}"\n' for h in headers))
    # Definitions differ between units (fixture paths); the headers need none of them.
    units[all_headers.name] = flat(f for f in union if not f[0].startswith("-D"))
    base = [clang, "-fsyntax-only", "-w"]

    def check(item):
        path, flags = item
        run = subprocess.run(base + flags + [path], capture_output=True, text=True)
        return path, run.returncode, run.stderr

    failed = 0
    with ThreadPoolExecutor(max_workers=min(4, os.cpu_count() or 1)) as pool:
        for path, code, err in pool.map(check, sorted(units.items())):
            shown = "every header of src/" if path == all_headers.name else \
                os.path.relpath(path, source)
            if code != 0:
                failed += 1
                print(f"clang refuses {shown}:\n{err}")
            else:
                print(f"clang accepts {shown}")
    os.unlink(all_headers.name)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
