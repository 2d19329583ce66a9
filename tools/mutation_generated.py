#!/usr/bin/env python3
"""The generated mutation run: every source folder's slips, made one at a time, and the tests asked.

tools/mutation_gen.py makes the mutants (one per operator occurrence, and per literal, argument
pair, member access, enumerator, call statement, else branch and early return of the new kinds,
in every folder it lists). This script builds each in a scratch copy of the sources and runs the
test programs that load the changed library, fastest first, stopping at the first that fails. A
mutant's outcome is one of:

  not compiled the changed file is in no target of the scratch trees' configuration: nothing
               was rebuilt, so the mutant says nothing (counted, never run)
  equivalent   the rebuilt libraries are byte for byte those of the unchanged sources: the
               compiler proved the change changes nothing (counted, never run)
  not built    the change does not compile (a template's bracket taken for a comparison, two
               arguments whose swap the declaration does not take, ...)
  caught       a test program failed (its name is kept), or ran past its time ("timeout")
  survived     every test program that loads the changed library passed
  listed       the mutant is in tools/mutation_equivalents.txt: shown equivalent by a probe

The scratch copies are detached git work trees of the current commit (`--setup N` makes them
beside this work tree, as <work tree>-scratch-<name>-<i>, each with a Release tree, shared libraries and ccache), so the
work tree being edited is never touched. Each copy runs one mutant at a time; the copies run
side by side. Every test runs under `timeout`: a mutant can make a test loop forever.

  tools/mutation_generated.py --setup 3                       # make and build the scratch trees
  tools/mutation_generated.py --count                         # mutants per folder and class
  nice -n 15 tools/mutation_generated.py --per-folder 40,20 --seed 7   # each folder until it has
                                                              # 40 new-kind and 20 operator mutants built
  nice -n 15 tools/mutation_generated.py --sample 300 --seed 7   # a sample (the seed is printed)
  tools/mutation_generated.py --report                        # the figures of the results so far
  tools/mutation_generated.py --show game/map/rules/reach.cpp:120:14:<-><=   # a mutant's diff

Results are appended, one JSON line per mutant, to build/mutation/results.jsonl in this work
tree (--results names another file); a run started again skips the mutants it already has
(--fresh starts over).
"""

import argparse
import hashlib
import json
import os
import random
import re
import shutil
import signal
import tempfile
import subprocess
import sys
import threading
import time
from collections import defaultdict
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import mutation_gen as gen  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
OUT = ROOT / "build" / "mutation"
EQUIVALENTS = ROOT / "tools" / "mutation_equivalents.txt"
BUILD = "build/mut"


def sh(cmd, **kw):
    return subprocess.run(cmd, check=True, text=True, capture_output=True, **kw).stdout


# --- the scratch trees ----------------------------------------------------------------------

def scratch_dirs(name: str, n: int):
    return [ROOT.parent / f"{ROOT.name}-scratch-{name}-{i}" for i in range(1, n + 1)]


def configure(src: Path):
    cmd = ["cmake", "-S", str(src), "-B", str(src / BUILD), "-GNinja", "-DCMAKE_BUILD_TYPE=Release",
           "-DVDR_TEST_PER_CASE=OFF", "-DBUILD_SHARED_LIBS=ON", "-DVDR_BENCH=OFF",
           "-DCMAKE_C_COMPILER=clang", "-DCMAKE_CXX_COMPILER=clang++",
           # the test command's sanitizer tree counts keywords: compile what it compiles
           "-DVDR_KEYWORD_COUNT=ON",
           "-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld", "-DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld",
           # a rebuilt library does not relink the programs above it
           "-DCMAKE_LINK_DEPENDS_NO_SHARED=ON",
           f"-DCMAKE_PROJECT_INCLUDE={src / 'tools' / 'mutation_tree.cmake'}",
           "-DVDR_MUTATION_FOLDERS=" + ";".join(gen.FOLDERS)]
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)


