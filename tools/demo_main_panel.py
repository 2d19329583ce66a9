"""The MAIN panel's clip (the file of the key MAIN_PANEL): the emblem fades in, stays and fades out
over a black backdrop. The panel draws nothing but its clip, so the backdrop covers whatever the
calling scene left on the screen; the clip is of the DEMO kind, so it ends once (a NORMAL clip would
loop and the panel would wait for a click)."""
from demo_common import *  # noqa: F401,F403

# Frames of the emblem's fade-in, stay and fade-out.
FADE_IN, STAY, FADE_OUT = 20, 40, 20
# The emblem (data1/gui/logo.bmp, 320 x 120) in the middle of the screen.
EMBLEM_X, EMBLEM_Y = 160, 180


def draw(x, y, alpha):
    """A keyframe's place; alpha, width and height are written in percent."""
    return '<draw x="%d" y="%d" alpha="%d" width="100" height="100" angle="0"/>' % (x, y, alpha)


def write():
    length = FADE_IN + STAY + FADE_OUT
    backdrop = ('<layer><keyframe><symbol name="BLACK_G"/><change value="%d"/>%s</keyframe>'
                "<keyframe><end/></keyframe></layer>" % (length, draw(0, 0, 100)))
    emblem = ('<layer>'
              '<tween><symbol name="LOGO_G"/><change value="%d"/>%s%s</tween>'
              '<keyframe><symbol name="LOGO_G"/><change value="%d"/>%s</keyframe>'
              '<tween><symbol name="LOGO_G"/><change value="%d"/>%s%s</tween>'
              "<keyframe><end/></keyframe></layer>" % (
                  FADE_IN, draw(EMBLEM_X, EMBLEM_Y, 0), draw(EMBLEM_X, EMBLEM_Y, 100),
                  STAY, draw(EMBLEM_X, EMBLEM_Y, 100),
                  FADE_OUT, draw(EMBLEM_X, EMBLEM_Y, 100), draw(EMBLEM_X, EMBLEM_Y, 0)))
    text("data1/gui/main_panel.xml", [XML, "<symbol>", '<include src="data1/gui/story_symbol.xml"/>',
                                      '<movieclip name="MAIN" type="DEMO">' + backdrop + emblem + "</movieclip>",
                                      "</symbol>"])
