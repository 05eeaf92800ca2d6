# Every header compiles on its own: a header that builds only thanks to what its includers
# happened to include before it breaks the next file that includes it first.
#
# With TWK_CHECK_HEADERS (scripts/test turns it on) the build compiles each header registered
# with twk_check_headers() alone, syntax only, with clang and the include paths and definitions
# of the whole program. Qt parsed anew for each of a hundred headers would cost minutes, so a
# header starts from a precompiled tier (<QWidget>, <QObject>, ...) but only from a tier that
# the header includes anyway, directly or through the headers it includes: what the tier brings
# is then visible to the header's own text in any case. The tier is parsed earlier than the
# header's project includes would parse it, which could hide a fault in one of those includes,
# but every such include is a checked header itself and is checked with a tier of its own.
# Which header reaches which tier is worked out when CMake runs (scripts/test runs it each
# time), from the include lines of the project's and the libraries' headers.

include(${CMAKE_CURRENT_LIST_DIR}/includes.cmake)

option(TWK_CHECK_HEADERS "Compile every header on its own (scripts/test turns it on)" OFF)

# The precompiled tiers, richest first: a name and the includes that make up the tier. They
# follow what the headers reach: the screens reach widgets, images, variants and debug streams;
# most of the rest QObject with variants and debug streams; the logging headers debug streams.
set(twk_header_tiers
    "widgets|<QWidget>|<QImage>|<QVariant>|<QDebug>"
    "core|<QObject>|<QVariant>|<QDebug>"
    "debug|<QDebug>"
    "text|<QString>")

# Registers headers for the check; other files in the arguments are ignored.
function(twk_check_headers)
    set(headers ${ARGN})
    list(FILTER headers INCLUDE REGEX "\\.h$")
    set_property(GLOBAL APPEND PROPERTY TWK_CHECKED_HEADERS ${headers})
endfunction()

# Records who includes whom among every file reached from the given ones.
function(_twk_scan_includes search_dirs)
    set(pending ${ARGN})
    while(pending)
        list(POP_FRONT pending file)
        get_property(scanned GLOBAL PROPERTY "TWK_HC_SCANNED:${file}" SET)
        if(scanned)
            continue()
        endif()
        set_property(GLOBAL PROPERTY "TWK_HC_SCANNED:${file}" TRUE)
        file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        get_filename_component(dir ${file} DIRECTORY)
        foreach(line IN LISTS lines)
            _twk_resolve_include("${line}" ${dir} "${search_dirs}" child)
            if(child)
                set_property(GLOBAL APPEND PROPERTY "TWK_HC_INCLUDERS:${child}" ${file})
                list(APPEND pending ${child})
            endif()
        endforeach()
    endwhile()
endfunction()

# Marks every scanned file from which the given file is reached.
function(_twk_mark_includers target)
    set(pending ${target})
    while(pending)
        list(POP_FRONT pending file)
        get_property(marked GLOBAL PROPERTY "TWK_HC_REACHES:${target}:${file}" SET)
        if(marked)
            continue()
        endif()
        set_property(GLOBAL PROPERTY "TWK_HC_REACHES:${target}:${file}" TRUE)
        get_property(includers GLOBAL PROPERTY "TWK_HC_INCLUDERS:${file}")
        list(APPEND pending ${includers})
    endwhile()
endfunction()

