# Included by the generated mutation run's build tree (CMAKE_PROJECT_INCLUDE): the libraries
# whose sources the run changes are built file by file, so a mutant recompiles its own file
# and not the batch of eight it shares, at -O1: the game's logic is light on the processor, and
# its files' compile is what a mutant waits for. The rest keeps the batches and -O3.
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
    if(NOT type MATCHES "LIBRARY")
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    foreach(folder ${VDR_MUTATION_FOLDERS})
      if(dir STREQUAL "${root}/${folder}")
        set_target_properties(${t} PROPERTIES UNITY_BUILD OFF)
        target_compile_options(${t} PRIVATE -O1)
      endif()
    endforeach()
  endforeach()
endfunction()
