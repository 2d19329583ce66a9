"""The map scene's screens: the unit ring, movement, weapon and target choice, the attack check and forecast, the status panels, the turn menu, the range overlay and the help binding.
Written to data1/gui/slg_commands.xml, which data1/gui/slg.xml includes."""
from demo_common import *  # noqa: F401,F403


def write():
    text("data1/gui/slg_commands.xml", [XML, "<interface>", "</interface>"])
