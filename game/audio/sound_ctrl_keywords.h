// The sound controls of music and sound-effect tags, shared by the symbol files and the
// adventure and map scripts. Each grammar that reads them builds its own table.
#pragma once

#include "game/defs/skip_comment.h"

#include <boost/spirit/include/classic_symbols.hpp>

namespace VDR {

enum SoundCtrl {
    SoundCtrlStop = 0,
    SoundCtrlPlay = 1,
    SoundCtrlPause = 2,
    SoundCtrlReplay = 3,
    SoundCtrlFadeOut = 4,
    SoundCtrlFadeIn = 5,
    SoundCtrlPlayLoop = 6,         // sound effects only
    SoundCtrlPlayAgain = 7,        // sound effects only: also while playing
    SoundCtrlPlayLoopAgain = 8,    // sound effects only
    SoundCtrlWait = 9,
};

struct SoundCtrlKeywords : boost::spirit::classic::symbols<int> {
    SoundCtrlKeywords()
    {
        add("STOP", SoundCtrlStop)("PLAY", SoundCtrlPlay)("PAUSE", SoundCtrlPause)("REPLAY", SoundCtrlReplay)(
            "FADE_OUT", SoundCtrlFadeOut)("FADE_IN", SoundCtrlFadeIn)("PLAY_L", SoundCtrlPlayLoop)(
            "PLAY_N", SoundCtrlPlayAgain)("PLAY_LN", SoundCtrlPlayLoopAgain)("WAIT", SoundCtrlWait);
    }
};

} // namespace VDR
