#!/usr/bin/env python3
"""The generated mutants: one single change per place a slip could be made, in every source folder.

This module walks the sources and makes one mutant per occurrence of what a slip could change.
The operator kinds, found by a small lexer:

  relational    <  to <= and >,   <= to < and >=,   > to >= and <,   >= to > and <=
  equality      == and != swapped
  arithmetic    binary + and - swapped (+= and -= too)
  constant      * k, k *, / k (k an integer literal): k becomes k + 1
  off by one    + 1 and - 1 dropped
  negation      a unary ! dropped
  logic         && and || swapped
  return        a boolean function's returned value negated

The kinds of slip beyond operators ("the new kinds"):

  literal       an integer literal k becomes k + 1 and k - 1 (k+1, k-1), in a brace list (a table
                row) too (row k+1, row k-1); found by the lexer
  swap          two adjacent arguments of one call swapped where the declaration the compiler sees
                gives both parameters one type (where it has none, a lambda's or a variadic
                function's, both arguments have one type); a record's brace list likewise, where
                the two fields have one type
  member        a member access .x or ->x made another member of the same class and the same
                type, its neighbour before and after among those in declaration order (x/y,
                width/height, first/second, GetX()/GetY())
  enum          an enumerator made its neighbour before and after in its enum
  call          a statement that is a call, standing alone, deleted
  else          an else branch deleted (with an else-if, the rest of the chain)
  return;       a return without a value deleted, where it is not its function's last statement

The kinds that need types (swap, member, enum, call, else, return;) are found in what the
compiler sees of each .cpp file (tools/mutation_ast.py, through libclang, with the file's flags
from a configured build tree), so a header's code is walked only by the lexer's kinds.

The walk is lexer-aware: it skips comments, string and character literals, preprocessor lines
(includes and macros), template argument lists' angle brackets, ->, << and >>, and everything
after the word operator. A mutant is named by its file, line, column, the text it replaces and its
replacement; its key for the list of equivalents (tools/mutation_equivalents.txt) is the file, the
line's text without its indentation, the column within that text and the change, so a key stays
good while lines above it move. A change's text that spans lines or is long is shown shortened,
with a digest of the whole. Where a file holds the same line more than once (`return false;`),
each of its mutants' keys ends in "#n", the line's place among its copies in the file, so that a
result or an entry in the list of equivalents stands for one line and never for all of its copies.
"""

import hashlib
import json
import os
import re
import shlex
import subprocess
from collections import Counter
from dataclasses import dataclass, replace
from pathlib import Path

# Each source folder, in the order a run takes them and the report lists them: first the folders
# whose slips an outside reading found no test to catch (what a player sees, what an author's
# data reaches), then the engine, the platform's neighbours and the rules. A folder's mutants are
# its own files' and those of its subfolders that are not listed themselves (engine/draw's blit
# kernels, engine/sound's plug-in).
FOLDERS = [
    "game/story", "game/gui", "game/adventure", "game/intermission", "game/battle_demo",
    "game/map/view", "game/map/events", "platform",
    "engine/draw", "engine/draw/planes", "engine/draw/morph", "engine/runtime", "engine/core",
    "engine/files", "engine/sound", "engine/cache", "engine/window",
    "game/defs", "game/data", "game/audio", "game/scene", "game/app", "game/tables",
    "game/map/rules", "game/map/ai", "game/map/script", "game/map/states", "game/map/world",
    "game/map/command",
]

# The operator kinds (the first run's) and the kinds of slip beyond them.
OPERATOR_KINDS = {"<", "<=", ">", ">=", "==", "!=", "+", "-", "+=", "-=", "*k", "k*", "/k", "*=k", "/=k",
                  "+1", "-1", "!", "&&", "||", "return"}
NEW_KINDS = ["k+1", "k-1", "row k+1", "row k-1", "swap", "member", "enum", "call", "else", "return;"]


def kind_class(op: str) -> str:
    return "operator" if op in OPERATOR_KINDS else "new"


def shown(text: str) -> str:
    """A change's text as names and keys show it: on one line, and shortened when long."""
    if "\n" not in text and len(text) <= 80:
        return text
    flat = re.sub(r"\s+", " ", text)
    digest = hashlib.sha1(text.encode("latin-1")).hexdigest()[:8]
    return (flat if len(flat) <= 60 else flat[:60] + "...") + "@" + digest


