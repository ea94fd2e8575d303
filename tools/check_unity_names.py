#!/usr/bin/env python3
"""Keeps the unity build independent of the order of its files.

A library or suite compiles a few of its .cpp files at a time as one unit, so two files of one
target that each define a file-local name of the same spelling (in an unnamed namespace, a
`static` function or variable, a const variable, a struct or alias at file scope, an
enumerator of an unnamed or plain enum, a macro) clash as soon as the order of the files puts
them in one unit, and two helpers of one name but other parameters silently become overloads
of each other. So does a file-local name of the spelling of one that a header of src/ declares
at namespace scope, once a file before it in the unit includes that header. This check finds
every such pair, whatever the order.

The targets and their files are read from the list the build writes (unity_units.txt in the
build folder, one target a line: `name|file|file...`, a file that compiles alone marked
`alone:`). Prints each clash and a summary line
"N problem(s)"; exits non-zero when there is one.

  check_unity_names.py BUILD/unity_units.txt          check
  check_unity_names.py --names FILE.cpp ...           print the file-local names found
"""
import collections
import os
import re
import sys

TOKEN = re.compile(r"[A-Za-z_]\w*|::|->|\d[\w.']*|\S")
KEYWORDS = {
    "alignas", "auto", "bool", "char", "class", "const", "constexpr", "constinit", "consteval",
    "decltype", "double", "enum", "explicit", "extern", "float", "friend", "inline", "int",
    "long", "mutable", "namespace", "noexcept", "operator", "override", "return", "short",
    "signed", "sizeof", "static", "static_assert", "struct", "template", "thread_local",
    "typename", "union", "unsigned", "using", "virtual", "void", "volatile", "final", "default",
    "delete", "requires", "concept", "typedef", "this", "true", "false", "nullptr", "new",
}


