# The libraries stand on one another in a strict order, one folder each: a file may include its
# own folder and the folders of the libraries its library is built on (directly or further
# down), nothing above or beside them. The order is the DEPS of twk_library().
#
# Each include line is resolved to the file it names as the compiler finds it: a quoted name
# beside the including file first ("x.h", "../../me/x.h", "./account/x.h"), then, as an
# angle-bracket name too (<tasks/x.h>), from the source root. The folder of that file decides:
# a library's folder must be one the including library is built on, and a file of the source
# tree outside every library's folder (tests, tools) is out of reach. Files that resolve to
# nothing in the tree (Qt, the system, generated files) are not judged.
#
# The check is a step of every build: each library depends on a step that checks its folder
# and is run again whenever one of the folder's files changes, so the build that brings in an
# include above the floor fails, without CMake having to run again.
#
# Each library is recorded as "name=folder=dep1,dep2" (folders relative to the source root).
#
# Script mode:
#   cmake -DTWK_INCLUDE_ORDER_CHECK=<library> -DTWK_INCLUDE_ORDER_ROOT=<source root>
#         -DTWK_INCLUDE_ORDER_LAYERS=<layers separated by "|"> -DTWK_INCLUDE_ORDER_STAMP=<file>
#         -P includeorder.cmake
#     checks one library and writes the stamp when it passes (the build step);
#   cmake -DTWK_INCLUDE_ORDER_SELF_TEST=<empty folder> -P includeorder.cmake
#     checks the check on a planted tree, each include form on its own;
#   cmake -DTWK_INCLUDE_ORDER_BUILD_TEST=<empty folder> -DTWK_INCLUDE_ORDER_GENERATOR=<generator>
#         [-DTWK_INCLUDE_ORDER_MAKE_PROGRAM=<program>] -P includeorder.cmake
#     builds a small project wired as ours and checks that an include added later fails its
#     build without a new configure.

if(CMAKE_SCRIPT_MODE_FILE)
    cmake_minimum_required(VERSION 3.24)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/includes.cmake)
set(_twk_include_order_script ${CMAKE_CURRENT_LIST_FILE})

# Sets <out> to one line per include of the library <only> (of every library when empty) that
# reaches a file its library may not use.
function(twk_include_order_faults root layers only out)
    set(names "")
    foreach(layer IN LISTS layers)
        string(REPLACE "=" ";" parts "${layer}")
        list(GET parts 0 name)
        list(GET parts 1 dir)
        list(LENGTH parts count)
        set(deps "")
        if(count GREATER 2)
            list(GET parts 2 deps)
            string(REPLACE "," ";" deps "${deps}")
        endif()
        set(_dir_${name} "${dir}")
        set(_deps_${name} "${deps}")
        list(APPEND names ${name})
    endforeach()

    set(faults "")
    foreach(name IN LISTS names)
        if(only AND NOT name STREQUAL only)
            continue()
        endif()
        set(allowed ${name})
        set(queue ${_deps_${name}})
        while(queue)
            list(POP_FRONT queue dep)
            if(NOT dep IN_LIST allowed)
                list(APPEND allowed ${dep})
                list(APPEND queue ${_deps_${dep}})
            endif()
        endwhile()

        file(GLOB files "${root}/${_dir_${name}}/*.cpp" "${root}/${_dir_${name}}/*.h")
        foreach(file IN LISTS files)
            get_filename_component(including_dir "${file}" DIRECTORY)
            file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
            foreach(line IN LISTS lines)
                _twk_resolve_include("${line}" "${including_dir}" "${root}" included)
                if(NOT included)
                    continue()
                endif()
                file(RELATIVE_PATH included "${root}" "${included}")
                if(included MATCHES "^\\.\\./")
                    continue()
                endif()
                get_filename_component(included_dir "${included}" DIRECTORY)
                set(owner "")
                foreach(other IN LISTS names)
                    if(_dir_${other} STREQUAL included_dir)
                        set(owner ${other})
                    endif()
                endforeach()
                if(owner AND owner IN_LIST allowed)
                    continue()
                endif()
                string(REGEX MATCH "[<\"][^>\"]*[>\"]" written "${line}")
                file(RELATIVE_PATH shown "${root}" "${file}")
                if(owner)
                    list(APPEND faults
                         "${shown} includes ${written} (${included}) of ${owner}, which ${name} is not built on")
                else()
                    list(APPEND faults "${shown} includes ${written} (${included}), which belongs to no library")
                endif()
            endforeach()
        endforeach()
    endforeach()
    set(${out} "${faults}" PARENT_SCOPE)