@dataclass(frozen=True)
class Mutant:
    file: str  # relative to the work tree
    line: int  # 1-based
    col: int  # 1-based column of the first changed character
    op: str  # the operator's kind, e.g. "<", "!", "*k", "return"
    original: str  # the exact text replaced, at offset
    replacement: str
    offset: int  # character offset of original in the file
    text: str  # the line's text without indentation

    @property
    def ident(self) -> str:
        return f"{self.file}:{self.line}:{self.col}:{shown(self.original)}->{shown(self.replacement)}"

    @property
    def key(self) -> str:
        stripped_col = self.col - (len(self.raw_line_prefix))
        key = f"{self.file}|{self.text}|{stripped_col}|{shown(self.original)}->{shown(self.replacement)}"
        return f"{key}#{self.copy}" if self.copy else key

    @property
    def kind(self) -> str:
        return kind_class(self.op)

    raw_line_prefix: str = ""
    # the line's place (1, 2, ...) among identical lines of the file; 0 for a line found once
    copy: int = 0

    def folder(self) -> str:
        return folder_of(self.file)

    def apply(self, source: str) -> str:
        assert source[self.offset:self.offset + len(self.original)] == self.original, self.ident
        return source[:self.offset] + self.replacement + source[self.offset + len(self.original):]


# --- the lexer ----------------------------------------------------------------------------

@dataclass
class Tok:
    kind: str  # id, num, str, punct
    text: str
    pos: int


PUNCTS = sorted("""
<<= >>= <=> ... -> ->* :: << >> <= >= == != && || ++ -- += -= *= /= %= &= |= ^=
< > + - * / % & | ^ ! ~ = ? : ; , . ( ) [ ] { } #
""".split(), key=len, reverse=True)

ID_RE = re.compile(r"[A-Za-z_][A-Za-z_0-9]*")
NUM_RE = re.compile(r"(?:0[xX][0-9a-fA-F']+|0[bB][01']+|[0-9][0-9']*(?:\.[0-9']*)?(?:[eE][+-]?[0-9]+)?"
                    r"|\.[0-9]+(?:[eE][+-]?[0-9]+)?)[uUlLfFzZ]*")


def lex(src: str):
    """The tokens of a C++ source, without comments, preprocessor lines and literals' insides."""
    toks = []
    i, n = 0, len(src)
    line_start = True
    while i < n:
        c = src[i]
        if c == "\n":
            line_start = True
            i += 1
            continue
        if c in " \t\r\f\v":
            i += 1
            continue
        if src.startswith("//", i):
            j = src.find("\n", i)
            i = n if j < 0 else j
            continue
        if src.startswith("/*", i):
            j = src.find("*/", i + 2)
            i = n if j < 0 else j + 2
            continue
        if c == "#" and line_start:
            # a preprocessor line, with its continuations
            j = i
            while True:
                k = src.find("\n", j)
                if k < 0:
                    j = n
                    break
                if src[k - 1] == "\\" or (src[k - 1] == "\r" and src[k - 2] == "\\"):
                    j = k + 1
                    continue
                j = k
                break
            i = j
            continue
        line_start = False
        m = re.compile(r'(?:u8|u|U|L)?R"([^(\s]*)\(').match(src, i)
        if m:
            end = src.find(")" + m.group(1) + '"', m.end())
            j = n if end < 0 else end + len(m.group(1)) + 2
            toks.append(Tok("str", src[i:j], i))
            i = j
            continue
        m = re.compile(r"(?:u8|u|U|L)?(['\"])").match(src, i)
        if m and (m.start() == i) and (c in "'\"" or not ID_RE.match(src, i) or
                                       ID_RE.match(src, i).end() == m.end() - 1):
            q = m.group(1)
            j = m.end()
            while j < n and src[j] != q:
                j += 2 if src[j] == "\\" else 1
            j += 1
            toks.append(Tok("str", src[i:j], i))
            i = j
            continue
        if c.isdigit() or (c == "." and i + 1 < n and src[i + 1].isdigit()):
            m = NUM_RE.match(src, i)
            toks.append(Tok("num", m.group(0), i))
            i = m.end()
            continue
        m = ID_RE.match(src, i)
        if m:
            toks.append(Tok("id", m.group(0), i))
            i = m.end()
            continue
        for p in PUNCTS:
            if src.startswith(p, i):
                toks.append(Tok("punct", p, i))
                i += len(p)
                break
        else:
            i += 1
    return toks


# --- template brackets ---------------------------------------------------------------------

TEMPLATE_INSIDE = {"::", ",", "*", "&", "&&", "(", ")", "[", "]", "...", "<", ">", ">>", "-", "+"}
AFTER_TEMPLATE = {"(", "{", "::", ">", ">>", ",", ")", ";", "&", "&&", "*", "...", "[", "=", ":", "]", "}"}
TEMPLATE_WORDS = {"static_cast", "dynamic_cast", "reinterpret_cast", "const_cast", "template"}