def strip(text):
    """The text without comments, string and character literals (raw ones too) and
    preprocessor lines, newlines kept; and the macros it defines and leaves defined."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delim = text[i + 2:open_paren]
            end = text.find(")" + delim + '"', open_paren)
            end = n if end < 0 else end + len(delim) + 2
            out.append('""' + "\n" * text.count("\n", i, end))
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            # A digit separator (1'000) is no character literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and text[i - 1] not in "uULR8":
                out.append(c)
                i += 1
                continue
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    code = "".join(out)
    lines, macros = [], {}
    continued = False
    for line in code.split("\n"):
        stripped = line.strip()
        if continued or stripped.startswith("#"):
            m = re.match(r"#\s*(define|undef)\s+(\w+)", stripped)
            if m and not continued:
                if m.group(1) == "define":
                    macros[m.group(2)] = True
                else:
                    macros.pop(m.group(2), None)
            continued = stripped.endswith("\\")
            lines.append("")
        else:
            lines.append(line)
    return "\n".join(lines), sorted(macros)


def skip_angles(tokens, i):
    """Index past the template argument list opening at tokens[i] ('<')."""
    depth = 0
    while i < len(tokens):
        t = tokens[i]
        if t == "<":
            depth += 1
        elif t == ">":
            depth -= 1
            if depth == 0:
                return i + 1
        elif t in ";{":
            return i
        i += 1
    return i


def declared(stmt, local_scope):
    """The names a statement at namespace scope declares that are file-local.
    local_scope: the statement lies in an unnamed namespace."""
    toks = list(stmt)
    while toks and toks[0] == "template":
        toks = toks[skip_angles(toks, 1):]
    if not toks or toks[0] in ("using", "namespace", "static_assert", "friend", "extern", "typedef"):
        if len(toks) >= 3 and toks[0] == "using" and toks[2] == "=":
            return [toks[1]]
        return []
    if toks[0] in ("struct", "class", "union", "enum"):
        k = 1
        if toks[0] == "enum" and k < len(toks) and toks[k] in ("class", "struct"):
            k += 1
        while k < len(toks) and toks[k] in ("alignas", "[", "]", "("):
            k += 1
        if (k < len(toks) and re.match(r"[A-Za-z_]\w*$", toks[k]) and toks[k] not in KEYWORDS
                and toks[k + 1:k + 2] != ["::"]):
            # Only a definition, not a forward declaration nor a variable of the type.
            if any(t in ("{", ":") for t in toks[k + 1:k + 2]) or toks[-1] == "{":
                return [toks[k]]
        return []
    # A function or a variable: the last plain name before the first '(' '=' '{' ';' '['.
    name, prev, depth = None, None, 0
    is_static = "static" in toks
    is_const = "const" in toks or "constexpr" in toks
    i = 0
    while i < len(toks):
        t = toks[i]
        if t == "<":
            i = skip_angles(toks, i)
            prev = ">"
            continue
        if t in ("(", "=", "{", ";", "["):
            break
        if re.match(r"[A-Za-z_]\w*$", t) and t not in KEYWORDS:
            name = None if prev == "::" or (i + 1 < len(toks) and toks[i + 1] == "::") else t
            if prev == "operator":
                name = None
        prev = t
        i += 1
    if not name:
        return []
    is_function = i < len(toks) and toks[i] == "("
    if is_function and re.match(r"[A-Z][A-Z0-9_]*$", name):
        return []  # a macro's use, such as TEST(...)
    if not (local_scope or is_static or (not is_function and is_const)):
        return []  # a const variable at namespace scope is file-local; others are not
    names = [name]
    if not is_function:
        # More declarators: ", name =" at the top level of the initialisers.
        depth = 0
        for j in range(i, len(toks) - 1):
            t = toks[j]
            if t in "([{":
                depth += 1
            elif t in ")]}":
                depth -= 1
            elif t == "," and depth == 0 and re.match(r"[A-Za-z_]\w*$", toks[j + 1]):
                names.append(toks[j + 1])
    return names


def is_function_body(stmt):
    """Whether a statement that opens a brace opens a function's body: a '(' comes before any
    '=' at its top level (template argument lists aside)."""
    if stmt and stmt[0] in ("struct", "class", "union", "enum"):
        return False
    i = 0
    while i < len(stmt):
        t = stmt[i]
        if t == "<" and i > 0 and re.match(r"[A-Za-z_]\w*$", stmt[i - 1]):
            i = skip_angles(stmt, i)
            continue
        if t == "(":
            return True
        if t in ("=", "{"):
            return False
        i += 1
    return False


def file_local_names(path, every=False):
    """{name: line} of the file-local names of a .cpp file; every: of all the names a header
    declares at namespace scope."""
    text = open(path, encoding="utf-8", errors="replace").read()
    code, macros = strip(text)
    names = {}
    for m in macros:
        names.setdefault("#define " + m, 0)
    tokens, lines = [], []
    for lineno, line in enumerate(code.split("\n"), 1):
        for t in TOKEN.findall(line):
            tokens.append(t)
            lines.append(lineno)
    # Scopes: (kind, namespace path, statement tokens, statement's first line).
    # kind: "anon", "ns" (named or global) or "other" (a body, a class, an initialiser).
    stack = [["ns", "", [], 0, None]]
    enum_items = None

    def add(name, line, path):
        key = (path + "::" if path else "") + name
        names.setdefault(key, line)

    for t, line in zip(tokens, lines):
        top = stack[-1]
        kind, path, stmt = top[0], top[1], top[2]
        if kind == "other":
            if enum_items is not None and len(stack) == enum_items[0]:
                if t == ",":
                    enum_items[1] = True
                elif enum_items[1] and re.match(r"[A-Za-z_]\w*$", t):
                    add(t, line, enum_items[2])
                    enum_items[1] = False
            if t == "{":
                stack.append(["other", path, [], line, None])
            elif t == "}":
                stack.pop()
                if enum_items is not None and len(stack) < enum_items[0]:
                    enum_items = None
                parent = stack[-1]
                if parent[0] != "other" and parent[4] == "function":
                    parent[2] = []
                    parent[4] = None
            continue
        if t == "{":
            if stmt and stmt[0] == "namespace" or stmt[:2] == ["inline", "namespace"]:
                named = [x for x in stmt if x not in ("inline", "namespace")]
                if named:
                    stack.append(["ns", (path + "::" if path else "") + "".join(named), [],
                                  line, None])
                else:
                    stack.append(["anon", path, [], line, None])
                top[2] = []
                continue
            if stmt and stmt[0] == "extern":
                top[2] = []
                stack.append([kind, path, [], line, None])
                continue
            if top[4] is None:
                for name in declared(stmt + ["{"], every or kind == "anon"):
                    add(name, top[3], path)
            top[4] = "function" if is_function_body(stmt) else "seen"
            if stmt and stmt[0] == "enum" and (len(stmt) < 2 or stmt[1] not in ("class", "struct")):
                if kind == "anon" or (kind == "ns"):
                    enum_items = [len(stack) + 1, True, path]
            stack.append(["other", path, [], line, None])
            continue
        if t == "}":
            stack.pop()
            continue
        if t == ";":
            if stmt and top[4] is None:
                for name in declared(stmt + [";"], every or kind == "anon"):
                    add(name, top[3], path)
            top[2] = []
            top[4] = None
            continue
        if not stmt:
            top[3] = line
        stmt.append(t)
    return names


def main(argv):
    if len(argv) >= 2 and argv[1] == "--names":
        for path in argv[2:]:
            for name, line in sorted(file_local_names(path).items(), key=lambda x: x[1]):
                print(f"{path}:{line}: {name}")
        return 0
    if len(argv) != 2:
        sys.exit(__doc__)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    src = os.path.join(root, "src")
    header_names, includes = {}, {}

    def included(path):
        """The project's headers a file includes (by its own folder, then by src/)."""
        if path not in includes:
            found = []
            text = open(path, encoding="utf-8", errors="replace").read()
            for name in re.findall(r'^\s*#\s*include\s+"([^"]+)"', text, re.M):
                for base in (os.path.dirname(path), src):
                    candidate = os.path.normpath(os.path.join(base, name))
                    if os.path.isfile(candidate):
                        found.append(candidate)
                        break
            includes[path] = found
        return includes[path]

    def names_of_header(path):
        if path not in header_names:
            header_names[path] = [n for n in file_local_names(path, every=True)
                                  if not n.startswith("#")]
        return header_names[path]

    problems = 0
    for row in open(argv[1], encoding="utf-8").read().splitlines():
        if not row.strip():
            continue
        target, *files = row.split("|")
        # The names the project's headers that the target's files reach declare at namespace
        # scope: a file-local name of the same spelling is ambiguous in a unit where a file
        # before it includes the header.
        # A file that reaches the header itself compiles with both names already (overloads).
        def reach(starts):
            todo, reached = list(starts), set()
            while todo:
                for h in included(todo.pop()):
                    if h not in reached:
                        reached.add(h)
                        todo.append(h)
            return reached
        declared_in = {}
        for h in sorted(reach(f.removeprefix("alone:") for f in files)):
            for name in names_of_header(h):
                declared_in.setdefault(name, h)
        seen = collections.defaultdict(list)
        # A file that compiles alone (KS_UNITY_ALONE, marked "alone:") meets no other.
        for f in sorted(set(x for x in files if x.endswith(".cpp") and
                            not x.startswith("alone:"))):
            for name, line in file_local_names(f).items():
                seen[name].append(f"{f}:{line}")
        for name, where in sorted(seen.items()):
            if name in declared_in and not all(
                    declared_in[name] in reach([w.rsplit(":", 1)[0]]) for w in where):
                problems += 1
                print(f"{target}: '{name}' is file-local in " + ", ".join(where) +
                      f" and declared in {os.path.relpath(declared_in[name], root)}")
            elif len(where) > 1:
                problems += 1
                print(f"{target}: '{name}' is file-local in {len(where)} files: " + ", ".join(where))
    print(f"{problems} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
