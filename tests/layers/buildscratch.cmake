# Configures and builds the scratch project in MODE and checks the outcome the mode expects:
# linked builds; unlinked fails to compile where it includes beta's header; twice fails to
# configure, naming the folder.
file(REMOVE_RECURSE ${BINARY})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR}
    -DMODE=${MODE} -DKORVANE_LAYERS=${LAYERS}
    RESULT_VARIABLE configured OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(MODE STREQUAL "twice")
    if(configured EQUAL 0)
        message(FATAL_ERROR "a folder claimed twice was configured:\n${out}${err}")
    endif()
    if(NOT err MATCHES "gamma claims the folder beta, which is beta's")
        message(FATAL_ERROR "the configuration failed for another reason:\n${err}")
    endif()
    return()
endif()
if(NOT configured EQUAL 0)
    message(FATAL_ERROR "the scratch project did not configure:\n${out}${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY}
    RESULT_VARIABLE built OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(MODE STREQUAL "linked" AND NOT built EQUAL 0)
    message(FATAL_ERROR "linking beta should make its header visible:\n${out}${err}")
endif()
if(MODE STREQUAL "unlinked")
    if(built EQUAL 0)
        message(FATAL_ERROR "a header of a library not linked was found")
    endif()
    if(NOT "${out}${err}" MATCHES "beta/beta.h")
        message(FATAL_ERROR "the build failed for another reason:\n${out}${err}")
    endif()
endif()
