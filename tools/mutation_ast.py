#!/usr/bin/env python3
"""What the compiler sees of one source file, for the mutants that need types: a small binding
of the compiler's C interface (libclang, installed with clang), read through ctypes.

The generator asks it for the main file's calls (with the types their parameters and arguments
have), member accesses (with the members of the same class and type), names of enumerators
(with their enum's order), statements that are a call standing alone, and else branches. Only
the file's own text is walked: whatever comes from a header is stepped over.
"""

import ctypes
import ctypes.util
import glob
import os
from dataclasses import dataclass, field


class CXString(ctypes.Structure):
    _fields_ = [("data", ctypes.c_void_p), ("flags", ctypes.c_uint)]


class CXCursor(ctypes.Structure):
    _fields_ = [("kind", ctypes.c_int), ("xdata", ctypes.c_int), ("data", ctypes.c_void_p * 3)]


class CXType(ctypes.Structure):
    _fields_ = [("kind", ctypes.c_int), ("data", ctypes.c_void_p * 2)]


class CXSourceLocation(ctypes.Structure):
    _fields_ = [("ptr", ctypes.c_void_p * 2), ("int_data", ctypes.c_uint)]


class CXSourceRange(ctypes.Structure):
    _fields_ = [("ptr", ctypes.c_void_p * 2), ("begin", ctypes.c_uint), ("end", ctypes.c_uint)]


class CXUnsavedFile(ctypes.Structure):
    _fields_ = [("filename", ctypes.c_char_p), ("contents", ctypes.c_char_p), ("length", ctypes.c_ulong)]


VISITOR = ctypes.CFUNCTYPE(ctypes.c_int, CXCursor, CXCursor, ctypes.py_object)
FIELD_VISITOR = ctypes.CFUNCTYPE(ctypes.c_int, CXCursor, ctypes.py_object)
INCLUSION_VISITOR = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.POINTER(CXSourceLocation), ctypes.c_uint,
                                     ctypes.py_object)
BREAK, CONTINUE, RECURSE = 0, 1, 2


def _find_library():
    for name in ("clang", "clang-14", "clang-15", "clang-16"):
        found = ctypes.util.find_library(name)
        if found:
            return found
    candidates = sorted(glob.glob("/usr/lib/llvm-*/lib/libclang.so*") + glob.glob("/usr/lib/*/libclang-*.so*"))
    if not candidates:
        raise RuntimeError("libclang not found (it comes with clang; the sanitizer builds need clang too)")
    return candidates[-1]


_LIB = None


