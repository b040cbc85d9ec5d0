# Runs the demo's generator into OUTPUT and fails unless every document it writes equals, byte for
# byte, the one committed in DEMO.
#   cmake -DPYTHON=... -DGENERATOR=... -DDEMO=... -DOUTPUT=... -P CompareGenerated.cmake
file(REMOVE_RECURSE ${OUTPUT})
execute_process(COMMAND ${PYTHON} ${GENERATOR} ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed: ${status}")
endif()
file(GLOB written RELATIVE ${OUTPUT} ${OUTPUT}/*)
if(NOT written)
  message(FATAL_ERROR "${GENERATOR} wrote nothing into ${OUTPUT}")
endif()
foreach(name IN LISTS written)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT}/${name} ${DEMO}/${name}
                  RESULT_VARIABLE different)
  if(different)
    message(SEND_ERROR "${DEMO}/${name} differs from what ${GENERATOR} writes: run it again "
                       "and commit the result")
  endif()
endforeach()
