"""The map scene's screens: the system, continue, penalty, victory and result panels, spirit and item rings, spirit search, the unit list, save and load, the compact display's panels, arrivals, effect scripts and the map's sounds.
Written to data1/gui/slg_panels.xml, which data1/gui/slg.xml includes."""
from demo_common import *  # noqa: F401,F403


def write():
    text("data1/gui/slg_panels.xml", [XML, "<interface>", "</interface>"])
