#!/usr/bin/env python3
"""Copies the pictures of the game's scenes, as the headless plays wrote them into a build's
frames folder, to docs/ under the names the README shows.

Run the plays first (game_play_tests and dictionary_play_tests of that build), then
Usage: tools/copy_scene_pictures.py [frames folder]   (default: build/asan/frames)
A picture missing from the frames folder is reported and left as it is in docs/. The adventure's
and the map's pictures (docs/chapter1_*.png) are chosen by hand from the frames of
tests/game/app/chapter_one_play_test.cpp and are not copied here.
"""
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")

# docs/ name <- the frame the plays write
PICTURES = [
    ("scene00_boot.png", "scene00_boot.png"),
    ("scene01_logo.png", "scene01_logo.png"),
    ("title.png", "scene02_title.png"),
    ("scene03_hero_select.png", "scene03_hero_select.png"),
    ("scene04_save_load.png", "scene04_save_load.png"),
    ("scene09_intermission.png", "intermission_1_chip.png"),
    ("scene10_battle_animation.png", "chapter1_animation_attack.png"),
    ("scene11_ending.png", "scene11_ending.png"),
    ("scene12_main_panel.png", "scene12_main_panel.png"),
    ("scene13_notice.png", "scene13_notice.png"),
    ("scene14_chara_dict.png", "dictionary_list.png"),
    ("scene15_sound_room.png", "scene15_sound_room.png"),
    ("scene16_handover.png", "scene16_handover.png"),
]


def main():
    frames = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "asan", "frames")
    docs = os.path.join(ROOT, "docs")
    os.makedirs(docs, exist_ok=True)
    missing = 0
    for target, source in PICTURES:
        path = os.path.join(frames, source)
        if not os.path.isfile(path):
            print("missing: %s" % path)
            missing += 1
            continue
        shutil.copyfile(path, os.path.join(docs, target))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
