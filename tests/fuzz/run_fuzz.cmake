# Runs a fuzz target briefly from its seed corpus. New inputs go to a fresh work folder,
# so the seeds stay as they were built.
#   cmake -DFUZZER=<program> -DSEEDS=<folder> -DWORK=<folder> [-DRUNS=<count>] -P run_fuzz.cmake
if(NOT RUNS)
  set(RUNS 50000)
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${FUZZER} -runs=${RUNS} -max_len=4096 -seed=1 ${WORK} ${SEEDS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed: ${result}")
endif()
