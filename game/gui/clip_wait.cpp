/*
 * Measures a clip by adding up the keyframe lengths of each layer and taking the largest sum, so a
 * clip without layers gives 0.
 */
#include "game/gui/clip_wait.h"

#include <algorithm>

#include "game/gui/draw_holder.h"
#include "game/gui/movie_clip.h"

namespace VDR {

int ClipLength(const CMovieClip& clip)
{
    int longest = 0;
    for (int i = 0; i < clip.LayerCount(); ++i) {
        const CMovieLayer* layer = clip.GetLayer(i);
        if (!layer)
            continue;
        int frames = 0;
        for (int k = 0; k < layer->KeyframeCount(); ++k) {
            const CDrawHolder* holder = layer->GetKeyframe(k);
            // Keyframe states 3, -1 and 2 add up to 3 + 1 + 2 = 6 frames.
            frames += holder ? std::max(holder->GetState(), 1) : 1;
        }
        longest = std::max(longest, frames);
    }
    return longest;
}

} // namespace VDR
