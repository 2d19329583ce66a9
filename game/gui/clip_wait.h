// How long to wait for a movie clip: a clip with a looping or held layer never reports that
// it has finished, so every wait on a clip ends after the clip's length at the latest.
#pragma once

namespace VDR {

class CMovieClip;

// The frames the clip's longest layer needs to play through once (a held keyframe counts one).
int ClipLength(const CMovieClip& clip);

} // namespace VDR
