# Included by the generated mutation run's build tree (CMAKE_PROJECT_INCLUDE): the libraries
# whose sources the run changes are built file by file, so a mutant recompiles its own file
# and not the batch of eight it shares, at -O1: a mutant waits for its file's compile far more
# than for the tests' work. A library is the run's when one of its sources lies in a folder of
# VDR_MUTATION_FOLDERS or below one (a library's folder is not always its sources' own: the
# game's widget tree and application are built from game/CMakeLists.txt).
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _vdr_mutation_file_by_file ${CMAKE_SOURCE_DIR})

function(_vdr_mutation_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _vdr_mutation_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(_vdr_mutation_file_by_file root)
  _vdr_mutation_targets(${root} targets)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "LIBRARY" OR type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    get_target_property(sources ${t} SOURCES)
    set(mutated OFF)
    foreach(source ${sources})
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
      foreach(folder ${VDR_MUTATION_FOLDERS})
        string(FIND "${path}" "${root}/${folder}/" at)
        if(at EQUAL 0)
          set(mutated ON)
        endif()
      endforeach()
    endforeach()
    if(mutated)
      set_target_properties(${t} PROPERTIES UNITY_BUILD OFF)
      target_compile_options(${t} PRIVATE -O1)
    endif()
  endforeach()
endfunction()
