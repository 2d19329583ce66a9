# Lists the test cases that skipped in a run, with their reasons, from the XML reports the test
# programs wrote (GTEST_OUTPUT=xml:<folder>/), and fails when a case skipped for a reason other
# than those below: a test run as one program per CTest test counts a skip as a pass, and a
# missing SoundFont, sample game, Xvfb or VDR_SOURCE_DIR is the set-up's or the test command's
# fault, not the machine's.
#   cmake -DRESULTS=<folder> -P cmake/report_skips.cmake

# What the set-up cannot provide: a user other than root, the processor, the distribution's
# build of libsndfile, a thread checker that lets a forked child of a threaded process start
# threads (tests/platform/child_process.h).
set(allowed
  "only root can give a file to another user"
  "no MMX: the plain blend path runs"
  "the processor (or VDR_BLIT_CPU) does not run this form"
  "no MPEG encoder in libsndfile"
  "the thread checker stops a forked child of a threaded process that starts a thread")

if(NOT RESULTS)
  message(FATAL_ERROR "usage: cmake -DRESULTS=<folder> -P report_skips.cmake")
endif()
file(GLOB_RECURSE reports ${RESULTS}/*.xml)
if(NOT reports)
  message(FATAL_ERROR "no test reports in ${RESULTS}")
endif()
set(lines)
set(faults)
set(count 0)
foreach(report IN LISTS reports)
  cmake_path(GET report STEM program)
  # Shards of one program write <program>_1.xml and on.
  string(REGEX REPLACE "_[0-9]+$" "" program "${program}")
  file(READ ${report} text)
  # A semicolon would split CMake's lists: the escaped line breaks become real ones first.
  string(REPLACE "&#x0A;" "\n" text "${text}")
  string(REPLACE ";" "," text "${text}")
  string(REGEX MATCHALL "<testcase name=\"[^\"]*\"[^>]*classname=\"[^\"]*\"[^>]*>[ \t\r\n]*<skipped message=\"[^\"]*\""
         cases "${text}")
  foreach(case IN LISTS cases)
    string(REGEX REPLACE "^<testcase name=\"([^\"]*)\".*$" "\\1" name "${case}")
    string(REGEX REPLACE "^.*classname=\"([^\"]*)\".*$" "\\1" suite "${case}")
    string(REGEX REPLACE "^.*<skipped message=\"([^\"]*)\"$" "\\1" message "${case}")
    # "file:line", a line break, the reason: the reason, then where.
    string(REGEX REPLACE "^([^\n]*)\n(.*)$" "\\2 (\\1)" message "${message}")
    string(REPLACE "\n" " " message "${message}")
    string(REPLACE "&quot," "\"" message "${message}")
    string(REPLACE "&apos," "'" message "${message}")
    string(REPLACE "&lt," "<" message "${message}")
    string(REPLACE "&gt," ">" message "${message}")
    string(REPLACE "&amp," "&" message "${message}")
    set(line "  ${program}: ${suite}.${name}: ${message}")
    list(APPEND lines "${line}")
    math(EXPR count "${count} + 1")
    set(known FALSE)
    foreach(reason IN LISTS allowed)
      string(FIND "${message}" "${reason}" at)
      if(at EQUAL 0)
        set(known TRUE)
      endif()
    endforeach()
    if(NOT known)
      list(APPEND faults "${line}")
    endif()
  endforeach()
endforeach()
if(count EQUAL 0)
  message("No test skipped.")
  return()
endif()
list(SORT lines)
list(JOIN lines "\n" text)
message("Skipped tests (${count}):\n${text}")
if(faults)
  list(SORT faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "These skipped for what the set-up installs or the test command sets:\n${text}")
endif()
