// The table of named planes of plane definition files, on the plane cache: a plane's image is
// read when a sprite first needs it.
//
//   <?xml version="1.0"?>
//   <planedef>
//     <include src="common.xml" pre="cmn_"/>
//     <plane name="back" src="data/back.png"/>
//   </planedef>
//
// Keys are the load's prefix followed by the name; an include adds its "pre=" to the prefix.
// The first "<plane" of a key gives its id; a later one replaces only the image path.
#pragma once

#include <cstddef>
#include <string>

#include "engine/cache/plane_cache.h"
#include "engine/core/text_util.h"
#include "game/defs/definition_reader.h"

namespace VDR {

class CPlaneDb : public orvascoEngine::CPlaneCache {
public:
    CPlaneDb() = default;

    // Reads a plane definition file (only once unless forced or cleared): 0; 1 unreadable.
    int LoadFile(const std::string& name, const std::string& prefix, bool force);
    virtual int Load(const std::string& name, bool force) { return LoadFile(name, "", force); }
    using CPlaneCache::Load;
    // Forgets every name and plane; the next LoadFile reads again.
    int Clear() override;

    int FindPlane(const std::string& key) const { return m_planeNames.Find(key); }
    // Files a key's image path (the key keeps the id it has); the id.
    int DefinePlane(const std::string& key, const std::string& fileName);
    bool IsLoadNeeded() const { return m_loadNeeded; }
    const orvascoEngine::CNameTable& PlaneNames() const { return m_planeNames; }

    // The parse entry: runs the plane grammar over text; true when it matched to the end,
    // else *stopOffset is the end of the last element it read.
    bool ParsePlanes(const std::string& text, const std::string& prefix, std::size_t* stopOffset);

private:
    orvascoEngine::CNameTable m_planeNames;
    bool m_loadNeeded = true;
    CIncludeChain m_planeChain;
};

} // namespace VDR
