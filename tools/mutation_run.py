#!/usr/bin/env python3
"""Mutation run over the game's rules: which single wrong rule would the tests let through?

Each mutation below changes one rule in a copy of the code as it stands in the work tree (an
operator flipped, a condition dropped, a bound moved by one). For each, the script writes the
change into the source file, rebuilds the test programs in an AddressSanitizer tree, and runs
them in three stages, stopping at the first stage that fails:

  1. the rule scenarios (CTest label rule_scenario),
  2. the sample game's plays (label sample_play, the whole game's chain and the short soak),
  3. the unit programs of the rules' folders.

The file is restored as soon as the mutation's run ends, whatever happens (an interrupt
included): its original text is held in memory and written back. The report (printed, and
written to mutation_report.txt in the build tree) names every mutation with the stage that
caught it, or "none" for one no test catches.

Run it on demand from the work tree, after configuring build/asan as docs/tests.md says:

  nice -n 10 tools/mutation_run.py                  # every mutation
  nice -n 10 tools/mutation_run.py --only ai.score_hp_sign,events.phase_slide
  tools/mutation_run.py --check                     # each original text found exactly once
  tools/mutation_run.py --list

It is no part of the test command: a full run builds and runs the programs once per mutation.

The hand-picked list measures the list. `tools/mutation_run.py --generated ...` (or
tools/mutation_generated.py itself) runs the generated mutants instead: one per place a slip
could be made in every source folder, built in scratch copies of the sources (see that script).
"""

import argparse
import os
import signal
import subprocess
import sys
import time
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


@dataclass(frozen=True)
class Mutation:
    name: str
    file: str  # relative to the work tree
    original: str  # exact text, found exactly once in the file
    replacement: str
    rule: str  # which rule it breaks, in one line