def lib():
    global _LIB
    if _LIB is not None:
        return _LIB
    c = ctypes.CDLL(_find_library())
    sig = {
        "clang_createIndex": (ctypes.c_void_p, [ctypes.c_int, ctypes.c_int]),
        "clang_parseTranslationUnit2": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p,
                                                        ctypes.POINTER(ctypes.c_char_p), ctypes.c_int,
                                                        ctypes.POINTER(CXUnsavedFile), ctypes.c_uint,
                                                        ctypes.c_uint, ctypes.POINTER(ctypes.c_void_p)]),
        "clang_disposeTranslationUnit": (None, [ctypes.c_void_p]),
        "clang_disposeIndex": (None, [ctypes.c_void_p]),
        "clang_getTranslationUnitCursor": (CXCursor, [ctypes.c_void_p]),
        "clang_visitChildren": (ctypes.c_uint, [CXCursor, VISITOR, ctypes.py_object]),
        "clang_getCursorKind": (ctypes.c_int, [CXCursor]),
        "clang_getCursorKindSpelling": (CXString, [ctypes.c_int]),
        "clang_getTypeKindSpelling": (CXString, [ctypes.c_int]),
        "clang_getCursorSpelling": (CXString, [CXCursor]),
        "clang_getCursorUSR": (CXString, [CXCursor]),
        "clang_getCString": (ctypes.c_char_p, [CXString]),
        "clang_disposeString": (None, [CXString]),
        "clang_getCursorExtent": (CXSourceRange, [CXCursor]),
        "clang_getCursorLocation": (CXSourceLocation, [CXCursor]),
        "clang_getRangeStart": (CXSourceLocation, [CXSourceRange]),
        "clang_getRangeEnd": (CXSourceLocation, [CXSourceRange]),
        "clang_getFileLocation": (None, [CXSourceLocation, ctypes.POINTER(ctypes.c_void_p),
                                         ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint),
                                         ctypes.POINTER(ctypes.c_uint)]),
        "clang_getSpellingLocation": (None, [CXSourceLocation, ctypes.POINTER(ctypes.c_void_p),
                                             ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint),
                                             ctypes.POINTER(ctypes.c_uint)]),
        "clang_Location_isFromMainFile": (ctypes.c_int, [CXSourceLocation]),
        "clang_getCursorReferenced": (CXCursor, [CXCursor]),
        "clang_getCursorSemanticParent": (CXCursor, [CXCursor]),
        "clang_getCursorType": (CXType, [CXCursor]),
        "clang_getCanonicalType": (CXType, [CXType]),
        "clang_getPointeeType": (CXType, [CXType]),
        "clang_getTypeSpelling": (CXString, [CXType]),
        "clang_getTypeDeclaration": (CXCursor, [CXType]),
        "clang_isConstQualifiedType": (ctypes.c_uint, [CXType]),
        "clang_Type_visitFields": (ctypes.c_uint, [CXType, FIELD_VISITOR, ctypes.py_object]),
        "clang_Cursor_getNumArguments": (ctypes.c_int, [CXCursor]),
        "clang_Cursor_getArgument": (CXCursor, [CXCursor, ctypes.c_uint]),
        "clang_Cursor_isNull": (ctypes.c_int, [CXCursor]),
        "clang_CXXMethod_isStatic": (ctypes.c_uint, [CXCursor]),
        "clang_isCursorDefinition": (ctypes.c_uint, [CXCursor]),
        "clang_getCursorDefinition": (CXCursor, [CXCursor]),
        "clang_getCanonicalCursor": (CXCursor, [CXCursor]),
        "clang_getEnumConstantDeclValue": (ctypes.c_longlong, [CXCursor]),
        "clang_getNumDiagnostics": (ctypes.c_uint, [ctypes.c_void_p]),
        "clang_getDiagnostic": (ctypes.c_void_p, [ctypes.c_void_p, ctypes.c_uint]),
        "clang_getDiagnosticSeverity": (ctypes.c_int, [ctypes.c_void_p]),
        "clang_formatDiagnostic": (CXString, [ctypes.c_void_p, ctypes.c_uint]),
        "clang_disposeDiagnostic": (None, [ctypes.c_void_p]),
        "clang_getFileName": (CXString, [ctypes.c_void_p]),
        "clang_getInclusions": (None, [ctypes.c_void_p, INCLUSION_VISITOR, ctypes.py_object]),
    }
    for name, (res, args) in sig.items():
        f = getattr(c, name)
        f.restype, f.argtypes = res, args
    _LIB = c
    return c


def _s(cx: CXString) -> str:
    c = lib()
    v = c.clang_getCString(cx)
    c.clang_disposeString(cx)
    return v.decode("utf-8", "replace") if v else ""


_KINDS = None
_TYPE_KINDS = None


class _KindNames(dict):
    """Cursor kinds' names, asked for as they are met (the interface has no list of them)."""

    def __missing__(self, k):
        self[k] = _s(lib().clang_getCursorKindSpelling(k))
        return self[k]

    def get(self, k, default=None):
        return self[k]


def kind_names():
    global _KINDS
    if _KINDS is None:
        _KINDS = _KindNames()
    return _KINDS