def setup(name: str, n: int, jobs: int):
    head = sh(["git", "-C", str(ROOT), "rev-parse", "HEAD"]).strip()
    for d in scratch_dirs(name, n):
        if not d.exists():
            subprocess.run(["git", "-C", str(ROOT), "worktree", "add", "--detach", str(d), head], check=True)
        else:
            subprocess.run(["git", "-C", str(d), "checkout", "--detach", "-f", head], check=True)
        configure(d)
        print(f"building {d / BUILD}", flush=True)
        subprocess.run(["nice", "-n", "15", "ninja", "-C", str(d / BUILD), f"-j{jobs}"] + test_targets(d),
                       check=True)


def test_targets(src: Path):
    """The test programs' target names, from the tree's CTest list."""
    return sorted({Path(t["program"]).name for t in tests_of(src)})


# --- the tests and what they link -------------------------------------------------------------

def tests_of(src: Path):
    """Each CTest test: name, the command, its environment, the program it runs."""
    data = json.loads(sh(["ctest", "--test-dir", str(src / BUILD), "--show-only=json-v1"]))
    build = str(src / BUILD)
    out = []
    for t in data["tests"]:
        cmd = t.get("command") or []
        # tests/time_limit.sh LIMIT NAME PROGRAM ARGS...
        at = next((i for i, c in enumerate(cmd) if c.endswith("/time_limit.sh")), None)
        if at is None or at + 3 >= len(cmd) or not cmd[at + 3].startswith(build):
            continue
        program = cmd[at + 3]
        env = {}
        for p in t.get("properties", []):
            if p["name"] == "ENVIRONMENT":
                for kv in p["value"]:
                    k, _, v = kv.partition("=")
                    env[k] = v
        wd = next((p["value"] for p in t.get("properties", []) if p["name"] == "WORKING_DIRECTORY"), build)
        out.append({"name": t["name"], "command": cmd, "env": env, "cwd": wd, "program": program})
    return out


def needed(path: Path):
    out = sh(["readelf", "-d", str(path)])
    return re.findall(r"\(NEEDED\)\s+Shared library: \[(.+?)\]", out)


def library_closure(src: Path, tests):
    """For each test program, the build tree's shared libraries it loads (by file name)."""
    build = src / BUILD
    libs = {p.name: p for p in build.rglob("*.so") if p.is_file()}
    memo = {}

    def closure(name):
        if name in memo:
            return memo[name]
        memo[name] = set()
        result = {name}
        for n in needed(libs[name]):
            if n in libs:
                result |= closure(n)
        memo[name] = result
        return result

    # A test that starts the game's own program (its path is built into the test) loads, in
    # that program, what the program loads: a mutant of those libraries is run by it too.
    game = build / "game" / "main" / "vdr"
    game_libs = set()
    if game.is_file():
        for n in needed(game):
            if n in libs:
                game_libs |= closure(n)
    progs = {}
    for t in tests:
        p = Path(t["program"])
        if p.name in progs:
            continue
        s = set()
        for n in needed(p):
            if n in libs:
                s |= closure(n)
        if game_libs and str(game).encode() in p.read_bytes():
            s |= game_libs
        progs[p.name] = s
    return progs, libs


def file_hash(p: Path) -> str:
    h = hashlib.sha1()
    with open(p, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 20), b""):
            h.update(chunk)
    return h.hexdigest()


def outputs(build: Path, tests):
    """The shared libraries and test programs of a tree, with their modification times."""
    result = {}
    # every shared object, the plug-in modules a program opens by itself among them
    for p in list(build.rglob("*.so")) + sorted({Path(t["program"]) for t in tests}):
        if p.is_file():
            result[p] = p.stat().st_mtime_ns
    return result


# --- one worker: one scratch tree -------------------------------------------------------------

