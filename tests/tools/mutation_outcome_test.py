#!/usr/bin/env python3
"""A generated mutant's outcome from its build: what the rebuild wrote tells the outcome apart."""
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
import mutation_generated  # noqa: E402

LIB = Path("game/story/libgame_story.so")
PROGRAM = Path("tests/game/game_story_tests")


class BuildOutcome(unittest.TestCase):
    def test_each_build_gives_its_own_outcome(self):
        rows = [
            # built, written again, of them with other bytes -> outcome (None: the tests judge)
            ("a change that does not compile", False, [], [], "not built"),
            ("a file no target of the tree compiles: nothing is written again", True, [], [],
             "not compiled"),
            ("the library written again with the same bytes", True, [LIB], [], "equivalent"),
            ("the library with other bytes", True, [LIB, PROGRAM], [LIB], None),
        ]
        for name, built, changed, differing, expected in rows:
            with self.subTest(name):
                self.assertEqual(mutation_generated.build_outcome(built, changed, differing), expected)


if __name__ == "__main__":
    unittest.main()