def template_brackets(toks):
    """Indices of tokens that are template argument brackets (or >> closing two)."""
    marks = set()
    for i, t in enumerate(toks):
        if t.text != "<" or i == 0 or i in marks:
            continue
        prev = toks[i - 1]
        if prev.kind != "id" and prev.text != "template":
            continue
        if prev.text == "operator" or (i >= 2 and toks[i - 2].text == "operator"):
            continue
        depth = 1
        paren = 0
        j = i + 1
        ok = False
        inner = []
        while j < len(toks) and j - i < 80:
            tt = toks[j]
            if tt.text in (";", "{", "}", "&&", "||", "?", "==", "!=", "<=", ">=", "return") and paren == 0:
                break
            if tt.text in ("(", "["):
                paren += 1
            elif tt.text in (")", "]"):
                paren -= 1
                if paren < 0:
                    break
            elif tt.text == "<" and paren == 0:
                depth += 1
                inner.append(j)
            elif tt.text in (">", ">>") and paren == 0:
                depth -= 1 if tt.text == ">" else 2
                inner.append(j)
                if depth <= 0:
                    ok = True
                    break
            elif tt.kind == "punct" and tt.text not in TEMPLATE_INSIDE and paren == 0:
                break
            j += 1
        if not ok:
            continue
        nxt = toks[j + 1].text if j + 1 < len(toks) else ";"
        nxt_kind = toks[j + 1].kind if j + 1 < len(toks) else "punct"
        if prev.text in TEMPLATE_WORDS or prev.text.startswith("std") or nxt in AFTER_TEMPLATE or nxt_kind == "id":
            marks.add(i)
            marks.update(inner)
    return marks


# --- the function a return belongs to -------------------------------------------------------

CONTROL = {"if", "for", "while", "switch", "catch"}
SPECIFIERS = {"static", "inline", "constexpr", "virtual", "friend", "explicit", "consteval", "extern"}


def body_kinds(toks):
    """For each '{' index: 'bool', 'other', 'unknown' (a function body) or None (not one)."""
    kinds = {}
    for i, t in enumerate(toks):
        if t.text != "{":
            continue
        j = i - 1
        trailing = []
        # skip qualifiers and a trailing return type
        while j >= 0 and toks[j].text not in (")", ";", "{", "}"):
            trailing.append(toks[j].text)
            j -= 1
            if len(trailing) > 12:
                break
        if j < 0 or toks[j].text != ")":
            continue
        trailing.reverse()
        if trailing and not (trailing[0] in ("const", "noexcept", "override", "final", "->", "mutable")):
            continue
        # the parameter list's opening parenthesis
        depth = 0
        k = j
        while k >= 0:
            if toks[k].text == ")":
                depth += 1
            elif toks[k].text == "(":
                depth -= 1
                if depth == 0:
                    break
            k -= 1
        if k <= 0:
            continue
        before = toks[k - 1]
        if before.text in CONTROL:
            continue
        if "->" in trailing:
            rt = trailing[trailing.index("->") + 1:]
            kinds[i] = "bool" if rt == ["bool"] else "other"
            continue
        if before.text == "]" or before.text == ")":
            kinds[i] = "unknown"  # a lambda
            continue
        # the return type: the words before the name, back to the last ; { } or access label
        m = k - 2
        while m >= 0 and toks[m].text == "::" or (m >= 0 and toks[m].kind == "id" and m + 1 < len(toks)
                                                  and toks[m + 1].text == "::"):
            m -= 1
        words = []
        while m >= 0 and toks[m].text not in (";", "{", "}", ":", ")"):
            words.append(toks[m].text)
            m -= 1
        words = [w for w in reversed(words) if w not in SPECIFIERS and w not in ("[", "]", "nodiscard")]
        kinds[i] = "bool" if words == ["bool"] else "other"
    return kinds


# --- the mutants ---------------------------------------------------------------------------

REL_NEIGHBOURS = {"<": ("<=", ">"), "<=": ("<", ">="), ">": (">=", "<"), ">=": (">", "<=")}
VALUE_END = {")", "]"}
NOT_VALUE_WORDS = {"return", "case", "throw", "co_return", "co_yield", "else", "do", "sizeof", "new",
                   "delete", "operator", "typename", "decltype"}


def is_value_end(t: Tok) -> bool:
    if t.kind in ("num", "str"):
        return True
    if t.kind == "id":
        return t.text not in NOT_VALUE_WORDS
    return t.text in VALUE_END