M = Mutation
MUTATIONS = [
    # --- game/data: statuses, spirits, skills, weapons, items ---
    M("data.morale_cap", "game/data/status_rules.cpp",
      "+ amount, 50, 150);", "+ amount, 50, 160);",
      "morale is held within 50..150 (the upper bound moved to 160)"),
    M("data.power_full_morale", "game/data/status_rules.cpp",
      "return user.GetMorale() < 150 && enoughSp;", "return user.GetMorale() <= 150 && enoughSp;",
      "POWER cannot be used at full morale (150)"),
    M("data.weak_sign", "game/data/status_rules.cpp",
      "AddMorale(s, -sign * 10);", "AddMorale(s, sign * 10);",
      "WEAK lowers the target's morale by 10 (sign flipped)"),
    M("data.guts_share", "game/data/status_rules.cpp",
      "-sign * (3 * static_cast<std::int64_t>(HpValue(*s)) / 10)",
      "-sign * (2 * static_cast<std::int64_t>(HpValue(*s)) / 10)",
      "GUTS and TRUST heal 30% of the maximum HP (20%)"),
    M("data.charge_f_weapon", "game/data/status_rules.cpp",
      "!(FlagSet(user, Flag::kFlagCharge) && !WeaponAttr(d.f))", "!FlagSet(user, Flag::kFlagCharge)",
      "CHARGE lets a weapon be used after a move, except an f (map) weapon (exception dropped)"),
    M("data.weapon_en_cost", "game/data/status_rules.cpp",
      "if (user.GetEn() < d.enCost)", "if (user.GetEn() <= d.enCost)",
      "a weapon is usable with exactly its EN cost left"),
    M("data.condition_counter_free", "game/data/status_rules.cpp",
      "if (counter <= 0)\n", "if (true)\n",
      "a condition hit starts its counter only when it is not already running"),
    M("data.core_range_edge", "game/data/weapon.cpp",
      "return definition.coreRangeMin <= distance && distance <= GetMaxRange2();",
      "return definition.coreRangeMin <= distance && distance < GetMaxRange2();",
      "the core range includes its farthest cell"),
    M("data.range_item_single_range", "game/data/item_effects.cpp",
      "if (support || d.f || d.coreRangeMin == weapon->GetMaxRange2())", "if (support || d.f)",
      "a range item leaves a weapon of a single core distance alone"),
    M("data.concent_spirit_cost", "game/data/spirit_effects.cpp",
      "static_cast<std::int64_t>(cost) * 4 / 5", "static_cast<std::int64_t>(cost) * 3 / 5",
      "CONCENT makes spirits cost 4/5"),
    M("data.fly_morale", "game/data/skill_effects.cpp",
      "case skill::FLY:\n        return unit.morale >= 130;", "case skill::FLY:\n        return unit.morale > 130;",
      "ATTACKER, GUARD, BREAKLINE, DEMON and FLY act from morale 130"),
    M("data.counter_enemy_half", "game/data/skill_effects.cpp",
      "    if (!unit.playerSide)\n        chance /= 2;", "    if (unit.playerSide)\n        chance /= 2;",
      "COUNTER's chance is halved for a computer-side unit, not a player's"),
    # --- game/map/rules: figures, exchange, gains, reach ---
    M("rules.height_sign", "game/map/rules/battle_figures.cpp",
      "3 * (static_cast<i64>(heightDifference) - distance + 3)",
      "3 * (-static_cast<i64>(heightDifference) - distance + 3)",
      "the hit rate rises with the attacker's height over the defender"),
    M("rules.evade_halves", "game/map/rules/battle_figures.cpp",
      "/ (defenderEvades ? 2 : 1)", "/ (defenderEvades ? 1 : 1)",
      "a defender that evades halves the attacker's hit rate"),
    M("rules.outside_core_half_power", "game/map/rules/battle_figures.cpp",
      "if (!weapon.IsInRange2(distance))\n        power = power / 2;",
      "if (false)\n        power = power / 2;",
      "outside its core range a weapon strikes with half its power"),
    M("rules.loli_factor", "game/map/rules/battle_figures.cpp",
      "rate = rate * 4 / 5;", "rate = rate * 3 / 5;",
      "LOLI on the defender takes the hit rate to 4/5"),
    M("rules.enemy_critical_quarter", "game/map/rules/battle_figures.cpp",
      "if (attacker->side != unit_side::kPlayer)\n        c = c >= 0 ? c / 4",
      "if (attacker->side == unit_side::kPlayer)\n        c = c >= 0 ? c / 4",
      "a computer-side attacker's critical rate is a quarter"),
    M("rules.support_jump", "game/map/rules/battle_figures.cpp",
      "return static_cast<i64>(s.GetJump()) >= gap;", "return static_cast<i64>(s.GetJump()) > gap;",
      "a supporter reaches a neighbour whose height gap equals its jump"),
    M("rules.defence_supporter_hp", "game/map/rules/battle_figures.cpp",
      "if (choice.chosen < 0 || hp >= bestHp) {", "if (choice.chosen < 0 || hp <= bestHp) {",
      "the defence supporter is the candidate with the most HP"),
    M("rules.critical_factor", "game/map/rules/battle_exchange.cpp",
      "damage = damage * 125 / 100;", "damage = damage * 150 / 100;",
      "a critical strike does 125% damage"),
    M("rules.defend_halves", "game/map/rules/battle_exchange.cpp",
      "recording.code = battle_result::kGuarded;\n            damage = damage / 2;",
      "recording.code = battle_result::kGuarded;\n            damage = damage / 1;",
      "a defending unit takes half the damage"),
    M("rules.support_attack_share", "game/map/rules/battle_exchange.cpp",
      "damage = damage * 3 / 4;", "damage = damage * 1 / 2;",
      "a support attack without LINKAGEATTACK does 3/4 damage"),
    M("rules.least_damage", "game/map/rules/battle_exchange.cpp",
      "dmg = reduced != 0 ? 0 : 10;", "dmg = reduced != 0 ? 0 : 1;",
      "a hit does at least 10 damage"),
    M("rules.survivor_keeps_10", "game/map/rules/battle_exchange.cpp",
      "std::max<i64>(0, hp - 10 - damageSoFarB)", "std::max<i64>(0, hp - 1 - damageSoFarB)",
      "a unit spared from destruction keeps 10 HP"),
    M("rules.bp_before_threshold", "game/map/rules/battle_gain.cpp",
      "if (!ChapterThresholdReached(world))", "if (ChapterThresholdReached(world))",
      "before the chapter threshold a destroyed enemy gives 6/5 of its BP"),
    M("rules.level_factor_floor", "game/map/rules/battle_gain.cpp",
      "std::clamp<i64>(d, -7, 10)", "std::clamp<i64>(d, -10, 10)",
      "the level-difference factor is clamped to -7..10"),
    M("rules.level_step", "game/map/rules/battle_gain.cpp",
      "next += 500;", "next += 400;",
      "each level takes 500 experience"),
    M("rules.kill_count_bp", "game/map/rules/battle_gain.cpp",
      "if (status->killCount >= 50)\n            factor = factor * 6 / 5;",
      "if (status->killCount > 50)\n            factor = factor * 6 / 5;",
      "from 50 destroyed enemies on, BP gains are 6/5"),
    M("rules.reach_pass_under", "game/map/rules/reach.cpp",
      "return d <= 0 ? kReachPassOver : kReachBlocked;\n    const CMapUnit* u = world->FindUnit(cell->unitId);\n    if (cell->unitId < 0 || !u)\n",
      "return d >= 0 ? kReachPassOver : kReachBlocked;\n    const CMapUnit* u = world->FindUnit(cell->unitId);\n    if (cell->unitId < 0 || !u)\n",
      "a weapon's reach passes over a cell too far below and stops at one too far above"),
    M("rules.reach_own_side", "game/map/rules/reach.cpp",
      "return (u->IsActive() && u->side == side) ? kReachFree : kReachHeld;",
      "return (u->IsActive() && u->side != side) ? kReachFree : kReachHeld;",
      "a move passes through its own side's units, not the other side's"),
    M("rules.reach_charge", "game/map/rules/reach.cpp",
      "w->definition.p || charge)", "w->definition.p)",
      "under CHARGE every weapon reaches after a move"),
    M("rules.map_weapon_destroys", "game/map/rules/map_weapon.cpp",
      "if (dmg >= hp) {", "if (dmg > hp) {",
      "a map weapon destroys a unit whose HP its damage equals"),
    M("rules.stop_counter_after_exchange", "game/map/rules/battle_apply.cpp",
      "stopped = std::max(0, stopped - 3);", "stopped = std::max(0, stopped - 2);",
      "an exchange takes 3 from the stop counter"),
    # --- game/map/ai: the computer's strategies and the phase start ---
    M("ai.missing_wait", "game/map/ai/ai_strategies.cpp",
      "const int wait = at(0, 0);", "const int wait = at(0, 1);",
      "a strategy given no wait waits no phase"),
    M("ai.missing_mode", "game/map/ai/ai_strategies.cpp",
      "const int mode = at(1, ai_move::MOVE);", "const int mode = at(1, ai_move::MOVE_NO);",
      "a strategy given no move mode moves (MOVE)"),
    M("ai.score_hp_sign", "game/map/ai/ai_strategies.cpp",
      "20 * static_cast<std::int64_t>(distance) - targetUnit->status.GetHp() / 50;",
      "20 * static_cast<std::int64_t>(distance) + targetUnit->status.GetHp() / 50;",
      "the standard Score prefers the foe with less HP"),
    M("ai.eval_score_hp_sign", "game/map/ai/ai_strategies.cpp",
      "1000 * (InCoreRange(w, distance) ? 1 : 0) - static_cast<std::int64_t>(hpSign) * targetUnit->status.GetHp() / 50;",
      "1000 * (InCoreRange(w, distance) ? 1 : 0) + static_cast<std::int64_t>(hpSign) * targetUnit->status.GetHp() / 50;",
      "the EVAL Score subtracts HP sign x HP / 50"),
    M("ai.score_move_weight", "game/map/ai/ai_strategies.cpp",
      "25 * static_cast<std::int64_t>(remainingMove)", "20 * static_cast<std::int64_t>(remainingMove)",
      "the standard Score weighs the move points left by 25"),
    M("ai.weakest_in_place", "game/map/ai/ai_strategies.cpp",
      "other->status.GetHp() < weakest->status.GetHp()", "other->status.GetHp() > weakest->status.GetHp()",
      "in place the standard strategy strikes the foe with the lowest HP"),
    M("ai.score_alt_distance", "game/map/ai/ai_strategies.cpp",
      "1000 * (InCoreRange(w, distance) ? 1 : 0) - static_cast<std::int64_t>(distance) * distanceWeight;",
      "1000 * (InCoreRange(w, distance) ? 1 : 0) + static_cast<std::int64_t>(distance) * distanceWeight;",
      "ScoreAlt subtracts distance x distance weight"),
    M("ai.kill_count_morale", "game/map/ai/phase_upkeep.cpp",
      "if (entering && s.killCount >= 50)", "if (s.killCount >= 50)",
      "50 destroyed enemies add 5 morale when entering the map only"),
    M("ai.upkeep_items_at_phase_start", "game/map/ai/phase_upkeep.cpp",
      "ApplyUpkeepItems(unit, world, *items, !entering);", "ApplyUpkeepItems(unit, world, *items, entering);",
      "EARRING and RIBBON act at the side's phase starts, not at a deployment"),
    M("ai.terrain_heal_sign", "game/map/ai/phase_upkeep.cpp",
      "unit->AddHpDamage(-(static_cast<std::int64_t>(cell->terrain.hpChange) * maxHp / 100));",
      "unit->AddHpDamage(static_cast<std::int64_t>(cell->terrain.hpChange) * maxHp / 100);",
      "a cell's HP change heals at the phase start"),
    M("ai.natural_en", "game/map/ai/phase_upkeep.cpp",
      "s.used[CBattleValues::kEn]) - 5, 0, maxEn)", "s.used[CBattleValues::kEn]) - 10, 0, maxEn)",
      "a unit regains 5 EN at its phase start"),
    # --- game/map/script: conditions, unit changes, scripted battles ---
    M("script.turn_from", "game/map/script/condition.cpp",
      "compare == cond_compare::GT ? t >= turn", "compare == cond_compare::GT ? t > turn",
      "a phase condition with GT holds from its turn on"),
    M("script.hp_ratio_edge", "game/map/script/condition.cpp",
      "return 100 * current <= static_cast<std::int64_t>(value) * maximum;",
      "return 100 * current < static_cast<std::int64_t>(value) * maximum;",
      "an HP-ratio condition holds at exactly its percentage"),
    M("script.damage_at_least", "game/map/script/condition.cpp",
      "return value <= d;", "return value < d;",
      "a damage condition holds when the damage equals its value"),
    M("script.ratio_of_current", "game/map/script/unit_param_command.cpp",
      "case unit_param::RATIO_CURRENT: return current * v / 100;",
      "case unit_param::RATIO_CURRENT: return maximum * v / 100;",
      "a unit change by a ratio of the current value"),
    M("script.whole_side_living", "game/map/script/unit_param_command.cpp",
      "if (u && u->IsAlive())\n            Apply(u, world, true);", "if (u)\n            Apply(u, world, true);",
      "a change to a whole side reaches its living units only"),
    M("script.battle_event_ratio", "game/map/script/battle_events.cpp",
      "std::int64_t{e.action.damage} * bases[i] / 100", "std::int64_t{e.action.damage} * bases[i] / 10",
      "a scripted battle's ratio damage is a percentage of the base"),
    # --- game/map/events: event commands and unit changes ---
    M("events.phase_slide", "game/map/events/map_event_commands.cpp",
      "TurnDisplaySlideArguments::Pop(ctx).slideIn != 0;", "TurnDisplaySlideArguments::Pop(ctx).slideIn == 0;",
      "<phase intro=...> slides the turn display in or out as the flag says"),
    M("events.level_maximum", "game/map/events/unit_change_states.cpp",
      "if (mode == level_mode::kMaximum)\n        return highest;", "if (mode != level_mode::kMaximum)\n        return highest;",
      "a unit change's level takes the players' highest or their average as asked"),
    M("events.weapon_power_order", "game/map/events/unit_change_states.cpp",
      "return a->definition.power < b->definition.power;", "return a->definition.power > b->definition.power;",
      "a changed unit's weapons of one kind are ordered by rising power"),
]

