# The map's world, its rules and the computer's play include no screen: no widget tree, no scene,
# no map view, state or panel header, neither directly nor through the headers they include.
# Every `#include "game/..."` is followed from the source root, each file once. Run by CTest with
# VDR_SOURCE_DIR set; fails naming the chain of includes that reaches each screen header.

# Every source of the world's, the rules' and the computer's play's folders is a root.
set(root_dirs "game/map/world" "game/map/rules" "game/map/ai")

set(screen "^game/(gui|scene)/|^game/map/(view|states|command|events|script)/")

set(roots)
foreach(dir ${root_dirs})
  file(GLOB sources RELATIVE "${VDR_SOURCE_DIR}" "${VDR_SOURCE_DIR}/${dir}/*.h" "${VDR_SOURCE_DIR}/${dir}/*.cpp")
  if(NOT sources)
    message(SEND_ERROR "no sources in ${dir}")
  endif()
  list(APPEND roots ${sources})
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
