// The display's back plane, which knows whether a frame changed the picture. It keeps every
// draw made on it in a frame (blits, polygon-mapped blits, effects, with what they read of
// their sources: the source's memory and change count, its key) and compares them, in order,
// with the last frame's. While they match, a draw is only kept: the plane still holds the last
// frame's picture. The first draw that differs, or anything else that reads or writes the
// plane or changes a kept draw's source, carries out the kept draws first, and the frame draws
// as before. A frame whose draws all matched draws nothing: once the same draws have been seen
// to leave the picture as it was, the picture is the same and needs no present.
//
// Use: the display device owns it; EndFrame once per frame, before the picture is shown.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/draw/planes/fast_plane.h"
#include "engine/draw/planes/pixel_memory.h"

namespace orvascoEngine {

class CBackPlane : public CFastPlane, private ISurfaceWatch {
public:
    // Watches the calling thread's surfaces (the thread that draws on the plane).
    explicit CBackPlane(IPlaneDisplay* owner);
    ~CBackPlane() override;

    int Blt(int kind, CSurfaceInfo* source, const BlitParams* params, const void* extra) override;
    int MorphBlt(int kind, CSurfaceInfo* source, const MorphParams* params, const void* extra) override;
    int Effect(int kind, const Rect* rect, const void* param) override;
    int Fade(std::uint8_t level, const Rect* rect) override;
    int AddColor(std::uint32_t color, const Rect* rect) override;
    int SubColor(std::uint32_t color, const Rect* rect) override;
    int Mosaic(int blockSize, const Rect* rect) override;
    int Invert(const Rect* rect) override;

    // Ends the frame's draws, carried out when they have to be. False when the picture is the
    // last frame's: the frame's draws matched the last frame's, nothing else touched the plane,
    // and those draws leave the picture as it is.
    bool EndFrame();
    // Carries out the draws kept back so far (before the plane is read or made again).
    void CarryOut();
    // While set, draws are carried out at once and count as a change of the plane, not as
    // draws of a frame (the display rebuilds its planes).
    void SetRebuilding(bool rebuilding)
    {
        CarryOut();
        m_rebuilding = rebuilding;
    }
    // How many of this frame's draws are kept back, not yet carried out.
    std::size_t KeptDraws() const { return m_deferred ? m_frame.size() : 0; }
    // How many kept draws the write locks of other surfaces have looked at, all told.
    std::size_t DrawsVisitedOnWrites() const { return m_drawsVisitedOnWrites; }

private:
    enum class Op : std::uint8_t { Blit, Morph, Effect };
    // One draw and everything it reads besides the plane's own pixels.
    struct Draw {
        Op op = Op::Blit;
        int kind = 0;
        CSurfaceInfo* source = nullptr;
        std::uint64_t sourceChange = 0;
        const std::uint8_t* sourcePixels = nullptr;
        int sourcePitch = 0;
        int sourceWidth = 0;
        int sourceHeight = 0;
        int sourceType = 0;
        std::uint32_t sourceKey = 0;
        std::uint32_t fill = 0;
        bool hasParams = false, hasPoint = false, hasSize = false, hasSrcRect = false, hasClip = false;
        bool hasRect = false, hasExtra = false;
        Point point{};
        Size size{};
        Rect srcRect{};
        Rect clip{};
        int basePoint = 0;
        std::int32_t extra[2] = {0, 0};
        // Morph: count source points then count destination points at pointsAt of the frame's list.
        bool hasSrcPoints = false, hasDstPoints = false;
        std::uint8_t flag = 0;
        std::int32_t count = 0;
        std::size_t pointsAt = 0;
        // What carrying it out answered.
        int result = 0;
    };
    struct Frame {
        std::vector<Draw> draws;
        std::vector<Point> points;
        std::size_t size() const { return draws.size(); }
        void clear()
        {
            draws.clear();
            points.clear();
        }
    };

    void OnSurfaceWrite(CSurfaceInfo& surface) override;
    void OnSurfaceRead(CSurfaceInfo& surface) override;

    void ReadSource(Draw& draw, CSurfaceInfo* source);
    // Keeps the draw or carries it out; its answer.
    int Take(Draw& draw);
    int Run(const Draw& draw, const Frame& frame);
    bool SameAsLast(const Draw& draw) const;
    // The sources of the kept draws, so that a write lock of another surface finds whether a
    // kept draw reads it without looking at the draws: an open-addressed set of addresses.
    void KeepSource(CSurfaceInfo* source);
    bool IsKeptSource(const CSurfaceInfo* source) const;
    void ForgetKeptSources();
    bool SameCells(const std::uint8_t* copy, std::size_t bytes);

    Frame m_last;
    Frame m_frame;
    // The frame's draws so far match the last frame's first ones.
    bool m_matching = true;
    // The frame's draws are kept, not carried out: the plane holds the last frame's picture.
    bool m_deferred = true;
    // Something besides the kept draws wrote on the plane this frame.
    bool m_touched = false;
    // Carrying out the last frame's draws again has been seen to leave the picture as it is.
    bool m_settled = false;
    bool m_running = false;
    bool m_rebuilding = false;
    std::size_t m_drawsVisitedOnWrites = 0;
    // Power-of-two many slots, at most half of them used; null is free.
    std::vector<CSurfaceInfo*> m_sourceSlots;
    std::size_t m_keptSources = 0;
    // The picture before the draws ran again, to compare with after: in pooled pixel memory
    // (a device made again, as each boot makes one, takes a block of pages already touched
    // instead of fresh ones zeroed first), kept from one check to the next.
    CPixelMemory m_copy;
    std::size_t m_copyCapacity = 0;
    std::size_t m_copyBytes = 0;  // 0: no copy
};

} // namespace orvascoEngine