# The programs each stage runs, as CTest names them in the build tree.
SCENARIO_LABEL = "rule_scenario"
PLAY_TESTS = (r"^(game_play_tests\.[0-9]+|game_story_play_tests\.[0-9]+|dictionary_play_tests|"
              r"whole_game\..*|game_soak_tests\.short)$")
UNIT_PROGRAMS = [
    "game_data_tests", "game_data_effect_tests", "game_keyword_count_tests", "game_map_tests",
    "game_map_battle_tests", "game_map_state_tests", "game_map_panel_tests", "game_map_script_tests",
    "game_map_events_tests", "game_map_selection_tests", "game_map_command_tests",
    "game_map_outcome_tests", "game_battle_demo_tests", "game_story_tests", "game_intermission_tests",
]
SCENARIO_PROGRAMS = ["game_map_scenario_tests", "game_battle_demo_play_tests"]
PLAY_PROGRAMS = ["game_play_tests", "game_story_play_tests", "dictionary_play_tests", "game_soak_tests"]
STAGES = [
    ("scenario", ["-L", SCENARIO_LABEL]),
    ("sample play", ["-R", PLAY_TESTS]),
    ("unit test", ["-R", "^(" + "|".join(UNIT_PROGRAMS) + ")$"]),
]


def find_once(m: Mutation) -> str:
    text = (ROOT / m.file).read_text(encoding="utf-8")
    n = text.count(m.original)
    if n != 1:
        raise SystemExit(f"{m.name}: the original text occurs {n} times in {m.file}")
    return text


