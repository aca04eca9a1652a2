# Runs a fuzz target briefly from its seed corpus. New inputs go to a fresh work folder,
# so the seeds stay as they were built.
#   cmake -DFUZZER=<program> -DSEEDS=<folder> -DWORK=<folder> [-DRUNS=<count>]
#         [-DLSAN_SUPPRESSIONS=<file>] -P run_fuzz.cmake
if(NOT RUNS)
  set(RUNS 50000)
endif()
if(LSAN_SUPPRESSIONS)
  # Options the caller set for the leak checker are kept.
  if(NOT "$ENV{LSAN_OPTIONS}" STREQUAL "")
    set(ENV{LSAN_OPTIONS} "suppressions=${LSAN_SUPPRESSIONS}:$ENV{LSAN_OPTIONS}")
  else()
    set(ENV{LSAN_OPTIONS} "suppressions=${LSAN_SUPPRESSIONS}")
  endif()
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${FUZZER} -runs=${RUNS} -max_len=4096 -seed=1 ${WORK} ${SEEDS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed: ${result}")
endif()
