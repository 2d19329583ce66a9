// The system's message box is shown by a helper process: this same program started again with a
// mark in its arguments. A fresh program inherits none of the game's threads and none of the
// locks they may hold at that moment, where a copy forked from the running game could stop on
// the first one it needs (its allocator's, its locale's) and never show the box or end. The
// game waits for the helper's answer; a stop signal (SIGTERM, SIGINT) ends the helper, and the
// box then returns with no answer. The helper ends with the game.
#pragma once

#include <string>

namespace platform {

// Shows the box (UTF-8 texts; buttons kMessageBoxOk or kMessageBoxOkCancel) in a helper and
// waits for it. Returns kAnswerOk or kAnswerCancel (a box closed without a button answers as
// its escape button does), or kAnswerNone when no box could be shown: no helper could start,
// it found no display, or it ended without an answer (a stop signal ended it).
int ShowMessageBoxInHelper(const std::string& textUtf8, const std::string& captionUtf8, int buttons);

// Called first in main: when this process is such a helper, it shows the box and ends with
// the answer; otherwise it returns at once.
void RunMessageBoxHelperIfAsked(int argc, char** argv);

} // namespace platform