endfunction()

# Called by twk_library() for each library it makes.
function(twk_record_layer name dir)
    set(deps ${ARGN})
    list(FILTER deps INCLUDE REGEX "^twk_")
    string(REPLACE ";" "," deps "${deps}")
    set_property(GLOBAL APPEND PROPERTY TWK_LAYERS "${name}=${dir}=${deps}")
endfunction()

# Call once, after every library is recorded: gives each library its checking step.
function(twk_check_include_order)
    get_property(layers GLOBAL PROPERTY TWK_LAYERS)
    list(JOIN layers "|" joined)
    set(out ${PROJECT_BINARY_DIR}/includeorder)
    foreach(layer IN LISTS layers)
        string(REPLACE "=" ";" parts "${layer}")
        list(GET parts 0 name)
        list(GET parts 1 dir)
        # Globbed here as well as in the step: a new file brings CMake to run again and the
        # step to depend on it.
        file(GLOB files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h)
        set(stamp ${out}/${name}.checked)
        add_custom_command(OUTPUT ${stamp}
            COMMAND ${CMAKE_COMMAND} -DTWK_INCLUDE_ORDER_CHECK=${name} -DTWK_INCLUDE_ORDER_ROOT=${PROJECT_SOURCE_DIR}
                    -DTWK_INCLUDE_ORDER_LAYERS=${joined} -DTWK_INCLUDE_ORDER_STAMP=${stamp}
                    -P ${_twk_include_order_script}
            DEPENDS ${files} ${_twk_include_order_script} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/includes.cmake
            COMMENT "Checking the includes of ${dir}"
            VERBATIM)
        add_custom_target(${name}_include_order DEPENDS ${stamp})
        add_dependencies(${name} ${name}_include_order)
    endforeach()
endfunction()

if(NOT CMAKE_SCRIPT_MODE_FILE)
    return()
endif()

if(DEFINED TWK_INCLUDE_ORDER_CHECK)
    string(REPLACE "|" ";" layers "${TWK_INCLUDE_ORDER_LAYERS}")
    file(REMOVE "${TWK_INCLUDE_ORDER_STAMP}")
    twk_include_order_faults("${TWK_INCLUDE_ORDER_ROOT}" "${layers}" ${TWK_INCLUDE_ORDER_CHECK} faults)
    if(faults)
        list(JOIN faults "\n  " shown)
        message(FATAL_ERROR "Includes above their library's floor:\n  ${shown}")
    endif()
    # Ninja makes the folders of its outputs itself; the Makefile generators do not.
    get_filename_component(stamp_dir "${TWK_INCLUDE_ORDER_STAMP}" DIRECTORY)
    file(MAKE_DIRECTORY "${stamp_dir}")
    file(TOUCH "${TWK_INCLUDE_ORDER_STAMP}")
    return()
endif()

# The planted tree: low, with inner nested in its folder and built on it; mid and side on low;
# top on mid; tests/ holds no library.
set(_twk_planted_layers "twk_low=low=" "twk_inner=low/inner=twk_low" "twk_mid=mid=twk_low" "twk_side=side=twk_low"
    "twk_top=top=twk_mid,Qt6::Core")

