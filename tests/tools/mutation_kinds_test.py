#!/usr/bin/env python3
"""The generated mutants' kinds beyond operators: a small C++ text in, the mutants expected out.

Each case names the changes it must make and those it must not: a kind that makes too few hides
slips, one that makes mutants that cannot build (or cannot differ) spends the run's time.
"""
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
import mutation_gen  # noqa: E402


def changes(src, kind=None, typed=True):
    """The (kind, line, original, replacement) of a text's mutants, of one kind or of all new kinds."""
    ms = mutation_gen.typed_mutants_of("game/x.cpp", src) if typed else mutation_gen.mutants_of("game/x.cpp", src)
    return [(m.op, m.line, m.original, m.replacement) for m in ms
            if (m.op == kind if kind else m.kind == "new")]


class Literals(unittest.TestCase):
    def test_a_literal_goes_one_up_and_one_down_written_as_it_was(self):
        src = """int F(int a)
{
    if (a > 12)
        return a * 3;
    return a + 0x1F + 0b101 + 0u + 1'000;
}
"""
        got = [c for c in changes(src, typed=False) if c[0] in ("k+1", "k-1")]
        self.assertEqual(got, [
            ("k+1", 3, "12", "13"), ("k-1", 3, "12", "11"),
            # "* 3" to "* 4" is the operator kinds' constant; only the step down is new
            ("k-1", 4, "3", "2"),
            ("k+1", 5, "0x1F", "0x20"), ("k-1", 5, "0x1F", "0x1E"),
            ("k+1", 5, "0b101", "0b110"), ("k-1", 5, "0b101", "0b100"),
            ("k+1", 5, "0u", "1u"),  # no -1u: an unsigned zero has no step down
            ("k+1", 5, "1'000", "1001"), ("k-1", 5, "1'000", "999"),
        ])

    def test_a_table_row_is_a_brace_list_and_zero_steps_to_minus_one(self):
        src = """const int kTable[2][3] = {
    {0, 5, 10},
    {1, 2, 3},
};
"""
        got = changes(src, typed=False)
        rows = [c for c in got if c[0].startswith("row")]
        self.assertIn(("row k+1", 2, "0", "1"), rows)
        self.assertIn(("row k-1", 2, "0", "-1"), rows)
        self.assertIn(("row k-1", 3, "3", "2"), rows)
        self.assertEqual(len(rows), 12)
        # the array's sizes are literals too, outside any brace list
        self.assertIn(("k+1", 1, "2", "3"), got)

    def test_what_the_player_s_program_never_holds_is_left_alone(self):
        src = """#define SIZE 4
struct I { virtual int F() const = 0; };
static_assert(sizeof(int) == 4);
int G(int a)
{
    assert(a > 7);
    VDR_KEYWORD_HIT(g_words, 9);
    double d = 1.5;
    return a + 1;
}
"""
        got = changes(src, typed=False)
        self.assertEqual(got, [("k+1", 9, "1", "2")])


class Swaps(unittest.TestCase):
    def test_two_arguments_whose_parameters_have_one_type_are_swapped(self):
        src = """#include <string>
void Draw(int x, int y, const std::string& a, const std::string& b, double scale);
void Put(const char* to, char* from);
int F(int w, int h, short s, std::string t)
{
    Draw(w, s, t, "b", h);
    Draw(w, w, t, t, 1.0);
    Put("x", nullptr);
    return 0;
}
"""
        self.assertEqual(changes(src, "swap"), [
            # int and short meet parameters of one type; std::string and a literal likewise
            ("swap", 6, "w, s", "s, w"), ("swap", 6, "t, \"b\"", "\"b\", t"),
            # the same text twice is no swap; const char* and char* are two types
        ])

    def test_a_lambda_a_record_and_the_two_sided_calls(self):
        src = """#include <algorithm>
struct Rect { int x; int y; int w; int h; char tag; };
int F(int a, int b)
{
    auto sum = [](int p, int q) { return p - q; };
    Rect r{a, b, 3, 4, 'c'};
    return sum(a, b) + std::max(a, b) + r.x;
}
"""
        self.assertEqual(changes(src, "swap"), [
            ("swap", 6, "a, b", "b, a"), ("swap", 6, "b, 3", "3, b"), ("swap", 6, "3, 4", "4, 3"),
            # 4 and 'c' fill an int and a char: no swap
            ("swap", 7, "a, b", "b, a"),  # the lambda's; std::max's two sides are the same answer
        ])


