#!/usr/bin/env python3
"""A generated mutant's outcome from its build, and the test programs asked to judge it."""
import sys
import tempfile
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


class ProgramsAsked(unittest.TestCase):
    def test_a_program_that_starts_the_game_judges_what_the_game_loads(self):
        with tempfile.TemporaryDirectory() as d:
            build = Path(d) / mutation_generated.BUILD
            files = {
                "game/libgame_app.so": b"app",
                "engine/libengine_core.so": b"core",
                "game/main/vdr": b"the game",
                "tests/game/game_program_end_tests": b"starts " + str(build / "game/main/vdr").encode(),
                "tests/engine/engine_core_tests": b"a test of its own",
            }
            for name, text in files.items():
                (build / name).parent.mkdir(parents=True, exist_ok=True)
                (build / name).write_bytes(text)
            links = {
                "libgame_app.so": ["libengine_core.so", "libc.so.6"],
                "libengine_core.so": [],
                "vdr": ["libgame_app.so"],
                "game_program_end_tests": ["libc.so.6"],
                "engine_core_tests": ["libengine_core.so"],
            }
            tests = [{"program": str(build / "tests/game/game_program_end_tests")},
                     {"program": str(build / "tests/engine/engine_core_tests")}]
            saved = mutation_generated.needed
            mutation_generated.needed = lambda path: links[Path(path).name]
            try:
                progs, libs = mutation_generated.library_closure(Path(d), tests)
            finally:
                mutation_generated.needed = saved
            self.assertEqual(sorted(libs), ["libengine_core.so", "libgame_app.so"])
            # the program end test links neither library, yet the game it starts loads both
            self.assertEqual(progs["game_program_end_tests"], {"libgame_app.so", "libengine_core.so"})
            self.assertEqual(progs["engine_core_tests"], {"libengine_core.so"})


if __name__ == "__main__":
    unittest.main()
