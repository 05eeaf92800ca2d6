# The libraries stand on one another in a strict order, one folder each: a file may include its
# own folder and the folders of the libraries its library is built on (directly or further
# down), nothing above or beside them. The order is the DEPS of twk_library(); this check holds
# the include lines to it when CMake runs, so a file that reaches up fails the configure step
# instead of tying two floors together unnoticed.
#
# Each library is recorded as "name=folder=dep1,dep2" (folders relative to the source root).
# An include is matched to the library whose folder holds the included file directly;
# includes outside every library's folder (Qt, tests, generated files) are not judged.
#
# In script mode (cmake -DTWK_INCLUDE_ORDER_SELF_TEST=<empty folder> -P includeorder.cmake) it
# checks itself on a small planted tree.

if(CMAKE_SCRIPT_MODE_FILE)
    cmake_minimum_required(VERSION 3.24)
endif()

# Sets <out> to one line per include that reaches above its library's floor.
function(twk_include_order_faults root layers out)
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
            file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
            foreach(line IN LISTS lines)
                if(NOT line MATCHES "\"([^\"]+)\"")
                    continue()
                endif()
                set(included "${CMAKE_MATCH_1}")
                get_filename_component(included_dir "${included}" DIRECTORY)
                set(owner "")
                foreach(other IN LISTS names)
                    if(included_dir AND _dir_${other} STREQUAL included_dir)
                        set(owner ${other})
                    endif()
                endforeach()
                if(owner AND NOT owner IN_LIST allowed)
                    file(RELATIVE_PATH shown "${root}" "${file}")
                    list(APPEND faults "${shown} includes \"${included}\" of ${owner}, which ${name} is not built on")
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

# Fails the configure step on any include that reaches above its floor.
function(twk_check_include_order)
    get_property(layers GLOBAL PROPERTY TWK_LAYERS)
    twk_include_order_faults("${PROJECT_SOURCE_DIR}" "${layers}" faults)
    if(faults)
        list(JOIN faults "\n  " shown)
        message(FATAL_ERROR "Includes above their library's floor:\n  ${shown}")
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED TWK_INCLUDE_ORDER_SELF_TEST)
    set(root "${TWK_INCLUDE_ORDER_SELF_TEST}")
    file(REMOVE_RECURSE "${root}")
    file(WRITE "${root}/low/base.h" "#pragma once\n#include <QString>\n")
    file(WRITE "${root}/low/base.cpp" "#include \"low/base.h\"\n#include \"base.moc\"\n")
    file(WRITE "${root}/mid/middle.h" "#pragma once\n#include \"low/base.h\"\n")
    file(WRITE "${root}/side/aside.h" "#pragma once\n#include \"low/base.h\"\n")
    file(WRITE "${root}/top/top.cpp" "#include \"mid/middle.h\"\n#include \"low/base.h\"\n")
    set(layers "low=low=" "mid=mid=low" "side=side=low" "top=top=mid,Qt6::Core")

    twk_include_order_faults("${root}" "${layers}" faults)
    if(faults)
        message(FATAL_ERROR "a sound tree was refused: ${faults}")
    endif()

    # Planted: the bottom reaching up (through a spaced include line) and a floor reaching sideways.
    file(APPEND "${root}/low/base.cpp" "  #  include \"top/top.h\"\n")
    file(APPEND "${root}/mid/middle.h" "#include \"side/aside.h\"\n")
    twk_include_order_faults("${root}" "${layers}" faults)
    list(LENGTH faults count)
    if(NOT count EQUAL 2 OR NOT faults MATCHES "low/base.cpp includes \"top/top.h\" of top"
       OR NOT faults MATCHES "mid/middle.h includes \"side/aside.h\" of side")
        message(FATAL_ERROR "planted includes not reported as expected: ${faults}")
    endif()
    file(REMOVE_RECURSE "${root}")
    message(STATUS "the include order check reports what it should")
endif()