def is_int_literal(t: Tok) -> bool:
    return t.kind == "num" and re.fullmatch(r"[0-9][0-9']*[uUlLzZ]*", t.text) is not None and not t.text.startswith("0") or (
        t.kind == "num" and t.text == "0")


def bump(num: str) -> str:
    m = re.fullmatch(r"([0-9']+)([uUlLzZ]*)", num)
    return str(int(m.group(1).replace("'", "")) + 1) + m.group(2)


def statement_end(toks, i):
    """Index of the ';' ending the statement that starts at token i (depth-aware)."""
    depth = 0
    j = i
    while j < len(toks):
        t = toks[j].text
        if t in ("(", "[", "{"):
            depth += 1
        elif t in (")", "]", "}"):
            depth -= 1
            if depth < 0:
                return None
        elif t == ";" and depth == 0:
            return j
        j += 1
    return None


BOOLISH_TOP = {"==", "!=", "<", ">", "<=", ">=", "&&", "||"}


def looks_boolean(toks, a, b, marks):
    """The returned expression toks[a:b] reads as a boolean: a literal, a comparison or a negation."""
    if b - a == 1 and toks[a].text in ("true", "false"):
        return True
    if toks[a].text == "!":
        return True
    depth = 0
    for j in range(a, b):
        t = toks[j].text
        if t in ("(", "[", "{"):
            depth += 1
        elif t in (")", "]", "}"):
            depth -= 1
        elif depth == 0 and t in BOOLISH_TOP and j not in marks:
            return True
        elif depth == 0 and t == "?":
            return False
    return False


