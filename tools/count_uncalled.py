#!/usr/bin/env python3
"""Count functions of the program that only tests call, or that nothing calls.

Every function defined (with a body) in engine/, game/ and platform/ is
listed by its bare name.  For each name the tool counts the identifier tokens
with that name, after comments, string and character literals and #include
lines are removed, in two groups of files:

  program   engine/, game/, platform/ (the executable's main is in game/main)
  tests     tests/ (with the fuzz targets), bench/ and tools/

Declarations and definitions of the name are not uses, and neither is a use
inside the body of a function of that name (recursion).  Any other token
counts, so a function whose address goes into a table is used.

The count is by name and approximate: overloads and members of different
classes with the same name count together, and a name that is also a
variable, field or type counts as used.  Names that cannot be judged by their
name are left out: virtual functions and their overrides (reached through the
base), operators, constructors and destructors, and names that the program
also writes as a string literal (looked up by name from data or scripts).

Output: the names used only by tests (with where they are defined), the
names used nowhere, and the totals.
"""

import argparse
import os
import re
import sys
from collections import defaultdict

PROGRAM_DIRS = ("engine", "game", "platform")
TEST_DIRS = ("tests", "bench", "tools")
SOURCE_EXTS = (".cpp", ".h", ".hpp", ".inc", ".cc")

# Words that may stand before "name(" without making it a declaration.
NOT_A_TYPE = {
    "return", "co_return", "co_await", "co_yield", "throw", "else", "do",
    "case", "goto", "new", "delete", "sizeof", "alignof", "typeid", "not",
    "and", "or", "xor", "bitand", "bitor", "compl", "if", "while", "for",
    "switch", "catch", "decltype", "noexcept", "static_assert", "requires",
    "using", "typedef", "default", "public", "private", "protected",
}
KEYWORDS = NOT_A_TYPE | {
    "void", "int", "char", "bool", "auto", "const", "static", "inline",
    "virtual", "explicit", "constexpr", "consteval", "operator", "template",
    "typename", "class", "struct", "union", "enum", "namespace", "override",
    "final", "unsigned", "signed", "long", "short", "float", "double",
    "extern", "friend", "mutable", "volatile", "this", "nullptr", "true",
    "false", "alignas", "thread_local", "register", "continue", "break",
}
# Tokens that may follow the closing parenthesis of a declaration.
QUALIFIERS = {"const", "noexcept", "override", "final", "volatile", "&", "&&",
              "mutable"}

TOKEN = re.compile(
    r"[A-Za-z_]\w*|0[xX][0-9a-fA-F']+|\d[\w'.]*|::|->|&&|\|\||[<>=!]=|<<|>>|\S")


def strip_source(text):
    """Blank out comments, string and character literals and #include lines;
    return the code and the set of string literals met."""
    out = []
    strings = set()
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "/" and text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
            continue
        if c == "/" and text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
            continue
        if c == "R" and text.startswith('R"', i) and (i == 0 or not (
                text[i - 1].isalnum() or text[i - 1] == "_")):
            k = text.find("(", i + 2)
            if k >= 0:
                delim = ")" + text[i + 2:k] + '"'
                j = text.find(delim, k)
                j = n if j < 0 else j + len(delim)
                strings.add(text[k + 1:j - len(delim)])
                out.append(' ""' + "\n" * text.count("\n", i, j))
                i = j
                continue
        if c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():
                out.append(c)  # digit separator as in 1'000
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            if c == '"':
                strings.add(text[i + 1:j])
            out.append(' "" ' if c == '"' else " 0 ")
            i = j + 1
            continue
        if c == "#" and (i == 0 or text[i - 1] == "\n" or
                         text[text.rfind("\n", 0, i) + 1:i].strip() == ""):
            m = re.match(r"#\s*include[^\n]*", text[i:])
            if m:
                i += m.end()
                continue
        out.append(c)
        i += 1
    return "".join(out), strings


def tokenize(code):
    return TOKEN.findall(code)


def matching(tokens, i, open_t, close_t):
    """Index of the token closing the one at i, or len(tokens)."""
    depth = 0
    for j in range(i, len(tokens)):
        if tokens[j] == open_t:
            depth += 1
        elif tokens[j] == close_t:
            depth -= 1
            if depth == 0:
                return j
    return len(tokens)


def is_identifier(t):
    return bool(re.match(r"[A-Za-z_]\w*$", t))


