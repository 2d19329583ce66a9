// Builders that turn "draw this rectangle of a plane at (x, y), scaled and turned about a
// pivot" into the four-vertex MorphParams of a morph blit.
//
// Use: give the builder a MorphParams, a Rect and two arrays of four Points of your own (they
// must outlive the blit), then draw with GeneralMorphDispatch only when the builder returned 0.
// Scales are 16.16 (0x10000 is 1.0); angles are in 1/512 of a turn, clockwise on the screen.
// The source quad lists the rectangle's corners top-left, top-right, bottom-right,
// bottom-left as inclusive pixels; the destination quad is the scaled rectangle (x, y) ..
// (x + W, y + H) in the same order, each corner turned about the pivot.
//
// Results: 0 built (count 4); -1 a null record, source, or storage pointer; kMorphNothingToDraw
// for a scale or scaled size of 0, or a quad whose coordinates leave the morph range. Every
// result other than 0 leaves the record with count 0 and null pointers, so drawing it draws
// nothing.
#pragma once

#include "engine/draw/geometry.h"
#include "engine/draw/morph/morph_params.h"
#include "engine/draw/surface_info.h"

namespace orvascoEngine {

inline constexpr int kMorphNothingToDraw = 1;

// The corner of the scaled rectangle it turns about. Not the blits' BasePoint (0 to 8), which
// places a rectangle: these five are numbered on their own.
enum RotatePivot : int {
    PivotTopLeft = 0,
    PivotTopRight = 1,
    PivotBottomLeft = 2,
    PivotBottomRight = 3,
    PivotCenter = 4,
};

// Turns about the RotatePivot `pivot`. Any other value throws OTL::CRuntimeException, after the
// tests for a zero scale or size.
int BuildRotateMorph(MorphParams* params, const CSurfaceInfo* source, int x, int y, int angle, int scale,
                     int pivot, const Rect* srcRect, const Rect* clipRect, Rect* wholeRect, Point* srcPoints,
                     Point* dstPoints);

// Separate scales per axis; the pivot is given in source pixels from the source rectangle's
// top-left corner and scaled with it (it may lie outside the rectangle).
int BuildRotateMorphAt(MorphParams* params, const CSurfaceInfo* source, int x, int y, int angle, int scaleX,
                       int scaleY, int pivotX, int pivotY, const Rect* srcRect, const Rect* clipRect,
                       Rect* wholeRect, Point* srcPoints, Point* dstPoints);

} // namespace orvascoEngine
