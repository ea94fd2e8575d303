#!/usr/bin/env python3
"""Keeps the folders of src/ layered: a folder includes only its own layer and those below.

The layer order is read from docs/architecture.md (the fenced block that follows the line
"Layers, bottom up:"), one layer a line, folders of one layer separated by spaces. Every
`#include "folder/..."` in src/ is compared with it; an include of a higher layer is a
problem unless its folder pair is in ALLOWED below. Prints each problem and a summary line
"N problem(s)"; exits non-zero when there is one.

The links are held the same way: a library's layer is the layer of the folder of src/ that
makes it (`ks_library(NAME ...)`), and a CMake file under src/ (CMakeLists.txt or *.cmake)
that names a library of a higher layer than its own folder's, in a LIBS line or any other
link, is a problem. Libraries of one layer may link each other.

  check_layers.py            check
  check_layers.py --counts   also print the include counts between folders
"""
import collections
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "src")
DOC = os.path.join(ROOT, "docs", "architecture.md")

# Upward includes still to be taken apart, as (from folder, to folder). Keep this short: an
# entry goes when its last include goes, and nothing new joins it.
ALLOWED = set()

INCLUDE = re.compile(r'\s*#\s*include\s+"([^/"]+)/')


def read_layers():
    lines = open(DOC, encoding="utf-8").read().splitlines()
    try:
        start = lines.index("Layers, bottom up:")
    except ValueError:
        sys.exit(f"{DOC}: no line 'Layers, bottom up:'")
    layers, inside = [], False
    for line in lines[start + 1:]:
        if line.startswith("```"):
            if inside:
                break
            inside = True
            continue
        if inside and line.strip():
            layers.append(line.split("#")[0].split())
    rank = {}
    for i, folders in enumerate(layers):
        for folder in folders:
            rank[folder] = i
    return rank


def includes():
    """(from folder, to folder, file, line number) of every include of another folder."""
    for dirpath, _, files in os.walk(SRC):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, SRC)
            if "/" not in rel:
                continue  # main.cpp stands above every layer
            here = rel.split("/")[0]
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if m and m.group(1) != here and os.path.isdir(os.path.join(SRC, m.group(1))):
                        yield here, m.group(1), rel, number


LIBRARY = re.compile(r"ks_library\(\s*NAME\s+([A-Za-z0-9_]+)")
TOKEN = re.compile(r"[A-Za-z0-9_]+")


def cmake_files():
    """(top folder, path relative to src, text without comments) of every CMake file of src/."""
    for dirpath, _, files in os.walk(SRC):
        for name in sorted(files):
            if name != "CMakeLists.txt" and not name.endswith(".cmake"):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, SRC)
            if "/" not in rel:
                continue
            with open(path, encoding="utf-8") as f:
                text = "\n".join(line.rstrip("\n").split("#")[0] for line in f)
            yield rel.split("/")[0], rel, text


def check_links(rank):
    """Prints every link of a library of a higher layer; returns how many there were."""
    files = list(cmake_files())
    owner = {}  # library -> folder of src/ that makes it
    for here, _, text in files:
        for m in LIBRARY.finditer(text):
            owner[m.group(1)] = here
    problems = 0
    for here, rel, text in files:
        made = set(LIBRARY.findall(text))
        for number, line in enumerate(text.splitlines(), 1):
            for token in TOKEN.findall(line):
                there = owner.get(token)
                if there is None or token in made or here not in rank or there not in rank:
                    continue
                if rank[there] > rank[here]:
                    print(f"src/{rel}:{number}: {here} links {token} of {there}, a layer above it")
                    problems += 1
    return problems


def main():
    rank = read_layers()
    problems = check_links(rank)
    counts = collections.Counter()
    for here, there, rel, number in includes():
        counts[(here, there)] += 1
        for folder in (here, there):
            if folder not in rank:
                print(f"src/{rel}:{number}: folder '{folder}' has no layer in docs/architecture.md")
                problems += 1
        if here in rank and there in rank and rank[there] > rank[here] and \
                (here, there) not in ALLOWED:
            print(f"src/{rel}:{number}: {here} includes {there}, a layer above it")
            problems += 1
    for pair in sorted(ALLOWED):
        if counts[pair] == 0:
            print(f"allowed exception {pair[0]} -> {pair[1]} is no longer used: remove it")
            problems += 1
    if "--counts" in sys.argv:
        for (here, there), n in sorted(counts.items()):
            up = " (up)" if rank.get(there, 0) > rank.get(here, 0) else ""
            print(f"{here:10} -> {there:10} {n}{up}")
    print(f"{problems} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
