# A library of ours built as a developer builds it, with any generator CMake offers here:
#   cmake -DTWK_LIBRARY_BUILD_TEST=<empty folder> -DTWK_LIBRARY_BUILD_GENERATOR=<generator>
#         [-DTWK_LIBRARY_BUILD_MAKE_PROGRAM=<program>] -P librarybuildtest.cmake
# plants a small project whose one library is made by twk_library() (with its include order
# step) and a program on it, builds it in a fresh tree, then adds a Q_OBJECT class to the
# library's folder and builds again, then takes the class out and builds again: each build must
# link and the program must run, without configuring by hand.
cmake_minimum_required(VERSION 3.24)

set(root "${TWK_LIBRARY_BUILD_TEST}")
file(REMOVE_RECURSE "${root}")
set(source "${root}/source")
file(WRITE "${source}/CMakeLists.txt"
     "cmake_minimum_required(VERSION 3.24)\nproject(planted LANGUAGES CXX)\n"
     "set(CMAKE_CXX_STANDARD 20)\nset(CMAKE_AUTOMOC ON)\n"
     "# One folder for the program whatever the generator, so that the test finds it.\n"
     "set(CMAKE_RUNTIME_OUTPUT_DIRECTORY \${CMAKE_BINARY_DIR}/bin/$<0:>)\n"
     "find_package(Qt6 REQUIRED COMPONENTS Core)\n"
     "include(${CMAKE_CURRENT_LIST_DIR}/library.cmake)\n"
     "twk_library(twk_low low DEPS Qt6::Core)\ntwk_check_include_order()\n"
     "add_executable(planted main.cpp)\ntarget_link_libraries(planted PRIVATE twk_low)\n")
file(WRITE "${source}/low/count.h" "#pragma once\nint lowCount();\n")
file(WRITE "${source}/low/count.cpp" "#include \"low/count.h\"\nint lowCount() { return 1; }\n")
set(plain_main "#include \"low/count.h\"\nint main() { return lowCount() == 1 ? 0 : 1; }\n")
file(WRITE "${source}/main.cpp" "${plain_main}")

include(${CMAKE_CURRENT_LIST_DIR}/plantedproject.cmake)
twk_configure_planted("${source}" "${root}/build" "${TWK_LIBRARY_BUILD_GENERATOR}" "${TWK_LIBRARY_BUILD_MAKE_PROGRAM}")

function(_twk_build_and_run why)
    execute_process(COMMAND ${CMAKE_COMMAND} --build "${root}/build" --config Debug
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${why}: the build failed with ${TWK_LIBRARY_BUILD_GENERATOR}: ${output}")
    endif()
    execute_process(COMMAND "${root}/build/bin/planted" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${why}: the program did not run as built (${result})")
    endif()
endfunction()
_twk_build_and_run("a fresh tree")

# Every screen is such a class: its header declares a Q_OBJECT class whose code the moc step
# writes, so the link fails when that step has not seen the new header.
file(WRITE "${source}/low/ticker.h"
     "#pragma once\n#include <QObject>\nclass Ticker : public QObject\n{\n    Q_OBJECT\npublic:\n"
     "    void tick();\nQ_SIGNALS:\n    void ticked();\n};\n")
file(WRITE "${source}/low/ticker.cpp" "#include \"low/ticker.h\"\nvoid Ticker::tick() { Q_EMIT ticked(); }\n")
file(WRITE "${source}/main.cpp"
     "#include \"low/count.h\"\n#include \"low/ticker.h\"\nint main()\n{\n    Ticker ticker;\n    int ticks = 0;\n"
     "    QObject::connect(&ticker, &Ticker::ticked, [&] { ++ticks; });\n    ticker.tick();\n"
     "    return ticks == 1 && lowCount() == 1 ? 0 : 1;\n}\n")
_twk_build_and_run("a Q_OBJECT class added to the built library")

file(REMOVE "${source}/low/ticker.h" "${source}/low/ticker.cpp")
file(WRITE "${source}/main.cpp" "${plain_main}")
_twk_build_and_run("the class taken out again")
file(REMOVE_RECURSE "${root}")
message(STATUS "a library builds and links with ${TWK_LIBRARY_BUILD_GENERATOR}, a class added or taken out")