class Restore:
    """Holds a file's original text and writes it back on leaving, and on SIGTERM or SIGINT."""

    def __init__(self, path: Path, text: str):
        self.path, self.text = path, text

    def __enter__(self):
        self.old = {s: signal.signal(s, self._stop) for s in (signal.SIGTERM, signal.SIGINT)}
        return self

    def _stop(self, signum, frame):
        raise KeyboardInterrupt

    def __exit__(self, *exc):
        self.path.write_text(self.text, encoding="utf-8")
        for s, h in self.old.items():
            signal.signal(s, h)
        return False


def run(cmd, log, timeout):
    log.write(f"$ {' '.join(cmd)}\n")
    log.flush()
    try:
        return subprocess.run(cmd, cwd=ROOT, stdout=log, stderr=subprocess.STDOUT, timeout=timeout).returncode
    except subprocess.TimeoutExpired:
        log.write(f"(killed after {timeout} s)\n")
        return -1


def build(build_dir: Path, jobs: int, log) -> bool:
    targets = SCENARIO_PROGRAMS + PLAY_PROGRAMS + UNIT_PROGRAMS
    return run(["nice", "-n", "10", "ninja", "-C", str(build_dir), f"-j{jobs}"] + targets, log, 3600) == 0


def run_stage(build_dir: Path, args, jobs: int, timeout: int, log) -> bool:
    """True when every test of the stage passed."""
    env_cmd = ["env", "VDR_KEYWORD_COUNT_FOLDER=", "nice", "-n", "10", "ctest", "--test-dir", str(build_dir),
               "-j", str(jobs), "--stop-on-failure", "--timeout", str(timeout), "--output-on-failure"]
    return run(env_cmd + args, log, timeout * 4) == 0


