# Shared by the build tests, which build a small project planted for the purpose.

# Configures the planted project SOURCE in the fresh tree BUILD with GENERATOR (and, where given,
# its MAKE_PROGRAM); a failure ends the test with CMake's output.
function(twk_configure_planted source build generator make_program)
    set(options -G "${generator}")
    if(make_program)
        list(APPEND options -DCMAKE_MAKE_PROGRAM=${make_program})
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -S "${source}" -B "${build}" ${options}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the planted project did not configure with ${generator}: ${output}")
    endif()
endfunction()
