"""The map scene's screens: the sortie screen, the spirit and item rings, the spirit search and the
unit list. Written to data1/gui/slg_spirits.xml, which data1/gui/slg.xml includes."""
from demo_common import *  # noqa: F401,F403


def write():
    text("data1/gui/slg_spirits.xml", [XML, "<interface>", "</interface>"])
