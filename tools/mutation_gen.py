#!/usr/bin/env python3
"""The generated mutants: one single change per operator occurrence in the rules' sources.

A hand-picked list of wrong rules measures the list. This module walks the sources and makes
one mutant per occurrence of an operator a slip could change:

  relational    <  to <= and >,   <= to < and >=,   > to >= and <,   >= to > and <=
  equality      == and != swapped
  arithmetic    binary + and - swapped (+= and -= too)
  constant      * k, k *, / k (k an integer literal): k becomes k + 1
  off by one    + 1 and - 1 dropped
  negation      a unary ! dropped
  logic         && and || swapped
  return        a boolean function's returned value negated

The walk is lexer-aware: it skips comments, string and character literals, preprocessor lines
(includes and macros), template argument lists' angle brackets, ->, << and >>, and everything
after the word operator. A mutant is named by its file, line, column, operator and replacement;
its key for the list of equivalents (tools/mutation_equivalents.txt) is the file, the line's text
without its indentation, the column within that text and the change, so a key stays good while
lines above it move. Where a file holds the same line more than once (`return false;`), each of
its mutants' keys ends in "#n", the line's place among its copies in the file, so that a result or
an entry in the list of equivalents stands for one line and never for all of its copies.
"""

import re
from collections import Counter
from dataclasses import dataclass, replace
from pathlib import Path

# Each folder, in the order the report lists them.
FOLDERS = [
    "game/map/rules", "game/map/ai", "game/map/script", "game/map/events", "game/data",
    "game/intermission", "game/story", "game/adventure", "game/battle_demo", "game/map/states",
    "engine/files",
]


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
        return f"{self.file}:{self.line}:{self.col}:{self.original}->{self.replacement}"

    @property
    def key(self) -> str:
        stripped_col = self.col - (len(self.raw_line_prefix))
        key = f"{self.file}|{self.text}|{stripped_col}|{self.original}->{self.replacement}"
        return f"{key}#{self.copy}" if self.copy else key

    raw_line_prefix: str = ""
    # the line's place (1, 2, ...) among identical lines of the file; 0 for a line found once
    copy: int = 0

    def folder(self) -> str:
        best = ""
        for f in FOLDERS:
            if self.file.startswith(f + "/") and len(f) > len(best):
                best = f
        return best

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


def mutants_of(rel: str, src: str):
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
    files = []
    for f in folders:
        for p in sorted((root / f).glob("*")):
            if p.suffix in (".cpp", ".h") and p.is_file():
                files.append(p.relative_to(root).as_posix())
    return files


def generate(root: Path, folders=FOLDERS):
    """Every mutant of the folders' sources (each folder's own files, not its subfolders')."""
    result = []
    for rel in source_files(root, folders):
        src = (root / rel).read_bytes().decode("latin-1")
        result.extend(mutants_of(rel, src))
    return result