def declaration_at(tokens, i):
    """If tokens[i] names a function being declared or defined, return
    (kind, qualifier, body_start, body_end) with kind 'def' or 'decl';
    else None."""
    if i + 1 >= len(tokens) or tokens[i + 1] != "(":
        return None
    # Walk back over a qualifier such as Class:: or ns::Class::.
    k = i - 1
    qualifier = []
    while k >= 1 and tokens[k] == "::":
        if tokens[k - 1] == ">":
            # Class<T>::Name
            depth = 0
            while k >= 1:
                k -= 1
                if tokens[k] == ">":
                    depth += 1
                elif tokens[k] == "<":
                    depth -= 1
                    if depth == 0:
                        break
            k -= 1
        else:
            k -= 1
        if k >= 0 and (tokens[k] == "~"):
            return None
        if k < 0 or not is_identifier(tokens[k]):
            break
        qualifier.insert(0, tokens[k])
        k -= 1
    prev = tokens[k] if k >= 0 else ";"
    type_before = (is_identifier(prev) and prev not in NOT_A_TYPE) or \
        prev in ("*", "&", "&&", ">")
    if not type_before:
        return None
    # Everything from the start of the statement up to here must read as a
    # type: "a && F(x);" or "return a * F(x);" is a call.
    while k >= 0:
        t = tokens[k]
        if t in (";", "{", "}"):
            break
        if t == ":" and k >= 1 and tokens[k - 1] in ("public", "private",
                                                     "protected"):
            break
        if is_identifier(t):
            if t in NOT_A_TYPE:
                return None
        elif t not in ("::", "<", ">", "*", "&", "&&", ",", "[", "]") and \
                not t[0].isdigit():
            return None
        k -= 1
    close = matching(tokens, i + 1, "(", ")")
    j = close + 1
    while j < len(tokens):
        t = tokens[j]
        if t in QUALIFIERS:
            j += 1
            if t == "noexcept" and j < len(tokens) and tokens[j] == "(":
                j = matching(tokens, j, "(", ")") + 1
            continue
        if t == "->":  # trailing return type
            j += 1
            while j < len(tokens) and tokens[j] not in ("{", ";", "="):
                j += 1
            continue
        break
    if j >= len(tokens):
        return None
    if tokens[j] == "{":
        end = matching(tokens, j, "{", "}")
        return ("def", qualifier, j, end)
    if tokens[j] == ";" or (tokens[j] == "=" and j + 1 < len(tokens) and
                            tokens[j + 1] in ("0", "default", "delete")):
        return ("decl", qualifier, j, j)
    return None


def source_files(root, dirs):
    for d in dirs:
        top = os.path.join(root, d)
        for dirpath, dirnames, filenames in os.walk(top):
            dirnames[:] = sorted(x for x in dirnames if not x.startswith("."))
            for f in sorted(filenames):
                if f.endswith(SOURCE_EXTS):
                    yield os.path.join(dirpath, f)


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=os.path.join(
        os.path.dirname(os.path.abspath(__file__)), ".."),
        help="checkout to scan (default: the one holding this tool)")
    parser.add_argument("--totals", action="store_true",
                        help="print only the totals")
    args = parser.parse_args()
    root = os.path.normpath(args.root)

    program = {}
    tests = {}
    program_strings = set()
    for path in source_files(root, PROGRAM_DIRS):
        with open(path, encoding="utf-8", errors="replace") as f:
            code, strings = strip_source(f.read())
        program[path] = tokenize(code)
        program_strings |= strings
    for path in source_files(root, TEST_DIRS):
        with open(path, encoding="utf-8", errors="replace") as f:
            code, _ = strip_source(f.read())
        tests[path] = tokenize(code)

    defined = defaultdict(set)   # name -> files defining it
    excluded = set()
    class_names = set()
    # First pass over the program: definitions, and what cannot be judged.
    for path, toks in program.items():
        for i, t in enumerate(toks):
            if t in ("class", "struct", "union") and i + 1 < len(toks) and \
                    is_identifier(toks[i + 1]):
                class_names.add(toks[i + 1])
            if t in ("override", "final", "virtual"):
                # Name of the function this qualifier belongs to.
                if t == "virtual":
                    j = i + 1
                    while j < len(toks) and not (
                            is_identifier(toks[j]) and j + 1 < len(toks)
                            and toks[j + 1] == "("):
                        if toks[j] in (";", "{"):
                            break
                        j += 1
                    if j < len(toks) and is_identifier(toks[j]):
                        excluded.add(toks[j])
                else:
                    j = i - 1
                    depth = 0
                    while j > 0:
                        if toks[j] == ")":
                            depth += 1
                        elif toks[j] == "(":
                            depth -= 1
                            if depth == 0:
                                break
                        elif toks[j] in (";", "{", "}") and depth == 0:
                            break
                        j -= 1
                    if j > 0 and toks[j] == "(" and is_identifier(toks[j - 1]):
                        excluded.add(toks[j - 1])
            if not is_identifier(t) or t in KEYWORDS:
                continue
            d = declaration_at(toks, i)
            if d and d[0] == "def":
                if d[1] and d[1][-1] == t:
                    excluded.add(t)  # constructor
                    continue
                defined[t].add(os.path.relpath(path, root))

    names = {n for n in defined
             if n not in excluded and n not in class_names
             and n not in program_strings}

    def count(files):
        uses = defaultdict(int)
        for toks in files.values():
            skip_until = {}  # name -> token index where its own body ends
            for i, t in enumerate(toks):
                if t not in names:
                    continue
                if skip_until.get(t, -1) > i:
                    continue
                d = declaration_at(toks, i)
                if d:
                    if d[0] == "def":
                        skip_until[t] = d[3]
                    continue
                uses[t] += 1
        return uses

    program_uses = count(program)
    test_uses = count(tests)

    test_only = sorted(n for n in names
                       if program_uses[n] == 0 and test_uses[n] > 0)
    uncalled = sorted(n for n in names
                      if program_uses[n] == 0 and test_uses[n] == 0)
    if not args.totals:
        print("# used only by tests, bench or tools (name  test-uses  defined in)")
        for n in test_only:
            print(f"{n}  {test_uses[n]}  {' '.join(sorted(defined[n]))}")
        print()
        print("# used nowhere (name  defined in)")
        for n in uncalled:
            print(f"{n}  {' '.join(sorted(defined[n]))}")
        print()
    print(f"function names judged: {len(names)} "
          f"(left out as virtual, operator, constructor or named in a "
          f"string: {len(defined) - len(names)})")
    print(f"used only by tests: {len(test_only)}")
    print(f"used nowhere: {len(uncalled)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