def main() -> int:
    if len(sys.argv) > 1 and sys.argv[1] == "--generated":
        os.execv(sys.executable, [sys.executable, str(ROOT / "tools" / "mutation_generated.py")] + sys.argv[2:])
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--build-dir", default="build/asan")
    p.add_argument("--only", help="comma-separated mutation names")
    p.add_argument("--jobs", type=int, default=3)
    p.add_argument("--timeout", type=int, default=900, help="seconds one test may run")
    p.add_argument("--list", action="store_true")
    p.add_argument("--check", action="store_true", help="check that every original text occurs once")
    p.add_argument("--stages", default="scenario,sample play,unit test",
                   help="the stages to run, in order (a mutation no chosen stage catches is reported as none)")
    a = p.parse_args()

    chosen = MUTATIONS
    if a.only:
        names = set(a.only.split(","))
        unknown = names - {m.name for m in MUTATIONS}
        if unknown:
            raise SystemExit(f"unknown mutations: {', '.join(sorted(unknown))}")
        chosen = [m for m in MUTATIONS if m.name in names]
    if a.list:
        for m in chosen:
            print(f"{m.name:34} {m.file:42} {m.rule}")
        return 0
    for m in chosen:
        find_once(m)
    if a.check:
        print(f"{len(chosen)} mutations, each original text found once")
        return 0

    build_dir = (ROOT / a.build_dir).resolve()
    if not (build_dir / "build.ninja").exists():
        raise SystemExit(f"{build_dir} is not a configured Ninja tree (see docs/tests.md)")
    stages = [s for s in STAGES if s[0] in a.stages.split(",")]
    log_dir = build_dir / "mutation_logs"
    log_dir.mkdir(exist_ok=True)
    results = []
    for i, m in enumerate(chosen, 1):
        path = ROOT / m.file
        text = find_once(m)
        start = time.monotonic()
        with open(log_dir / f"{m.name}.log", "w") as log, Restore(path, text):
            path.write_text(text.replace(m.original, m.replacement), encoding="utf-8")
            if not build(build_dir, a.jobs, log):
                caught = "build failed"
            else:
                caught = "none"
                for stage, args in stages:
                    if not run_stage(build_dir, args, a.jobs, a.timeout, log):
                        caught = stage
                        break
        results.append((m, caught))
        print(f"[{i}/{len(chosen)}] {m.name:34} caught by: {caught:12} ({time.monotonic() - start:.0f} s)", flush=True)

    # Leave the tree built from the restored sources.
    with open(log_dir / "restore.log", "w") as log:
        build(build_dir, a.jobs, log)
    lines = [f"Mutation run: {len(results)} mutations", ""]
    for stage in [s[0] for s in stages] + ["none", "build failed"]:
        group = [(m, c) for m, c in results if c == stage]
        if not group:
            continue
        lines.append(f"caught by {stage}: {len(group)}" if stage != "none" else f"caught by no test: {len(group)}")
        for m, _ in group:
            lines.append(f"  {m.name:34} {m.file}: {m.rule}")
        lines.append("")
    report = "\n".join(lines)
    print()
    print(report)
    (build_dir / "mutation_report.txt").write_text(report, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
