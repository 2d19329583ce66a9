// Scene control lives with the object tree so that the dictionaries can build on it.
#pragma once

#include "game/gui/scene_cache.h"