function(_twk_check_coverage)
    file(GLOB top_entries LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/*)
    list(FILTER top_entries EXCLUDE REGEX "/(build[^/]*|\\.[^/]*)$")
    set(all_headers)
    foreach(entry IN LISTS top_entries)
        if(IS_DIRECTORY ${entry})
            file(GLOB_RECURSE found ${entry}/*.h)
            list(APPEND all_headers ${found})
        endif()
    endforeach()
    get_property(checked GLOBAL PROPERTY TWK_CHECKED_HEADERS)
    list(REMOVE_ITEM all_headers ${checked})
    if(all_headers)
        list(JOIN all_headers "\n  " unchecked)
        message(FATAL_ERROR "Headers that no target registers with twk_check_headers():\n  ${unchecked}")
    endif()
endfunction()

# Call once, after every target has registered its headers.
function(twk_add_header_check)
    if(NOT TWK_CHECK_HEADERS)
        return()
    endif()
    if(TWK_BUILD_TESTS)
        _twk_check_coverage()
    endif()
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        set(clang ${CMAKE_CXX_COMPILER})
    else()
        find_program(TWK_CHECK_CLANGXX NAMES clang++ REQUIRED)
        set(clang ${TWK_CHECK_CLANGXX})
    endif()

    # One set of flags for every header: those of the whole program and its tests.
    add_library(twk_header_flags INTERFACE)
    target_link_libraries(twk_header_flags INTERFACE twk_app Qt6::HttpServer)
    if(TARGET twk_testsupport)
        target_link_libraries(twk_header_flags INTERFACE twk_testsupport)
    endif()
    get_directory_property(directory_definitions DIRECTORY ${PROJECT_SOURCE_DIR} COMPILE_DEFINITIONS)
    set(includes "$<TARGET_PROPERTY:twk_header_flags,INTERFACE_INCLUDE_DIRECTORIES>")
    # The compiler's own folders stay out: naming them again breaks #include_next in the
    # standard library.
    set(implicit ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    list(TRANSFORM implicit REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1")
    list(JOIN implicit "|" implicit)
    string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" own "${PROJECT_SOURCE_DIR}")
    set(includes "$<REMOVE_DUPLICATES:$<FILTER:${includes},EXCLUDE,^(${implicit})/?$>>")
    set(own_includes "$<FILTER:${includes},INCLUDE,^${own}(/|$)>")
    set(other_includes "$<FILTER:${includes},EXCLUDE,^${own}(/|$)>")
    # Lists inside generator expressions are joined with $<SEMICOLON>: a plain one would split
    # the expression itself when the command line is expanded.
    list(JOIN directory_definitions "$<SEMICOLON>" definitions)
    set(definitions
        "$<REMOVE_DUPLICATES:${definitions}$<SEMICOLON>$<TARGET_PROPERTY:twk_header_flags,INTERFACE_COMPILE_DEFINITIONS>>")
    if(CMAKE_CXX_EXTENSIONS OR NOT DEFINED CMAKE_CXX_EXTENSIONS)
        set(standard -std=gnu++${CMAKE_CXX_STANDARD})
    else()
        set(standard -std=c++${CMAKE_CXX_STANDARD})
    endif()
    set(flags ${standard} -fPIC -Wno-pragma-once-outside-header
        "$<$<BOOL:${own_includes}>:-I$<JOIN:${own_includes},$<SEMICOLON>-I>>"
        "$<$<BOOL:${other_includes}>:-isystem$<SEMICOLON>$<JOIN:${other_includes},$<SEMICOLON>-isystem$<SEMICOLON>>>"
        "-D$<JOIN:${definitions},$<SEMICOLON>-D>")

    # Where the scan looks for included files: the project's folders, those of the libraries
    # found here (Qt) and the compiler's (GoogleTest). A file it cannot find is not followed,
    # which can only leave a header with a poorer tier.
    set(search_dirs ${PROJECT_SOURCE_DIR})
    get_directory_property(imported DIRECTORY ${PROJECT_SOURCE_DIR} IMPORTED_TARGETS)
    if(TARGET twk_testsupport)
        list(APPEND imported twk_testsupport)
    endif()
    foreach(target IN LISTS imported)
        get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
        if(dirs)
            list(FILTER dirs EXCLUDE REGEX "\\$<")
            list(APPEND search_dirs ${dirs})
        endif()
    endforeach()
    list(APPEND search_dirs ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    list(REMOVE_DUPLICATES search_dirs)

    get_property(headers GLOBAL PROPERTY TWK_CHECKED_HEADERS)
    list(REMOVE_DUPLICATES headers)
    # A tier stands for the files its includes name; Qt's class headers (<QWidget>) only forward
    # to the real one (qwidget.h), which is what the checked headers reach.
    set(tiers)
    foreach(tier IN LISTS twk_header_tiers)
        string(REPLACE "|" ";" tier "${tier}")
        list(POP_FRONT tier name)
        set(files)
        foreach(include IN LISTS tier)
            _twk_resolve_include("#include ${include}" "" "${search_dirs}" file)
            if(NOT file)
                set(files)
                break()
            endif()
            file(STRINGS ${file} lines REGEX ".")
            list(LENGTH lines count)
            if(count EQUAL 1 AND lines MATCHES "^#include \"")
                get_filename_component(dir ${file} DIRECTORY)
                _twk_resolve_include("${lines}" ${dir} "" file)
            endif()
            list(APPEND files ${file})
        endforeach()
        if(files)
            list(APPEND tiers ${name})
            set(tier_includes_${name} ${tier})
            set(tier_files_${name} ${files})
        endif()
    endforeach()
    _twk_scan_includes("${search_dirs}" ${headers})
    foreach(name IN LISTS tiers)
        foreach(file IN LISTS tier_files_${name})
            _twk_mark_includers(${file})
        endforeach()
    endforeach()

    set(out ${PROJECT_BINARY_DIR}/headercheck)
    set(stamps)
    set(used_tiers)
    foreach(header IN LISTS headers)
        set(tier_name "")
        foreach(name IN LISTS tiers)
            set(reached TRUE)
            foreach(file IN LISTS tier_files_${name})
                get_property(reaches GLOBAL PROPERTY "TWK_HC_REACHES:${file}:${header}" SET)
                if(NOT reaches)
                    set(reached FALSE)
                endif()
            endforeach()
            if(reached)
                set(tier_name ${name})
                list(APPEND used_tiers ${name})
                break()
            endif()
        endforeach()
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${header})
        set(stamp ${out}/${relative}.checked)
        set(pch_args)
        set(pch_depends)
        if(tier_name)
            set(pch_args -include-pch ${out}/${tier_name}.pch)
            set(pch_depends ${out}/${tier_name}.pch)
        endif()
        add_custom_command(OUTPUT ${stamp}
            COMMAND ${clang} ${flags} ${pch_args} -fsyntax-only -MD -MF ${stamp}.d -MT ${stamp} -x c++ ${header}
            COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
            DEPENDS ${header} ${pch_depends}
            DEPFILE ${stamp}.d
            COMMENT "Compiling ${relative} on its own"
            VERBATIM COMMAND_EXPAND_LISTS)
        list(APPEND stamps ${stamp})
    endforeach()

    list(REMOVE_DUPLICATES used_tiers)
    foreach(name IN LISTS used_tiers)
        list(TRANSFORM tier_includes_${name} PREPEND "#include " OUTPUT_VARIABLE lines)
        list(JOIN lines "\n" lines)
        file(CONFIGURE OUTPUT ${out}/${name}.h CONTENT "${lines}\n")
        # Without -fpch-instantiate-templates each header's check would make the tier's
        # template instances again, the most part of its time.
        add_custom_command(OUTPUT ${out}/${name}.pch
            COMMAND ${clang} ${flags} -fpch-instantiate-templates -x c++-header ${out}/${name}.h
                    -o ${out}/${name}.pch -MD -MF ${out}/${name}.pch.d -MT ${out}/${name}.pch
            DEPENDS ${out}/${name}.h
            DEPFILE ${out}/${name}.pch.d
            COMMENT "Precompiling the ${name} tier of the header check"
            VERBATIM COMMAND_EXPAND_LISTS)
    endforeach()
    if(TWK_CHECKS_ON_REQUEST)
        add_custom_target(twk_header_check DEPENDS ${stamps})
    else()
        add_custom_target(twk_header_check ALL DEPENDS ${stamps})
    endif()
endfunction()
