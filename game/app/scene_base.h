// Scene control lives with the object tree so that the map battle can build on it.
#pragma once

#include "game/gui/scene_base.h"
