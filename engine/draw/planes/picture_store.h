// Pictures decoded ahead by a worker thread, so that a plane load on the game thread (a
// screen's background, 6-9 ms to read and convert) only copies pixels. Planes belong to the
// display's thread; the store holds plain memory in the layout a plane will want, keyed by the
// file name as the plane load is given it and that layout.
//
// Use: someone who knows what is coming asks with Request (a plane factory's PrepareLoad
// works out the layout); IPlaneSurface::LoadImageFile takes the picture with Take, waiting for
// the worker when it is still at that picture, and loads the file itself when the store has
// nothing for it. The worker decodes in the order asked, except that pictures within the limit
// (what a screen shows next) go before those held for a cache's life (asked for a scene ahead).
// A picture the worker could not read or decode is left to that direct load,
// so a missing or damaged file fails as it always did, when the plane is loaded. The store
// holds at most kMaxPictures of what a screen will show next; a taken picture leaves it.
// Pictures asked for planes a cache keeps for its life (a map's panels, all asked for when the
// map is set up) are held apart from that limit until taken or dropped. A forked child starts
// with an empty store and no worker. On a process kept to one core the worker gives way to the
// game's frames before each picture (platform::FrameYield), as its decodes would otherwise
// take half the core from a frame; it stops giving way while anyone waits for its work.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/draw/planes/pixel_memory.h"
#include "engine/draw/surface_type.h"
#include "platform/frame_yield.h"
#include "platform/thread.h"

namespace orvascoEngine {

// A decoded picture: width x height cells of the layout, rows one after another, in memory
// of the pixel memory pool that a plane can keep as its own (the worker has touched every page
// of it, so the plane's first use faults none in).
struct CDecodedPicture {
    int width = 0;
    int height = 0;
    SurfaceType type = SurfaceNone;
    CPixelMemory pixels;
};

class CPictureStore {
public:
    // Pictures asked for and not yet taken; each is a screen's worth of memory.
    static constexpr std::size_t kMaxPictures = 4;

    // How long a picture asked for may wait to be taken.
    enum class Hold {
        // Within kMaxPictures: a newer ask lets the oldest go.
        Limited,
        // Until taken or dropped: its asker takes it once and keeps the plane (a cache that
        // drops what it did not take when it ends).
        UntilTaken,
    };

    static CPictureStore& Instance();

    CPictureStore();
    ~CPictureStore();
    CPictureStore(const CPictureStore&) = delete;
    CPictureStore& operator=(const CPictureStore&) = delete;

    // Asks the worker to decode the file for a plane of the layout. False when nothing was
    // asked: the name is asked for already, the worker cannot be started, or the name is one
    // the worker leaves to the plane's own load (a memory file, a path with "..", an absolute
    // path outside the game's folder). A full store lets its oldest limited picture go.
    bool Request(const std::string& fileName, SurfaceType type, Hold keep = Hold::Limited);
    // True with the picture when the worker decoded it (waited for while it is decoding);
    // false when it was never asked for, not yet begun, or could not be decoded. Either way the
    // store keeps nothing more of it.
    bool Take(const std::string& fileName, SurfaceType type, CDecodedPicture* out);
    // Lets go of every picture of the name not yet taken (any layout).
    void Drop(const std::string& fileName);
    // Waits until the worker has nothing left to do.
    void WaitUntilIdle();
    // Whether the worker gives way to frames: by default (nullopt) when the process runs on one
    // core; and the longest it waits for a frame's end each time.
    void YieldToFrames(std::optional<bool> yes,
                       std::chrono::milliseconds longestWait = platform::FrameYield::kLongestWait);

    struct Counts {
        int requested = 0;  // asks the worker took on
        int decoded = 0;    // pictures the worker decoded
        int failed = 0;     // files it left to the direct load
        int taken = 0;      // pictures plane loads took
        int waited = 0;     // takes that waited for the worker
        int dropped = 0;    // pictures let go untaken
        int gaveWay = 0;    // waits of the worker for a frame's end
    };
    Counts GetCounts() const;
    // How many pictures the store holds or is decoding.
    std::size_t Held() const;
    // Whether a picture of the file is asked for and not yet taken or dropped.
    bool Holds(const std::string& fileName) const;

private:
    enum class Stage { Queued, Decoding, Decoded, Failed };
    struct Entry {
        std::string name;
        SurfaceType type = SurfaceNone;
        Stage stage = Stage::Queued;
        Hold hold = Hold::Limited;
        CDecodedPicture picture;
    };
    using EntryPtr = std::shared_ptr<Entry>;
    class WaiterMark;

    std::list<EntryPtr>::iterator FindLocked(const std::string& name, SurfaceType type);
    EntryPtr NextLocked() const;
    void Work();
    void AfterForkInChild();
    static bool Decode(const std::string& name, SurfaceType type, CDecodedPicture* out);

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_changed;
    // Oldest first.
    std::list<EntryPtr> m_entries;
    Counts m_counts;
    bool m_stopping = false;
    bool m_busy = false;
    std::optional<bool> m_yieldToFrames;
    std::chrono::milliseconds m_longestYield = platform::FrameYield::kLongestWait;
    int m_yieldSetting = 0;
    // Threads waiting for the worker's work (a take of a picture being decoded, a drop, a wait
    // until idle): the worker gives way to no frame while there are some.
    std::atomic<int> m_waiters{0};
    platform::Thread m_thread;
};

} // namespace orvascoEngine