def mutants_of(rel: str, src: str, ast_changes=None):
    """Every mutant of one file's text; ast_changes: the changes found in what the compiler
    sees of it (ast_changes_of), or None for the lexer's kinds only."""
    toks = lex(src)
    marks = template_brackets(toks)
    kinds = body_kinds(toks)
    # the innermost function body kind at each token
    stack = []
    body_at = [None] * len(toks)
    after_operator = set()
    for i, t in enumerate(toks):
        if t.text == "{":
            stack.append(kinds.get(i))
        elif t.text == "}":
            if stack:
                stack.pop()
        kind = None
        for s in reversed(stack):
            if s is not None:
                kind = s
                break
        body_at[i] = kind
        if t.text == "operator" and i + 1 < len(toks):
            after_operator.add(i + 1)
            if i + 2 < len(toks) and toks[i + 1].text in ("(", "["):
                after_operator.add(i + 2)

    out = []
    line_starts = [0]
    for m in re.finditer("\n", src):
        line_starts.append(m.end())
    import bisect

    def add(op, offset, original, replacement):
        ln = bisect.bisect_right(line_starts, offset) - 1
        start = line_starts[ln]
        end = src.find("\n", start)
        raw = src[start:(len(src) if end < 0 else end)].rstrip("\r")
        indent = len(raw) - len(raw.lstrip())
        col = offset - start + 1
        out.append(Mutant(rel, ln + 1, col, op, original, replacement, offset, raw.strip(),
                          raw_line_prefix=raw[:indent]))

    for i, t in enumerate(toks):
        if t.kind != "punct" and t.text != "return":
            continue
        if i in after_operator or i in marks:
            continue
        prev = toks[i - 1] if i > 0 else None
        nxt = toks[i + 1] if i + 1 < len(toks) else None
        s = t.text
        if s in REL_NEIGHBOURS:
            if prev is None or not is_value_end(prev) or nxt is None:
                continue
            for r in REL_NEIGHBOURS[s]:
                add(s, t.pos, s, r)
        elif s in ("==", "!="):
            add(s, t.pos, s, "!=" if s == "==" else "==")
        elif s in ("&&", "||"):
            if s == "&&":
                # an rvalue reference: after a type word, before a name that ends a declaration
                if prev is None or prev.text in ("auto", "const", ">", "(", ",") or \
                        (nxt is not None and nxt.text in (")", ",", "...", ">")):
                    continue
                if prev.kind == "id" and nxt is not None and nxt.kind == "id" and i + 2 < len(toks) and \
                        toks[i + 2].text in (")", ",", "=", ";", ":"):
                    continue
            add(s, t.pos, s, "||" if s == "&&" else "&&")
        elif s in ("+", "-"):
            if prev is None or not is_value_end(prev):
                continue
            if prev.kind == "str" or (nxt is not None and nxt.kind == "str"):
                continue  # a string joined: "-" does not build
            other = "-" if s == "+" else "+"
            add(s, t.pos, s, other)
            if nxt is not None and nxt.kind == "num" and nxt.text == "1":
                after = toks[i + 2] if i + 2 < len(toks) else None
                # only where "1" is the whole right operand
                if after is not None and after.text in (")", ";", ",", "]", "}", "<", ">", "<=", ">=", "==",
                                                        "!=", "&&", "||", "?", ":", "+", "-"):
                    add(s + "1", t.pos, src[t.pos:nxt.pos + 1], "")
        elif s in ("+=", "-="):
            add(s, t.pos, s, "-=" if s == "+=" else "+=")
        elif s in ("*", "/"):
            if nxt is not None and is_int_literal(nxt) and prev is not None and is_value_end(prev):
                add(s + "k", nxt.pos, nxt.text, bump(nxt.text))
            if s == "*" and prev is not None and is_int_literal(prev) and nxt is not None and \
                    (i < 2 or toks[i - 2].text not in ("*", "/", "%")):
                add("k*", prev.pos, prev.text, bump(prev.text))
        elif s in ("*=", "/="):
            if nxt is not None and is_int_literal(nxt):
                add(s + "k", nxt.pos, nxt.text, bump(nxt.text))
        elif s == "!":
            add("!", t.pos, "!", "")
        elif s == "return":
            kind = body_at[i]
            end = statement_end(toks, i + 1)
            if end is None or end == i + 1 or kind == "other":
                continue
            if kind == "bool" or (kind in (None, "unknown") and looks_boolean(toks, i + 1, end, marks)):
                a, b = toks[i + 1].pos, toks[end].pos
                expr = src[a:b].rstrip()
                if toks[i + 1].text == "!" and end - i == 3:
                    continue  # "return !x;": the dropped ! covers it
                if expr == "true":
                    add("return", a, "true", "false")
                elif expr == "false":
                    add("return", a, "false", "true")
                else:
                    add("return", a, expr, "!(" + expr + ")")

    # integer literals one up and one down
    rows = initializer_braces(toks)
    skip = no_literal_regions(toks)
    brace_stack = []
    for i, t in enumerate(toks):
        if t.text == "{":
            brace_stack.append(i)
        elif t.text == "}":
            if brace_stack:
                brace_stack.pop()
        if t.kind != "num" or i in skip or (i > 0 and toks[i - 1].text == "operator"):
            continue
        steps = literal_steps(t.text)
        if not steps:
            continue
        in_row = bool(brace_stack) and brace_stack[-1] in rows
        prev = toks[i - 1] if i > 0 else None
        for sign, r in steps:
            if sign == "-" and t.text == "1" and prev is not None and prev.text in ("+", "-") and i >= 2 and \
                    is_value_end(toks[i - 2]):
                continue  # x + 1 to x + 0: the dropped "+ 1" is that mutant
            add(("row k" if in_row else "k") + sign + "1", t.pos, t.text, r)

    for op, offset, original, replacement in sorted(ast_changes or [], key=lambda c: (c[1], c[0], c[3])):
        if src[offset:offset + len(original)] == original:
            add(op, offset, original, replacement)

    # one mutant for one change: a change two kinds make stays with the first kind
    unique = []
    made = set()
    for m in out:
        k = (m.offset, m.original, m.replacement)
        if k not in made:
            made.add(k)
            unique.append(m)
    out = unique
    # identical lines share a key: number their copies in the file's order
    seen = Counter(m.key for m in out)
    copies = Counter()
    numbered = []
    for m in out:
        if seen[m.key] > 1:
            copies[m.key] += 1
            m = replace(m, copy=copies[m.key])
        numbered.append(m)
    return numbered


def source_files(root: Path, folders=FOLDERS):
    """The folders' sources: each folder's own files and those of its subfolders not listed."""
    files = []
    for f in folders:
        for p in sorted((root / f).rglob("*")):
            if p.suffix not in (".cpp", ".h") or not p.is_file():
                continue
            rel = p.relative_to(root).as_posix()
            if folder_of(rel) == f:
                files.append(rel)
    return files


def folder_of(rel: str) -> str:
    best = ""
    for f in FOLDERS:
        if rel.startswith(f + "/") and len(f) > len(best):
            best = f
    return best


def generate(root: Path, folders=FOLDERS, ast=True, jobs=3, quiet=False):
    """Every mutant of the folders' sources. With ast, the kinds that need types too (each .cpp
    file read by the compiler's library, the answers kept by content in build/mutation)."""
    files = source_files(root, folders)
    changes = ast_changes(root, [f for f in files if f.endswith(".cpp")], jobs, quiet) if ast else {}
    result = []
    for rel in files:
        src = (root / rel).read_bytes().decode("latin-1")
        result.extend(mutants_of(rel, src, changes.get(rel)))
    return result