def type_kind_name(k: int) -> str:
    global _TYPE_KINDS
    if _TYPE_KINDS is None:
        _TYPE_KINDS = {}
    if k not in _TYPE_KINDS:
        _TYPE_KINDS[k] = _s(lib().clang_getTypeKindSpelling(k))
    return _TYPE_KINDS[k]


def _offset(loc: CXSourceLocation, spelling=False):
    f = ctypes.c_void_p()
    line, col, off = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
    (lib().clang_getSpellingLocation if spelling else lib().clang_getFileLocation)(
        loc, ctypes.byref(f), ctypes.byref(line), ctypes.byref(col), ctypes.byref(off))
    return f.value, off.value


def _type_name(t: CXType) -> str:
    """A type's canonical spelling without a reference or a top-level const."""
    c = lib()
    if type_kind_name(t.kind) in ("LValueReference", "RValueReference"):
        t = c.clang_getPointeeType(t)
    canonical = c.clang_getCanonicalType(t)
    name = _s(c.clang_getTypeSpelling(canonical))
    if c.clang_isConstQualifiedType(canonical):
        # only the type's own const: "const char *" is a pointer to const, and stays
        if name.endswith(" const"):
            name = name[:-len(" const")]
        elif name.startswith("const ") and type_kind_name(canonical.kind) != "Pointer":
            name = name[len("const "):]
    return name


def _is_null(cur: CXCursor) -> bool:
    return bool(lib().clang_Cursor_isNull(cur))


def _children(cur: CXCursor):
    out = []

    def visit(child, parent, data):
        out.append(CXCursor(child.kind, child.xdata, (ctypes.c_void_p * 3)(*child.data)))
        return CONTINUE
    lib().clang_visitChildren(cur, VISITOR(visit), None)
    return out


# --- what a file's walk gives the generator ---------------------------------------------------

@dataclass
class Node:
    kind: str
    start: int  # offset of the first character
    end: int  # offset past the last character
    loc: int  # the cursor's own place (a member's or a name's first character)
    parent: int  # index of the parent node, -1 at the top
    spelling: str = ""
    children: list = field(default_factory=list)
    # what the kind needs: see File
    info: dict = field(default_factory=dict)


@dataclass
class File:
    nodes: list
    errors: list  # the compiler's errors, when it could not read the file
    includes: list  # the files the walk read, for the cache


