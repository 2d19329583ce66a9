# The map's world, its rules and the computer's play include no screen: no widget tree, no scene,
# no map view, state or panel header, neither directly nor through the headers they include.
# Every `#include "game/..."` is followed from the source root, each file once. Run by CTest with
# VDR_SOURCE_DIR set; fails naming the chain of includes that reaches each screen header.

# Where the world's files are: one place to change when they move.
set(world_dir "game/map")
set(world_files
  world.h world.cpp world_cells.cpp map_unit.h map_unit.cpp map_grid.h map_grid.cpp
  cell_set.h cell_set.cpp cell_walk.h battle_record.h battle_record.cpp range_marks.h range_marks.cpp
  weapon_modifiers.h weapon_modifiers.cpp weapon_hooks.h weapon_hooks.cpp flow_arguments.h
  flow_arguments.cpp battle_data.h exchange_view.h unit_pictures.h)
set(ai_dir "game/map/ai")
set(ai_files ai_strategies.h ai_strategies.cpp phase_upkeep.h phase_upkeep.cpp ai_phase.h ai_phase.cpp)
set(rules_dir "game/map/rules")

set(screen "^game/(gui|scene)/|^game/map/(view|states|command|events|script)/"
           "|^game/map/(map_view|range_overlay_cell|unit_sprite|state_stack|event_arguments)\\.h$")
string(JOIN "" screen ${screen})

set(roots)
file(GLOB rules RELATIVE "${VDR_SOURCE_DIR}" "${VDR_SOURCE_DIR}/${rules_dir}/*.h" "${VDR_SOURCE_DIR}/${rules_dir}/*.cpp")
list(APPEND roots ${rules})
foreach(name ${world_files})
  list(APPEND roots "${world_dir}/${name}")
endforeach()
foreach(name ${ai_files})
  list(APPEND roots "${ai_dir}/${name}")
endforeach()

# Walks the includes of every root breadth first; each file is read once, and the first chain
# that reached it is kept in chain_<file> (its includer's chain, then itself). A screen header
# is not followed: the chain to it is reported.
set(found)
set(queue)
foreach(root ${roots})
  if(NOT EXISTS "${VDR_SOURCE_DIR}/${root}")
    message(SEND_ERROR "missing: ${root}")
    continue()
  endif()
  if(NOT DEFINED "chain_${root}")
    set("chain_${root}" "${root}")
    list(APPEND queue "${root}")
  endif()
endforeach()
while(queue)
  list(POP_FRONT queue file)
  file(STRINGS "${VDR_SOURCE_DIR}/${file}" lines REGEX "^#include \"game/")
  foreach(line ${lines})
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
    set(chain "${chain_${file}} -> ${included}")
    if(included MATCHES "${screen}")
      # Each file that includes a screen header is named, not only the first.
      list(APPEND found "${chain}")
    elseif(NOT DEFINED "chain_${included}")
      set("chain_${included}" "${chain}")
      if(EXISTS "${VDR_SOURCE_DIR}/${included}")
        list(APPEND queue "${included}")
      endif()
    endif()
  endforeach()
endwhile()
if(found)
  list(JOIN found "\n  " report)
  message(FATAL_ERROR "screen headers reached from the map's world, rules or computer's play:\n  ${report}")
endif()
list(LENGTH roots count)
message(STATUS "${count} files of the world, the rules and the computer's play reach no screen header")