# --- the integer literals -----------------------------------------------------------------------

def literal_steps(text: str):
    """An integer literal's two neighbours, written as it is written: [("+", k + 1), ("-", k - 1)].
    Zero gets -1 only where it is a plain decimal; a floating literal gets none."""
    m = re.fullmatch(r"(0[xX]|0[bB])([0-9a-fA-F']+)([uUlLzZ]*)", text)
    if m:
        prefix, digits, suffix = m.groups()
        base = 16 if prefix in ("0x", "0X") else 2
        plain = digits.replace("'", "")
        try:
            v = int(plain, base)
        except ValueError:
            return []
        upper = any(c in "ABCDEF" for c in plain)

        def form(n):
            d = format(n, "x" if base == 16 else "b")
            d = d.upper() if upper else d
            return prefix + d.rjust(len(plain), "0") + suffix
        return [("+", form(v + 1))] + ([("-", form(v - 1))] if v > 0 else [])
    m = re.fullmatch(r"([1-9][0-9']*|0)([uUlLzZ]*)", text)
    if not m:
        return []
    v = int(m.group(1).replace("'", ""))
    suffix = m.group(2)
    if v == 0:
        return [("+", "1" + suffix)] + ([("-", "-1")] if not suffix else [])
    return [("+", str(v + 1) + suffix), ("-", str(v - 1) + suffix)]


def initializer_braces(toks):
    """Indices of '{' that open a brace list of values (an initializer, a table row)."""
    rows = set()
    for i, t in enumerate(toks):
        if t.text != "{" or i == 0:
            continue
        prev = toks[i - 1]
        before = toks[i - 2].text if i >= 2 else ""
        if prev.text in ("=", ",", "{", "(", "return", "[", "?", ":") and not (prev.text == ":" and before == ")"):
            rows.add(i)
        elif prev.kind == "id" and prev.text not in ("else", "do", "try", "const", "override", "final",
                                                     "noexcept", "mutable") and \
                before not in ("struct", "class", "union", "enum", "namespace", ")"):
            rows.add(i)
        elif prev.text == ">":
            rows.add(i)
    return rows


def no_literal_regions(toks):
    """Indices of literals that are no value of the player's program: static_assert's and alignas'
    arguments, an assert's (compiled out of the optimised build) and a keyword counter's (compiled
    out of every build but the test trees' that count), a pure virtual function's "= 0"."""
    out = set()
    for i, t in enumerate(toks):
        if t.text == "0" and 2 <= i < len(toks) - 1 and toks[i - 1].text == "=" and toks[i + 1].text == ";" and \
                toks[i - 2].text in (")", "const", "override", "final", "noexcept"):
            out.add(i)
        if (t.text in ("static_assert", "alignas", "assert") or t.text.startswith("VDR_KEYWORD_")) and \
                i + 1 < len(toks) and toks[i + 1].text == "(":
            depth = 0
            for j in range(i + 1, len(toks)):
                if toks[j].text == "(":
                    depth += 1
                elif toks[j].text == ")":
                    depth -= 1
                    if depth == 0:
                        break
                out.add(j)
    return out


# --- the kinds that need types ---------------------------------------------------------------------

# calls whose two arguments are the same whichever comes first
COMMUTATIVE = {"min", "max", "swap", "minmax", "hypot", "gcd", "lcm"}
STATEMENT_PARENTS = {"CompoundStmt", "CaseStmt", "DefaultStmt", "IfStmt", "WhileStmt", "ForStmt", "DoStmt",
                     "LabelStmt", "CXXForRangeStmt"}
FUNCTION_KINDS = {"FunctionDecl", "CXXMethod", "Constructor", "Destructor", "ConversionFunction",
                  "LambdaExpr", "FunctionTemplate"}
CALL_HEAD = re.compile(r"\s*(?:::)?\s*[A-Za-z_~][\w\s:.\->\[\]<>,*&]*")


def _neighbours(names, name):
    order = list(dict.fromkeys(names))
    if name not in order:
        return []
    i = order.index(name)
    return [order[j] for j in (i - 1, i + 1) if 0 <= j < len(order)]