function(_twk_plant_tree root)
    file(REMOVE_RECURSE "${root}")
    file(WRITE "${root}/low/base.h" "#pragma once\n#include <string>\n")
    # low.moc stands for a generated file, which is not in the tree.
    file(WRITE "${root}/low/low.cpp"
         "#include \"low/base.h\"\n#include \"base.h\"\n#if 0\n#include \"low.moc\"\n#endif\nint twkLow() { return 1; }\n")
    file(WRITE "${root}/low/inner/in.h" "#pragma once\n#include \"../base.h\"\n#include <low/base.h>\n")
    file(WRITE "${root}/low/inner/inner.cpp" "#include \"in.h\"\nint twkInner() { return 2; }\n")
    file(WRITE "${root}/mid/middle.h"
         "#pragma once\n#include \"low/base.h\"\n#include \"../low/base.h\"\n#include \"./low/base.h\"\n")
    file(WRITE "${root}/mid/mid.cpp" "#include \"middle.h\"\nint twkMid() { return 3; }\n")
    file(WRITE "${root}/side/aside.h" "#pragma once\n#include \"low/base.h\"\n")
    file(WRITE "${root}/side/side.cpp" "#include \"aside.h\"\nint twkSide() { return 4; }\n")
    file(WRITE "${root}/top/top.h" "#pragma once\n")
    file(WRITE "${root}/top/top.cpp"
         "#include \"mid/middle.h\"\n#include <low/base.h>\n#include \"top.h\"\nint twkTop() { return 5; }\n")
    file(WRITE "${root}/tests/helper.h" "#pragma once\n")
endfunction()

if(DEFINED TWK_INCLUDE_ORDER_SELF_TEST)
    set(root "${TWK_INCLUDE_ORDER_SELF_TEST}")
    _twk_plant_tree("${root}")
    twk_include_order_faults("${root}" "${_twk_planted_layers}" "" faults)
    if(faults)
        message(FATAL_ERROR "a sound tree was refused: ${faults}")
    endif()

    # Each form planted alone: the file it goes in, the line, and what the report must say.
    set(cases
        "low/low.cpp|#include <top/top.h>|low/low.cpp includes <top/top.h> (top/top.h) of twk_top"
        "low/low.cpp|#include \"../top/top.h\"|includes \"../top/top.h\" (top/top.h) of twk_top"
        "low/low.cpp|#include \"./top/top.h\"|includes \"./top/top.h\" (top/top.h) of twk_top"
        "low/base.h|  #  include \"top/top.h\"|low/base.h includes \"top/top.h\" (top/top.h) of twk_top"
        "low/low.cpp|#include \"inner/in.h\"|includes \"inner/in.h\" (low/inner/in.h) of twk_inner, which twk_low"
        "low/inner/in.h|#include \"../../mid/middle.h\"|includes \"../../mid/middle.h\" (mid/middle.h) of twk_mid, which twk_inner"
        "mid/middle.h|#include \"side/aside.h\"|mid/middle.h includes \"side/aside.h\" (side/aside.h) of twk_side"
        "top/top.cpp|#include \"../tests/helper.h\"|includes \"../tests/helper.h\" (tests/helper.h), which belongs to no library")
    foreach(case IN LISTS cases)
        string(REPLACE "|" ";" case "${case}")
        list(GET case 0 file)
        list(GET case 1 line)
        list(GET case 2 expected)
        _twk_plant_tree("${root}")
        file(APPEND "${root}/${file}" "${line}\n")
        twk_include_order_faults("${root}" "${_twk_planted_layers}" "" faults)
        list(LENGTH faults count)
        string(FIND "${faults}" "${expected}" found)
        if(NOT count EQUAL 1 OR found EQUAL -1)
            message(FATAL_ERROR "planted '${line}' in ${file}: expected one report with '${expected}', got: ${faults}")
        endif()
    endforeach()

    # The build's step: it fails on the library at fault, leaving no stamp, and passes the others.
    _twk_plant_tree("${root}")
    file(APPEND "${root}/low/low.cpp" "#include <top/top.h>\n")
    list(JOIN _twk_planted_layers "|" joined)
    foreach(library IN ITEMS twk_low twk_mid)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -DTWK_INCLUDE_ORDER_CHECK=${library} -DTWK_INCLUDE_ORDER_ROOT=${root}
                    -DTWK_INCLUDE_ORDER_LAYERS=${joined} -DTWK_INCLUDE_ORDER_STAMP=${root}/${library}.checked
                    -P ${CMAKE_CURRENT_LIST_FILE}
            RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
        set(passed FALSE)
        if(result EQUAL 0 AND EXISTS ${root}/${library}.checked)
            set(passed TRUE)
        endif()
        if(library STREQUAL "twk_low" AND (passed OR NOT error MATCHES "low/low.cpp includes <top/top.h>"))
            message(FATAL_ERROR "the step passed a library at fault, or did not say why: ${error}")
        elseif(library STREQUAL "twk_mid" AND NOT passed)
            message(FATAL_ERROR "the step refused a sound library: ${error}")
        endif()
    endforeach()
    file(REMOVE_RECURSE "${root}")
    message(STATUS "the include order check reports every form it should")
    return()