class _Walk:
    def __init__(self, tu, main_path):
        self.c = lib()
        self.names = kind_names()
        self.tu = tu
        self.nodes = []
        self.main_file = None
        self.classes = {}  # USR -> [(name, kind, type, static)]
        self.enums = {}  # USR -> [names]
        self.records = {}  # canonical type -> [(name, type)] or None

    def class_members(self, cls: CXCursor):
        """The class's fields (an instantiated template's too) and methods, in declaration order."""
        usr = _s(self.c.clang_getCursorUSR(cls))
        if usr in self.classes:
            return self.classes[usr]
        c = self.c
        members = []
        definition = c.clang_getCursorDefinition(cls)
        if not _is_null(definition):
            for ch in _children(definition):
                k = self.names.get(ch.kind, "")
                if k == "FieldDecl":
                    members.append((_s(c.clang_getCursorSpelling(ch)), "field",
                                    _s(c.clang_getTypeSpelling(c.clang_getCanonicalType(c.clang_getCursorType(ch)))),
                                    False))
                elif k == "CXXMethod":
                    members.append((_s(c.clang_getCursorSpelling(ch)), "method",
                                    _s(c.clang_getTypeSpelling(c.clang_getCanonicalType(c.clang_getCursorType(ch)))),
                                    bool(c.clang_CXXMethod_isStatic(ch))))
        if not any(m[1] == "field" for m in members):
            # an instantiated template's fields are not among the children the walk is shown
            fields = self.record_fields(c.clang_getCursorType(cls)) or []
            members = [(n, "field", t, False) for n, t in fields] + members
        self.classes[usr] = members
        return members

    def enum_constants(self, enum: CXCursor):
        usr = _s(self.c.clang_getCursorUSR(enum))
        if usr not in self.enums:
            self.enums[usr] = [_s(self.c.clang_getCursorSpelling(ch)) for ch in _children(enum)
                               if self.names.get(ch.kind) == "EnumConstantDecl"]
        return self.enums[usr]

    def record_fields(self, t: CXType):
        key = _s(self.c.clang_getTypeSpelling(self.c.clang_getCanonicalType(t)))
        if key in self.records:
            return self.records[key]
        out = []

        def visit(ch, data):
            out.append((_s(self.c.clang_getCursorSpelling(ch)),
                        _s(self.c.clang_getTypeSpelling(self.c.clang_getCanonicalType(self.c.clang_getCursorType(ch))))))
            return CONTINUE
        decl = self.c.clang_getTypeDeclaration(self.c.clang_getCanonicalType(t))
        kind = self.names.get(decl.kind, "")
        if kind in ("StructDecl", "ClassDecl"):
            self.c.clang_Type_visitFields(self.c.clang_getCanonicalType(t), FIELD_VISITOR(visit), None)
            self.records[key] = out
        else:
            self.records[key] = None
        return self.records[key]

    def add(self, cur: CXCursor, parent: int) -> int:
        c = self.c
        ext = c.clang_getCursorExtent(cur)
        f1, start = _offset(c.clang_getRangeStart(ext))
        f2, end = _offset(c.clang_getRangeEnd(ext))
        f3, loc = _offset(c.clang_getCursorLocation(cur))
        kind = self.names.get(cur.kind, str(cur.kind))
        if f1 != self.main_file or f2 != self.main_file:
            start, end = -1, -1
        if f3 != self.main_file:
            loc = -1
        node = Node(kind, start, end, loc, parent)
        info = node.info
        if kind in ("MemberRefExpr", "DeclRefExpr", "CallExpr", "InitListExpr"):
            node.spelling = _s(c.clang_getCursorSpelling(cur))
        if kind == "MemberRefExpr":
            ref = c.clang_getCursorReferenced(cur)
            rk = self.names.get(ref.kind, "")
            if rk in ("FieldDecl", "CXXMethod"):
                cls = c.clang_getCursorSemanticParent(ref)
                info["member"] = _s(c.clang_getCursorSpelling(ref))
                info["member_kind"] = "field" if rk == "FieldDecl" else "method"
                info["type"] = _s(c.clang_getTypeSpelling(c.clang_getCanonicalType(c.clang_getCursorType(ref))))
                info["members"] = self.class_members(cls)
        elif kind == "DeclRefExpr":
            ref = c.clang_getCursorReferenced(cur)
            if self.names.get(ref.kind) == "EnumConstantDecl":
                info["enumerator"] = _s(c.clang_getCursorSpelling(ref))
                info["enum"] = self.enum_constants(c.clang_getCursorSemanticParent(ref))
        elif kind == "CallExpr":
            ref = c.clang_getCursorReferenced(cur)
            params = None
            if not _is_null(ref) and self.names.get(ref.kind) in ("FunctionDecl", "CXXMethod", "Constructor",
                                                                  "ConversionFunction"):
                n = c.clang_Cursor_getNumArguments(ref)
                if n >= 0:
                    params = [_type_name(c.clang_getCursorType(c.clang_Cursor_getArgument(ref, i))) for i in range(n)]
                info["callee_kind"] = self.names.get(ref.kind)
            info["params"] = params
            n = c.clang_Cursor_getNumArguments(cur)
            args = []
            for i in range(max(n, 0)):
                a = c.clang_Cursor_getArgument(cur, i)
                aext = c.clang_getCursorExtent(a)
                fa, s = _offset(c.clang_getRangeStart(aext))
                fb, e = _offset(c.clang_getRangeEnd(aext))
                ok = fa == self.main_file and fb == self.main_file and e > s
                args.append((s if ok else -1, e if ok else -1, self.arg_type(a)))
            info["args"] = args
        elif kind == "InitListExpr":
            info["fields"] = self.record_fields(c.clang_getCursorType(cur))
        self.nodes.append(node)
        return len(self.nodes) - 1

    def arg_type(self, a: CXCursor) -> str:
        """The type an argument has before the call's implicit conversions."""
        c = self.c
        ext = c.clang_getCursorExtent(a)
        span = (_offset(c.clang_getRangeStart(ext))[1], _offset(c.clang_getRangeEnd(ext))[1])
        cur = a
        while self.names.get(cur.kind) == "UnexposedExpr":
            kids = _children(cur)
            if len(kids) != 1:
                break
            kext = c.clang_getCursorExtent(kids[0])
            if (_offset(c.clang_getRangeStart(kext))[1], _offset(c.clang_getRangeEnd(kext))[1]) != span:
                break
            cur = kids[0]
        return _type_name(c.clang_getCursorType(cur))

    def run(self):
        c = self.c
        top = c.clang_getTranslationUnitCursor(self.tu)
        stack = []

        def visit(cur, parent, data):
            loc = c.clang_getCursorLocation(cur)
            if not c.clang_Location_isFromMainFile(loc):
                # a declaration of a header, or a piece of a macro from one: not this file's text
                return CONTINUE
            if self.main_file is None:
                f, _ = _offset(loc)
                self.main_file = f
            idx = self.add(cur, data[-1] if data else -1)
            if data:
                self.nodes[data[-1]].children.append(idx)
            data.append(idx)
            c.clang_visitChildren(cur, VISITOR(visit), data)
            data.pop()
            return CONTINUE
        c.clang_visitChildren(top, VISITOR(visit), stack)