def ast_changes_of(src: str, nodes):
    """The changes of the typed kinds in one file, from its walk (mutation_ast.parse): a list of
    (kind, offset, original text, replacement)."""
    out = []
    for idx, n in enumerate(nodes):
        info = n.info
        if n.kind == "CallExpr" and n.start >= 0:
            name = n.spelling
            args = info.get("args") or []
            params = info.get("params")
            if name == "operator()" and params is not None and len(args) == len(params) + 1:
                args = args[1:]  # a lambda's or a function object's call: its first argument is the object
                name = ""
            if not name.startswith("operator") and name not in COMMUTATIVE:
                for i in range(len(args) - 1):
                    (s1, e1, t1), (s2, e2, t2) = args[i], args[i + 1]
                    if s1 < 0 or s2 < 0 or e1 > s2 or src[e1:s2].strip() != ",":
                        continue
                    if params is not None and i + 1 < len(params):
                        same = params[i] == params[i + 1]
                    else:
                        same = t1 == t2 and "type-parameter" not in t1 and t1 != ""
                    a, b = src[s1:e1], src[s2:e2]
                    if same and a != b:
                        out.append(("swap", s1, src[s1:e2], b + src[e1:s2] + a))
            # a call standing alone as a statement
            p = n.parent
            while p >= 0 and nodes[p].kind == "UnexposedExpr" and (nodes[p].start, nodes[p].end) == (n.start, n.end):
                p = nodes[p].parent
            text = src[n.start:n.end]
            if p >= 0 and nodes[p].kind in STATEMENT_PARENTS and text.endswith(")") and "(" in text and \
                    src[n.end:].lstrip().startswith(";") and CALL_HEAD.fullmatch(text[:text.index("(")]) and \
                    "=" not in text[:text.index("(")]:
                out.append(("call", n.start, text, ""))
        elif n.kind == "InitListExpr" and n.start >= 0 and info.get("fields"):
            fields = info["fields"]
            kids = []
            for c in n.children:
                if nodes[c].start < 0:
                    break
                kids.append(nodes[c])
            if len(kids) > len(fields) or any(src[k.start] == "." for k in kids):
                continue
            for i in range(len(kids) - 1):
                a, b = kids[i], kids[i + 1]
                if fields[i][1] == fields[i + 1][1] and a.end <= b.start and src[a.end:b.start].strip() == "," and \
                        src[a.start:a.end] != src[b.start:b.end]:
                    out.append(("swap", a.start, src[a.start:b.end],
                                src[b.start:b.end] + src[a.end:b.start] + src[a.start:a.end]))
        elif n.kind == "MemberRefExpr" and n.loc >= 0 and "member" in info:
            name = info["member"]
            end = n.loc + len(name)
            if src[n.loc:end] != name or (end < len(src) and (src[end].isalnum() or src[end] == "_")):
                continue
            before = src[:n.loc].rstrip()
            if not (before.endswith(".") or before.endswith("->")):
                continue  # this's own member, written without the access
            same = [m[0] for m in info["members"] if m[1] == info["member_kind"] and m[2] == info["type"]
                    and not m[3] and m[0] and not m[0].startswith("operator")]
            for r in _neighbours(same, name):
                out.append(("member", n.loc, name, r))
        elif n.kind == "DeclRefExpr" and n.loc >= 0 and "enumerator" in info:
            name = info["enumerator"]
            end = n.loc + len(name)
            if src[n.loc:end] != name or (end < len(src) and (src[end].isalnum() or src[end] == "_")):
                continue
            labels = set()
            line_start = src.rfind("\n", 0, n.loc) + 1
            if re.search(r"\bcase\s+(?:[\w:]*::)?$", src[line_start:n.loc]):
                # a case label: a neighbour that labels another case of the switch does not build
                p = n.parent
                while p >= 0 and nodes[p].kind != "SwitchStmt":
                    p = nodes[p].parent
                if p >= 0:
                    labels = set(re.findall(r"\bcase\s+(?:[\w:]*::)?(\w+)\s*:", src[nodes[p].start:nodes[p].end]))
            for r in _neighbours(info["enum"], name):
                if r not in labels:
                    out.append(("enum", n.loc, name, r))
        elif n.kind == "IfStmt" and len(n.children) >= 2:
            last, prev = nodes[n.children[-1]], nodes[n.children[-2]]
            if last.start < 0 or prev.end < 0 or prev.end > last.start:
                continue
            els = [t for t in lex(src[prev.end:last.start]) if t.text == "else"]
            if len(els) == 1:
                start = prev.end + els[0].pos
                out.append(("else", start, src[start:last.end], ""))
        elif n.kind == "ReturnStmt" and not n.children and n.start >= 0 and src[n.start:n.end] == "return":
            p = nodes[n.parent] if n.parent >= 0 else None
            if p is not None and p.kind == "CompoundStmt" and p.children and p.children[-1] == idx and \
                    p.parent >= 0 and nodes[p.parent].kind in FUNCTION_KINDS:
                continue  # its function's last statement: deleting it changes nothing
            out.append(("return;", n.start, "return", ""))
    return out


