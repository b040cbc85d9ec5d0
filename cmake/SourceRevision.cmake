# LUMO_SOURCE_REVISION: what `git describe` says of the source tree at configure time (the
# Makefile configures on every build), e.g. "0.1.0-12-g01f6822-dirty" or "01f6822". A tree without
# git (an unpacked source archive) takes LUMO_REVISION from the command line, or "unknown".
set(LUMO_REVISION "" CACHE STRING "The source revision when the tree has no git history")
set(LUMO_SOURCE_REVISION "${LUMO_REVISION}")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(
    COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} describe --tags --always --dirty
    OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(NOT failed AND described)
    set(LUMO_SOURCE_REVISION "${described}")
  endif()
endif()
if(NOT LUMO_SOURCE_REVISION)
  set(LUMO_SOURCE_REVISION "unknown")
endif()