endif()

# A project wired as ours: a target per folder of the planted tree (standing for its library;
# nothing needs compiling), each with its step.
if(DEFINED TWK_INCLUDE_ORDER_BUILD_TEST)
    set(root "${TWK_INCLUDE_ORDER_BUILD_TEST}")
    _twk_plant_tree("${root}/source")
    set(libraries "")
    foreach(layer IN LISTS _twk_planted_layers)
        string(REPLACE "=" ";" parts "${layer}")
        list(GET parts 0 name)
        list(GET parts 1 dir)
        list(GET parts 2 deps)
        string(REPLACE "," " " deps "${deps}")
        string(APPEND libraries "add_custom_target(${name} ALL)\ntwk_record_layer(${name} ${dir} ${deps})\n")
    endforeach()
    file(WRITE "${root}/source/CMakeLists.txt"
         "cmake_minimum_required(VERSION 3.24)\nproject(planted LANGUAGES NONE)\n"
         "include(${CMAKE_CURRENT_LIST_FILE})\n${libraries}twk_check_include_order()\n")

    include(${CMAKE_CURRENT_LIST_DIR}/plantedproject.cmake)
    twk_configure_planted("${root}/source" "${root}/build" "${TWK_INCLUDE_ORDER_GENERATOR}"
                          "${TWK_INCLUDE_ORDER_MAKE_PROGRAM}")
    function(_twk_build_planted target expect_pass why)
        execute_process(COMMAND ${CMAKE_COMMAND} --build "${root}/build" --target ${target}
                        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(expect_pass AND NOT result EQUAL 0)
            message(FATAL_ERROR "${why}: the build of ${target} failed: ${output}")
        elseif(NOT expect_pass AND (result EQUAL 0 OR NOT output MATCHES "${ARGN}"))
            message(FATAL_ERROR "${why}: the build of ${target} did not fail with '${ARGN}': ${output}")
        endif()
        if(output MATCHES "Re-running CMake")
            message(FATAL_ERROR "${why}: CMake ran again")
        endif()
    endfunction()
    _twk_build_planted(all TRUE "the sound tree")

    # An include added to a file that is already built, and taken out again.
    file(READ "${root}/source/mid/middle.h" sound)
    file(APPEND "${root}/source/mid/middle.h" "#include \"side/aside.h\"\n")
    _twk_build_planted(twk_mid FALSE "an include added to mid/middle.h"
                       "mid/middle.h includes \"side/aside.h\" \\(side/aside.h\\) of twk_side")
    _twk_build_planted(twk_low TRUE "a library below the one at fault")
    file(WRITE "${root}/source/mid/middle.h" "${sound}")
    _twk_build_planted(twk_mid TRUE "the include taken out again")
    file(REMOVE_RECURSE "${root}")
    message(STATUS "the build fails on an include added above its floor")
endif()