def typed_mutants_of(rel: str, src: str, args=("-x", "c++", "-std=c++20")):
    """Every mutant of a text the compiler reads on its own (the generator's own tests)."""
    import mutation_ast
    f = mutation_ast.parse("/tmp/" + Path(rel).name, list(args), src.encode("latin-1"))
    if f.errors:
        raise ValueError("; ".join(f.errors))
    return mutants_of(rel, src, ast_changes_of(src, f.nodes))


def compile_db(root: Path):
    """Each .cpp file's compile flags, from a build tree configured file by file (made once)."""
    db = root / "build" / "mutation" / "ccdb"
    path = db / "compile_commands.json"
    if not path.exists():
        subprocess.run(["cmake", "-S", str(root), "-B", str(db), "-GNinja", "-DCMAKE_BUILD_TYPE=Release",
                        "-DVDR_UNITY=OFF", "-DVDR_BENCH=OFF", "-DBUILD_SHARED_LIBS=ON",
                        "-DCMAKE_C_COMPILER=clang", "-DCMAKE_CXX_COMPILER=clang++"],
                       check=True, stdout=subprocess.DEVNULL)
    flags = {}
    for e in json.loads(path.read_text()):
        f = Path(e["file"])
        try:
            rel = f.resolve().relative_to(root.resolve()).as_posix()
        except ValueError:
            continue
        if rel in flags:
            continue
        argv = shlex.split(e["command"]) if "command" in e else list(e["arguments"])
        args, skip = [], False
        for a in argv[1:]:
            if skip:
                skip = False
                continue
            if a in ("-o", "-c"):
                skip = True
                continue
            if a == e["file"]:
                continue
            args.append(a)
        flags[rel] = (e["directory"], args)
    return flags


def _sha(path: Path) -> str:
    try:
        return hashlib.sha1(path.read_bytes()).hexdigest()
    except OSError:
        return ""


def _walk_one(job):
    root, rel, directory, args = job
    import mutation_ast  # noqa: E402 (only the walking processes load the compiler's library)
    os.chdir(directory)
    f = mutation_ast.parse(str(Path(root) / rel), args)
    src = (Path(root) / rel).read_bytes().decode("latin-1")
    deps = sorted({p for p in f.includes if p.startswith(str(root) + "/")})
    return rel, ast_changes_of(src, f.nodes), deps, f.errors


def ast_changes(root: Path, files, jobs=3, quiet=False):
    """The typed kinds' changes of each file, kept by the content of the file and of every file
    of the tree it includes (build/mutation/ast_cache.json), so only changed files are read again."""
    cache_path = root / "build" / "mutation" / "ast_cache.json"
    cache = json.loads(cache_path.read_text()) if cache_path.exists() else {}
    flags = compile_db(root)
    shas = {}

    def sha(p):
        if p not in shas:
            shas[p] = _sha(Path(p))
        return shas[p]
    result, todo = {}, []
    for rel in files:
        if rel not in flags:
            continue
        entry = cache.get(rel)
        if entry and entry["sha"] == sha(str(root / rel)) and entry["flags"] == flags[rel][1] and \
                all(sha(p) == h for p, h in entry["deps"].items()):
            result[rel] = [tuple(c) for c in entry["changes"]]
        else:
            todo.append((str(root), rel, flags[rel][0], flags[rel][1]))
    if todo:
        import sys
        if not quiet:
            print(f"reading {len(todo)} files as the compiler sees them ({jobs} at a time)", file=sys.stderr, flush=True)
        sys.path.insert(0, str(Path(__file__).resolve().parent))
        if jobs > 1:
            import multiprocessing
            with multiprocessing.get_context("fork").Pool(jobs) as pool:
                walked = pool.map(_walk_one, todo, chunksize=1)
        else:
            walked = [_walk_one(j) for j in todo]
        for rel, changes, deps, errors in walked:
            if errors and not quiet:
                print(f"{rel}: the compiler's walk met errors, its typed kinds may be short: {errors[0]}",
                      file=sys.stderr)
            result[rel] = [tuple(c) for c in changes]
            cache[rel] = {"sha": sha(str(root / rel)), "flags": flags[rel][1],
                          "deps": {p: sha(p) for p in deps}, "changes": changes}
        cache_path.parent.mkdir(parents=True, exist_ok=True)
        cache_path.write_text(json.dumps(cache))
    return result
