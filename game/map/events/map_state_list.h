// The map's built-in states (ids 0..80), one row each: the id and how its state is made. The
// state table asks the world's services for each state it registers; the game's services make
// it from its row here. This library links every library that holds a map state.
#pragma once

#include <typeinfo>
#include <vector>

#include "engine/core/ref_ptr.h"
#include "game/map/command/command_sources.h"

namespace VDR {

class CSlgWorld;
class IGuiContainer;

// What a state's constructor may be given: the id it is made for (an event state finds its
// function by it), the world, and what the command screens build their panels from.
struct MapStateInputs {
    int id;
    CSlgWorld& world;
    CommandSources sources;
};

// One row of the list: the state id, the class of the state its row makes and how it is made.
struct MapStateRow {
    int id;
    const std::type_info* made;
    orvascoEngine::ref_ptr<IGuiContainer> (*make)(const MapStateInputs& inputs);
};

// Every row, by ascending id. An id without a row has no state: a call to it answers at once.
const std::vector<MapStateRow>& MapStateList();
// The row of id; null for an id without one.
const MapStateRow* MapStateRowOf(int id);

// The command screens' sources of a world: its panel definitions, its spirit and item registries.
CommandSources CommandSourcesOf(const CSlgWorld& world);

// A new state of id from its row, with the world's own command sources or the given ones; empty
// for an id without a row. Every call makes a new state.
orvascoEngine::ref_ptr<IGuiContainer> MakeMapState(int id, CSlgWorld& world);
orvascoEngine::ref_ptr<IGuiContainer> MakeMapState(int id, CSlgWorld& world, const CommandSources& sources);

} // namespace VDR