class Members(unittest.TestCase):
    def test_a_member_becomes_its_neighbour_of_the_same_class_and_type(self):
        src = """struct Size { int width; int height; };
struct Box {
    int Left() const;
    int Top() const;
    void Move(int d);
    static int Count();
    static int Limit();
    Size size;
    long id;
    int Use() const { return size.width + Left(); }
};
int F(const Box& b, const Box* p)
{
    return b.size.height + p->Top() + static_cast<int>(p->id) + b.Count();
}
"""
        self.assertEqual(changes(src, "member"), [
            ("member", 10, "width", "height"),  # Left() inside the class is no access written with . or ->
            ("member", 14, "height", "width"),
            ("member", 14, "Top", "Left"), ("member", 14, "Top", "Use"),  # its neighbours of type int () const
            # size has no other Size member, id no other long; static members are left alone
        ])


class Enumerators(unittest.TestCase):
    def test_an_enumerator_becomes_its_neighbours_unless_that_labels_another_case(self):
        src = """enum class Dir { kUp, kRight, kDown, kLeft };
int F(Dir d)
{
    switch (d) {
    case Dir::kUp: return 1;
    case Dir::kRight: return 2;
    default: break;
    }
    return d == Dir::kLeft ? 3 : 4;
}
"""
        got = changes(src, "enum")
        self.assertEqual(got, [
            # kUp's only neighbour, kRight, labels a case of the same switch
            ("enum", 6, "kRight", "kDown"),
            ("enum", 9, "kLeft", "kDown"),
        ])


class Statements(unittest.TestCase):
    def test_a_call_standing_alone_is_deleted(self):
        src = """struct S { int Get(); S& Next(); void Put(int v); };
int Ask();
void Note(int v);
void F(S& s, int v)
{
    Note(v);
    s.Next().Put(v);
    v = Ask();
    if (Ask())
        Note(1);
    (void)Ask();
    for (int i = 0; i < v; ++i) s.Put(i);
}
"""
        got = [(k, line, orig) for k, line, orig, r in changes(src, "call")]
        self.assertEqual(got, [("call", 6, "Note(v)"), ("call", 7, "s.Next().Put(v)"), ("call", 10, "Note(1)"),
                               ("call", 12, "s.Put(i)")])

    def test_an_else_branch_is_deleted_with_the_rest_of_its_chain(self):
        src = """void A(); void B(); void C();
void F(int v)
{
    if (v > 1) {
        A();
    } else if (v > 0)
        B();
    else
        C();
}
"""
        got = changes(src, "else")
        self.assertEqual([(k, line, r) for k, line, _, r in got], [("else", 6, ""), ("else", 8, "")])
        self.assertEqual(got[0][2], "else if (v > 0)\n        B();\n    else\n        C()")
        m = [m for m in mutation_gen.typed_mutants_of("game/x.cpp", src) if m.op == "else"][0]
        # a change over several lines is named on one line, with a digest of its whole text
        self.assertRegex(m.ident, r"^game/x.cpp:6:7:else if \(v > 0\) B\(\); else C\(\)@[0-9a-f]{8}->$")

    def test_an_early_return_is_deleted_and_a_function_s_last_is_not(self):
        src = """void A();
void F(int v)
{
    if (v > 1)
        return;
    A();
    auto g = [v]() { if (v) return; A(); };
    g();
    return;
}
"""
        self.assertEqual(changes(src, "return;"), [("return;", 5, "return", ""), ("return;", 7, "return", "")])


class Keys(unittest.TestCase):
    def test_one_change_is_one_mutant_and_each_key_is_one_line_s(self):
        src = """int F(int a, int b)
{
    return a * 2 + b * 2;
}
"""
        ms = mutation_gen.typed_mutants_of("game/x.cpp", src)
        keys = [m.key for m in ms]
        self.assertEqual(len(keys), len(set(keys)))
        twos = [(m.op, m.col, m.replacement) for m in ms if m.original == "2"]
        self.assertEqual(twos, [("*k", 16, "3"), ("*k", 24, "3"), ("k-1", 16, "1"), ("k-1", 24, "1")])
        self.assertEqual({m.kind for m in ms}, {"operator", "new"})


if __name__ == "__main__":
    unittest.main()