def parse(path: str, args, text: bytes = None) -> File:
    """Walk one file: path as the compiler is told it, args its compile flags (no -c, -o, file)."""
    c = lib()
    index = c.clang_createIndex(0, 0)
    argv = (ctypes.c_char_p * len(args))(*[a.encode() for a in args])
    unsaved = None
    n_unsaved = 0
    if text is not None:
        unsaved = (CXUnsavedFile * 1)(CXUnsavedFile(path.encode(), text, len(text)))
        n_unsaved = 1
    tu = ctypes.c_void_p()
    # 0x200: keep going after errors; the walk still sees what was read
    err = c.clang_parseTranslationUnit2(index, path.encode(), argv, len(args), unsaved, n_unsaved, 0x200,
                                        ctypes.byref(tu))
    if err or not tu.value:
        c.clang_disposeIndex(index)
        return File([], [f"the compiler could not read {path} (error {err})"], [])
    errors = []
    for i in range(c.clang_getNumDiagnostics(tu)):
        d = c.clang_getDiagnostic(tu, i)
        if c.clang_getDiagnosticSeverity(d) >= 3:
            errors.append(_s(c.clang_formatDiagnostic(d, 0x1 | 0x2)))
        c.clang_disposeDiagnostic(d)
    includes = []

    def inc(included, stack, depth, data):
        includes.append(_s(c.clang_getFileName(included)))
    c.clang_getInclusions(tu, INCLUSION_VISITOR(inc), None)
    w = _Walk(tu, path)
    w.run()
    c.clang_disposeTranslationUnit(tu)
    c.clang_disposeIndex(index)
    return File(w.nodes, errors, includes)


if __name__ == "__main__":
    import sys
    f = parse(sys.argv[1], ["-x", "c++", "-std=c++20"] + sys.argv[2:])
    for e in f.errors:
        print("error:", e)
    for i, n in enumerate(f.nodes):
        if n.kind in ("CallExpr", "MemberRefExpr", "DeclRefExpr", "InitListExpr", "IfStmt", "CompoundStmt"):
            print(i, n.kind, n.start, n.end, n.loc, n.parent, n.spelling, n.info)
