// The caching scene controller lives with scene control in the object tree.
#pragma once

#include "game/gui/scene_cache.h"