class Cancel:
    """The running tests of one mutant, killed together once one of them fails."""

    def __init__(self):
        self.lock = threading.Lock()
        self.procs = set()
        self.flag = False

    def register(self, p):
        with self.lock:
            self.procs.add(p)
            if self.flag:
                self._kill(p)

    def unregister(self, p):
        with self.lock:
            self.procs.discard(p)

    def is_set(self):
        return self.flag

    def stop(self):
        with self.lock:
            self.flag = True
            for p in self.procs:
                self._kill(p)

    @staticmethod
    def _kill(p):
        try:
            os.killpg(p.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def build_outcome(built: bool, changed, differing):
    """A mutant's outcome from its build alone, or None when the tests must judge it: changed are
    the outputs the build wrote again, differing those of them whose bytes changed."""
    if not built:
        return "not built"
    if not changed:
        # ninja had no work to do: the file is in no target of this tree's configuration, so
        # nothing was tested and nothing was proved
        return "not compiled"
    if not differing:
        return "equivalent"
    return None


class Worker:
    def __init__(self, src: Path, jobs: int, timeout_factor: float, log_dir: Path):
        self.src, self.build = src, src / BUILD
        self.jobs, self.factor, self.log_dir = jobs, timeout_factor, log_dir
        self.tests = tests_of(src)
        self.targets = sorted({Path(t["program"]).name for t in self.tests})
        self.proc = None
        self.test_jobs = 1

    def ninja(self, log):
        cmd = ["nice", "-n", "15", "ninja", "-C", str(self.build), f"-j{self.jobs}"] + self.targets
        r = subprocess.run(cmd, stdout=log, stderr=subprocess.STDOUT)
        return r.returncode == 0

    def baseline(self, log):
        """Build the unchanged sources; hash the outputs; time each test once (all must pass)."""
        if not self.ninja(log):
            raise SystemExit(f"{self.src}: the unchanged sources do not build")
        self.mtimes = outputs(self.build, self.tests)
        self.hashes = {p: file_hash(p) for p in self.mtimes}
        self.links, self.libs = library_closure(self.src, self.tests)

    def run_test(self, t, limit, log, cancel=None):
        """Run one test under timeout; its exit code (-1 when cancelled) and its seconds."""
        env = dict(os.environ)
        env.update(t["env"])
        start = time.monotonic()
        # a side-by-side test writes to a file of its own (a pipe would wait for any process of
        # the test's that outlives it, a watchdog's sleep included)
        out = log if cancel is None else tempfile.TemporaryFile("w+")
        if cancel is None:
            log.write(f"$ {t['name']} (limit {limit:.0f} s)\n")
            log.flush()
        try:
            proc = subprocess.Popen(["timeout", "-k", "10", str(int(limit))] + ["nice", "-n", "15"] + t["command"],
                                    cwd=t["cwd"], env=env, stdout=out, stderr=subprocess.STDOUT,
                                    start_new_session=True)
            if cancel is not None:
                cancel.register(proc)
            code = proc.wait()
            text = ""
            if cancel is not None:
                out.seek(0)
                text = out.read()
                out.close()
            if cancel is not None:
                cancel.unregister(proc)
                if cancel.is_set() and code != 0:
                    code = -1
                with cancel.lock:
                    log.write(f"$ {t['name']} (limit {limit:.0f} s): exit {code}\n")
                    if code not in (0, -1):
                        log.write(text or "")
                    log.flush()
        except Exception as e:  # noqa: BLE001
            log.write(f"{e}\n")
            code = 1
        return code, time.monotonic() - start

    def run_mutant(self, m: gen.Mutant, durations):
        path = self.src / m.file
        original = path.read_bytes()
        text = original.decode("latin-1")
        start = time.monotonic()
        with open(self.log_dir / (re.sub(r"[^A-Za-z0-9_.-]+", "_", m.ident)[:160] + "-" +
                       hashlib.sha1(m.ident.encode()).hexdigest()[:8] + ".log"), "w") as log:
            try:
                path.write_bytes(m.apply(text).encode("latin-1"))
                before = {p: p.stat().st_mtime_ns for p in self.mtimes if p.exists()}
                built = self.ninja(log)
                changed = [p for p in self.mtimes if p.exists() and p.stat().st_mtime_ns != before.get(p)]
                differing = [p for p in changed if file_hash(p) != self.hashes[p]] if built else []
                status = build_outcome(built, changed, differing)
                if status:
                    outcome = {"status": status}
                else:
                    libs = {p.name for p in differing if p.name.endswith(".so")}
                    progs = {p.name for p in differing if not p.name.endswith(".so")}
                    chosen = [t for t in self.tests
                              if Path(t["program"]).name in progs or self.links[Path(t["program"]).name] & libs]
                    if not chosen:
                        # a plug-in module, which a program opens by itself: no program names it
                        chosen = list(self.tests)
                    chosen.sort(key=lambda t: durations.get(t["name"], 1e9))
                    outcome = {"status": "survived", "ran": [t["name"] for t in chosen],
                               "libs": sorted(libs)}
                    caught = self.run_tests(chosen, durations, log)
                    if caught:
                        outcome.update(status="caught", by=caught[0], how=caught[1])
            finally:
                path.write_bytes(original)
        outcome["seconds"] = round(time.monotonic() - start, 1)
        return outcome

    def run_tests(self, chosen, durations, log):
        """Run the tests, test_jobs at a time in the given order; the first failure stops the rest.
        Returns (test, "failed" or "timeout") or None when all passed."""
        cancel = Cancel()
        queue = list(chosen)
        first = []

        def one():
            while True:
                with cancel.lock:
                    if not queue or cancel.is_set():
                        return
                    t = queue.pop(0)
                limit = max(60.0, self.factor * durations.get(t["name"], 60.0))
                code, _ = self.run_test(t, limit, log, cancel)
                if code in (0, -1):
                    continue
                with cancel.lock:
                    if not first:
                        first.append((t["name"], "timeout" if code in (124, 137) else "failed"))
                cancel.stop()
        pool = [threading.Thread(target=one) for _ in range(self.test_jobs)]
        for th in pool:
            th.start()
        for th in pool:
            th.join()
        return first[0] if first else None

    def restore_build(self):
        with open(self.log_dir / "restore.log", "a") as log:
            self.ninja(log)


# --- the run ---------------------------------------------------------------------------------

def load_equivalents():
    keys = {}
    if EQUIVALENTS.exists():
        for line in EQUIVALENTS.read_text(encoding="utf-8").splitlines():
            if not line.strip() or line.startswith("#"):
                continue
            key, _, reason = line.partition(" ## ")
            keys[key.strip()] = reason.strip()
    return keys


def interleave(mutants, seed):
    """The mutants in a seeded random order that takes each folder in turn."""
    rng = random.Random(seed)
    by_folder = defaultdict(list)
    for m in mutants:
        by_folder[m.folder()].append(m)
    for f in by_folder:
        rng.shuffle(by_folder[f])
    order = []
    while any(by_folder.values()):
        for f in gen.FOLDERS:
            if by_folder.get(f):
                order.append(by_folder[f].pop())
    return order


RESULTS = [OUT / "results.jsonl"]


def results_file():
    return RESULTS[0]


def folder_lines(root: Path, folders):
    """Lines of each folder's .cpp files: a large folder's sample is larger."""
    lines = defaultdict(int)
    for rel in gen.source_files(root, folders):
        if rel.endswith(".cpp"):
            lines[gen.folder_of(rel)] += (root / rel).read_bytes().count(b"\n")
    return lines


def quotas(root: Path, folders, new_base: int, op_base: int):
    """Built mutants wanted per folder and class: the bases, and 10 new-kind and 5 operator mutants
    more for each 2,000 lines of .cpp beyond the first 2,000."""
    lines = folder_lines(root, folders)
    out = {}
    for f in folders:
        extra = max(0, lines[f] - 2000) // 2000
        out[f] = {"new": new_base + 10 * extra if new_base else 0,
                  "operator": op_base + 5 * extra if op_base else 0}
    return out


class Planner:
    """Hands out mutants folder by folder, in the folders' order, each class of kinds in its own
    seeded order, until a folder has the built mutants its quota asks (a mutant being built counts
    until its result says otherwise: one that does not build or that the compiler proves
    equivalent makes room for another)."""

    def __init__(self, mutants, seed, wanted, done, folders):
        rng = random.Random(seed)
        self.folders = folders
        self.wanted = wanted
        self.queues = defaultdict(list)
        self.built = defaultdict(int)
        self.inflight = defaultdict(int)
        for m in mutants:
            if m.key in done:
                if done[m.key]["status"] in ("caught", "survived"):
                    self.built[(m.folder(), m.kind)] += 1
            else:
                self.queues[(m.folder(), m.kind)].append(m)
        for k in sorted(self.queues):
            rng.shuffle(self.queues[k])
        self.lock = threading.Lock()

    def take(self):
        with self.lock:
            for f in self.folders:
                for cls in ("new", "operator"):
                    k = (f, cls)
                    if self.queues[k] and self.built[k] + self.inflight[k] < self.wanted[f][cls]:
                        self.inflight[k] += 1
                        return self.queues[k].pop()
            return None

    def finish(self, m, status):
        with self.lock:
            k = (m.folder(), m.kind)
            self.inflight[k] -= 1
            if status in ("caught", "survived"):
                self.built[k] += 1

    def short(self):
        """The folders and classes whose quota their mutants could not fill."""
        return [(f, cls, self.built[(f, cls)], self.wanted[f][cls]) for f in self.folders
                for cls in ("new", "operator") if self.built[(f, cls)] < self.wanted[f][cls]]


def read_results():
    res = {}
    if results_file().exists():
        for line in results_file().read_text().splitlines():
            if line.strip():
                r = json.loads(line)
                # the newest result of a mutant counts, found by its key: its line may have moved
                res[r["key"]] = r
    return res


def report(results, all_mutants, folders=None):
    folders = folders or gen.FOLDERS
    by_key = {m.key: m for m in all_mutants}
    cols = ["generated", "tried", "not built", "not compiled", "equivalent", "listed", "built", "caught", "survived"]
    table = {f: {c: defaultdict(int) for c in cols} for f in folders}  # folder -> column -> class
    kinds = {k: defaultdict(int) for k in gen.NEW_KINDS + sorted(gen.OPERATOR_KINDS)}
    for m in all_mutants:
        if m.folder() in table:
            table[m.folder()]["generated"][m.kind] += 1
            kinds[m.op]["generated"] += 1
    catchers = defaultdict(lambda: defaultdict(int))
    # A result whose key no mutant of today's sources has is left out of the figures: its line
    # was changed or removed since, or it was recorded before the copies of a repeated line were
    # told apart (each copy then has a result of its own under its own key).
    gone = [r for r in results.values() if r["key"] not in by_key]
    results = {k: r for k, r in results.items() if k in by_key and by_key[k].folder() in table}
    for k, r in results.items():
        m = by_key[k]
        row = table[m.folder()]
        row["tried"][m.kind] += 1
        row[r["status"]][m.kind] += 1
        kinds[m.op]["tried"] += 1
        kinds[m.op][r["status"]] += 1
        if r["status"] in ("caught", "survived"):
            row["built"][m.kind] += 1
            kinds[m.op]["built"] += 1
        if r["status"] == "caught":
            catchers[m.folder()][r["by"] + (" (timeout)" if r.get("how") == "timeout" else "")] += 1

    def cell(d, c):
        total = d[c]["new"] + d[c]["operator"]
        return f"{total} ({d[c]['new']} + {d[c]['operator']})" if c in ("generated", "tried", "built") else str(total)
    lines = ["Per folder; generated, tried and built as all (new kinds + operators):", "",
             "| folder | " + " | ".join(cols) + " |", "|---" * (len(cols) + 1) + "|"]
    total = {c: defaultdict(int) for c in cols}
    for name in folders:
        for c in cols:
            for cls in ("new", "operator"):
                total[c][cls] += table[name][c][cls]
        lines.append(f"| {name} | " + " | ".join(cell(table[name], c) for c in cols) + " |")
    lines.append("| all | " + " | ".join(cell(total, c) for c in cols) + " |")
    lines += ["", "Per kind:", "", "| kind | " + " | ".join(cols) + " |", "|---" * (len(cols) + 1) + "|"]
    for k, d in kinds.items():
        if d["generated"]:
            lines.append(f"| {k} | " + " | ".join(str(d[c]) for c in cols) + " |")
    lines.append("")
    lines.append("Caught by (test: mutants):")
    for name in folders:
        if catchers[name]:
            lines.append(f"  {name}: " + ", ".join(f"{k} {v}" for k, v in
                                                    sorted(catchers[name].items(), key=lambda kv: -kv[1])))
    if gone:
        lines.append("")
        lines.append(f"Left out, their keys no longer made by today's sources: {len(gone)} results ("
                     + ", ".join(f"{st} {sum(1 for r in gone if r['status'] == st)}"
                                 for st in sorted({r['status'] for r in gone})) + ")")
    surv = [r for r in results.values() if r["status"] == "survived"]
    if surv:
        lines.append("")
        lines.append(f"Survived ({len(surv)}):")
        for r in sorted(surv, key=lambda r: r["id"]):
            lines.append(f"  {r['id']}    {r['text']}")
    return "\n".join(lines)


def main() -> int:
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--setup", type=int, metavar="N", help="make and build N scratch trees")
    p.add_argument("--name", default="rules", help="the scratch trees' name: <work tree>-scratch-NAME-i")
    p.add_argument("--trees", type=int, default=None, help="how many scratch trees to use (default: all made)")
    p.add_argument("--tree", type=int, help="use only scratch tree N (with --shard, one runner per tree)")
    p.add_argument("--shard", help="i/n: run only every n-th chosen mutant from the i-th (0-based)")
    p.add_argument("--test-jobs", type=int, default=1, help="tests run side by side for one mutant")
    p.add_argument("--jobs", type=int, default=1, help="ninja jobs per tree")
    p.add_argument("--count", action="store_true", help="print the mutants per folder and stop")
    p.add_argument("--list", action="store_true", help="print every mutant and stop")
    p.add_argument("--show", help="print one mutant's line before and after")
    p.add_argument("--sample", type=int, help="run this many mutants, taken at random in turn from each folder")
    p.add_argument("--seed", type=int, help="the sample's seed (printed; a random one when not given)")
    p.add_argument("--all", action="store_true", help="run every mutant")
    p.add_argument("--only", help="comma-separated mutant names (as --list prints them)")
    p.add_argument("--survivors", action="store_true",
                   help="run again every mutant whose last result is a survivor, found by its key "
                        "(after tests were added for them; lines may have moved)")
    p.add_argument("--folders", help="comma-separated folders to take mutants from")
    p.add_argument("--headers", action="store_true",
                   help="let a sample take mutants in headers too (each rebuilds every file that includes it)")
    p.add_argument("--per-folder", metavar="NEW,OP",
                   help="a seeded sample that goes on in each folder until it has NEW built mutants of the new "
                        "kinds and OP of the operator kinds (more where the folder is large: see quotas), the "
                        "folders in their order; results already kept count")
    p.add_argument("--kinds", help="take only these kinds: 'new', 'operator' or comma-separated kinds (k+1,swap,...)")
    p.add_argument("--results", help="the results file (default build/mutation/results.jsonl): a fresh sample "
                                     "on a file of its own is not filled by earlier results")
    p.add_argument("--fresh", action="store_true", help="forget the results of earlier runs")
    p.add_argument("--report", action="store_true", help="print the figures of the results so far")
    p.add_argument("--skip-tests", default=r"^game_soak_tests$",
                   help="CTest names (a regular expression) no mutant runs: by default the long soak, "
                        "which the short soak's same loop stands for")
    p.add_argument("--skip-cases", default="TextAhead.SampleMemoryIsTouchedOnlyWhereTextsReach",
                   help="test cases (GoogleTest names, ':' between) no mutant runs: by default the text read-ahead's "
                        "count of the pages a render faults in, which the optimised program's earlier cases leave "
                        "warm (it fails there on the unchanged sources; the test command runs it under the "
                        "sanitizers only)")
    p.add_argument("--timeout-factor", type=float, default=5.0,
                   help="a test may run this many times its time on the unchanged sources (at least 60 s)")
    a = p.parse_args()

    if a.setup:
        setup(a.name, a.setup, max(a.jobs, 3))
        return 0

    if a.results:
        RESULTS[0] = Path(a.results).resolve()
    folders = [f.strip("/") for f in a.folders.split(",")] if a.folders else gen.FOLDERS
    unknown = [f for f in folders if f not in gen.FOLDERS]
    if unknown:
        raise SystemExit(f"not a folder of the run: {', '.join(unknown)}")
    mutants = gen.generate(ROOT, folders)
    if a.kinds:
        wanted_kinds = set(a.kinds.split(","))
        mutants = [m for m in mutants if m.kind in wanted_kinds or m.op in wanted_kinds]
    listed = load_equivalents()
    if a.count or a.list:
        counts = defaultdict(lambda: defaultdict(int))
        for m in mutants:
            counts[m.folder()][m.kind] += 1
            counts[m.folder()]["cpp " + m.kind] += not m.file.endswith(".h")
            if a.list:
                print(f"{m.ident}    {m.text}")
        print(f"{'folder':22} {'new':>6} {'in .cpp':>8} {'operator':>9} {'in .cpp':>8}")
        for f in folders + ["all"]:
            c = counts[f] if f != "all" else {k: sum(counts[g][k] for g in folders)
                                             for k in ("new", "cpp new", "operator", "cpp operator")}
            print(f"{f:22} {c['new']:6} {c['cpp new']:8} {c['operator']:9} {c['cpp operator']:8}")
        return 0
    if a.show:
        m = next((m for m in mutants if m.ident == a.show), None)
        if not m:
            raise SystemExit(f"no mutant {a.show}")
        src = (ROOT / m.file).read_bytes().decode("latin-1")
        after = m.apply(src)
        last = m.line - 1 + m.original.count("\n")
        before_lines = src.splitlines()[m.line - 1:last + 1]
        after_lines = after.splitlines()[m.line - 1:last + 1 - m.original.count("\n") + m.replacement.count("\n")]
        print("\n".join("- " + l for l in before_lines))
        print("\n".join("+ " + l for l in after_lines))
        print(f"kind: {m.op}\nkey: {m.key}")
        return 0
    OUT.mkdir(parents=True, exist_ok=True)
    if a.report:
        print(report(read_results(), mutants, folders))
        return 0
    if a.fresh and results_file().exists():
        results_file().unlink()
    done = read_results()

    if a.only:
        names = set(a.only.split(","))
        chosen = [m for m in mutants if m.ident in names]
    elif a.survivors:
        # a survivor recorded before the copies of a repeated line were told apart names them all
        keys = {k for k, r in done.items() if r["status"] == "survived"}
        chosen = [m for m in mutants if m.key in keys or m.key.split("#")[0] in keys]
    elif a.per_folder:
        seed = a.seed if a.seed is not None else random.randrange(1 << 30)
        print(f"seed {seed}", flush=True)
        new_base, op_base = (int(x) for x in a.per_folder.split(","))
        candidates = [m for m in mutants if a.headers or not m.file.endswith(".h")]
        planner = Planner(candidates, seed, quotas(ROOT, folders, new_base, op_base), done, folders)
        chosen = candidates
    elif a.all or a.sample:
        seed = a.seed if a.seed is not None else random.randrange(1 << 30)
        print(f"seed {seed}", flush=True)
        chosen = interleave(mutants, seed)
        if a.sample and not a.headers:
            chosen = [m for m in chosen if not m.file.endswith(".h")]
        if a.sample:
            chosen = chosen[:a.sample]
    else:
        raise SystemExit("say --sample N, --all or --only")
    if a.shard:
        i, n = (int(x) for x in a.shard.split("/"))
        chosen = chosen[i::n]
    if not a.per_folder:
        planner = None

    trees = [d for d in scratch_dirs(a.name, 16) if (d / BUILD / "build.ninja").exists()]
    if a.trees:
        trees = trees[:a.trees]
    if a.tree:
        trees = [d for d in trees if d.name.endswith(f"-{a.tree}")]
    if not trees:
        raise SystemExit("no scratch tree: run --setup N first")
    head = sh(["git", "-C", str(ROOT), "rev-parse", "HEAD"]).strip()
    for d in trees:
        if sh(["git", "-C", str(d), "rev-parse", "HEAD"]).strip() != head or \
                sh(["git", "-C", str(ROOT), "status", "--porcelain", "--", *gen.FOLDERS]).strip():
            print(f"note: {d} is at {sh(['git', '-C', str(d), 'rev-parse', '--short', 'HEAD']).strip()}, "
                  f"this tree at {head[:8]} (run --setup again to follow)", flush=True)
        # the mutants are made from this tree's text: the scratch tree must hold the same
        for f in {m.file for m in chosen}:
            if (d / f).read_bytes() != (ROOT / f).read_bytes():
                raise SystemExit(f"{d / f} differs from {ROOT / f}: run --setup again")

    log_dir = OUT / "logs"
    log_dir.mkdir(exist_ok=True)
    workers = [Worker(d, a.jobs, a.timeout_factor, log_dir) for d in trees]
    for w in workers:
        w.test_jobs = a.test_jobs
    if a.skip_tests:
        for w in workers:
            w.tests = [t for t in w.tests if not re.search(a.skip_tests, t["name"])]
    if a.skip_cases:
        for w in workers:
            for t in w.tests:
                if not any(c.startswith("--gtest_filter") for c in t["command"]):
                    t["env"]["GTEST_FILTER"] = "-" + a.skip_cases
    durations_file = OUT / "durations.json"
    durations = json.loads(durations_file.read_text()) if durations_file.exists() else {}
    lock = threading.Lock()
    print(f"{len(trees)} trees; building the unchanged sources", flush=True)
    for w in workers:
        with open(log_dir / f"baseline-{w.src.name}.log", "w") as log:
            w.baseline(log)
    if any(t["name"] not in durations for t in workers[0].tests):
        # every test once on the unchanged sources: each must pass, and its time sets its limit
        w = workers[0]
        queue = [t for t in w.tests if t["name"] not in durations]
        failed = []

        def time_tests(k):
            with open(log_dir / f"baseline-tests-{k}.log", "w") as log:
                while True:
                    with lock:
                        if not queue:
                            return
                        t = queue.pop(0)
                    code, secs = w.run_test(t, 1800, log)
                    with lock:
                        if code != 0:
                            failed.append(t["name"])
                        else:
                            durations[t["name"]] = round(secs, 2)
                            durations_file.write_text(json.dumps(durations, indent=1))
        pool = [threading.Thread(target=time_tests, args=(k,)) for k in range(3)]
        for t in pool:
            t.start()
        for t in pool:
            t.join()
        if failed:
            raise SystemExit(f"failing on the unchanged sources: {', '.join(failed)} (see {log_dir})")
        durations_file.write_text(json.dumps(durations, indent=1))
        print(f"tests timed: {sum(durations.values()):.0f} s in all", flush=True)

    # named mutants run again (after a test was added for them); the newest result counts
    stop = threading.Event()
    if planner:
        todo = []
        counter = [0]
        total = "?"
        print("quotas: " + ", ".join(f"{f} {q['new']}+{q['operator']}" for f, q in planner.wanted.items()), flush=True)
    else:
        todo = [m for m in chosen if a.only or a.survivors or m.key not in done]
        print(f"{len(chosen)} mutants chosen, {len(chosen) - len(todo)} already run", flush=True)
        counter = [len(chosen) - len(todo)]
        total = len(chosen)

    def take():
        if stop.is_set():
            return None
        if planner:
            return planner.take()
        with lock:
            return todo.pop(0) if todo else None

    def work(w: Worker):
        while True:
            m = take()
            if m is None:
                return
            if m.key in listed:
                outcome = {"status": "listed", "reason": listed[m.key], "seconds": 0}
            else:
                outcome = w.run_mutant(m, durations)
            r = {"id": m.ident, "folder": m.folder(), "kind": m.op, "key": m.key, "text": m.text, **outcome}
            with lock:
                done[m.key] = r
                with open(results_file(), "a") as f:
                    f.write(json.dumps(r) + "\n")
                counter[0] += 1
                by = f" by {r['by']}" + (" (timeout)" if r.get("how") == "timeout" else "") if "by" in r else ""
                print(f"[{counter[0]}/{total}] {r['status']}{by} ({r['seconds']:.0f} s) {m.ident}", flush=True)
            if planner:
                planner.finish(m, r["status"])

    def on_signal(signum, frame):
        stop.set()

    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)
    threads = [threading.Thread(target=work, args=(w,)) for w in workers]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for w in workers:
        w.restore_build()
    if planner and not stop.is_set():
        for f, cls, built, wanted in planner.short():
            print(f"note: {f} has only {built} built mutants of the {cls} kinds of {wanted} wanted: "
                  f"every one of its files' mutants of them has been tried", flush=True)
    text = report(done, mutants, folders)
    (OUT / "report.txt").write_text(text + "\n")
    print()
    print(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
