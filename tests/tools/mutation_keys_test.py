#!/usr/bin/env python3
"""The generated mutants' keys: one key for one line, also where a file repeats a line."""
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
import mutation_gen  # noqa: E402

SOURCE = """bool First(int a)
{
    if (a > 2)
        return false;
    return a == 1;
}

bool Second(int b)
{
    if (b > 2)
        return false;
    return true;
}
"""


class MutationKeys(unittest.TestCase):
    def test_each_copy_of_a_repeated_line_has_a_key_of_its_own(self):
        mutants = mutation_gen.mutants_of("game/x.cpp", SOURCE)
        keys = [m.key for m in mutants]
        self.assertEqual(len(keys), len(set(keys)), keys)
        flips = [m for m in mutants if m.text == "return false;"]
        self.assertEqual([(m.line, m.key) for m in flips],
                         [(4, "game/x.cpp|return false;|8|false->true#1"),
                          (11, "game/x.cpp|return false;|8|false->true#2")])
        # a line found once keeps the key it always had
        once = [m for m in mutants if m.text == "return true;"]
        self.assertEqual([m.key for m in once], ["game/x.cpp|return true;|8|true->false"])


if __name__ == "__main__":
    unittest.main()
