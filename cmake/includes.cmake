# Shared by the header check and the include order check.

# The file an include line names, searched as the compiler would (quoted names first beside the
# including file); empty for the compiler's own headers, which are not followed.
function(_twk_resolve_include line including_dir search_dirs out)
    set(${out} "" PARENT_SCOPE)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(dirs ${including_dir} ${search_dirs})
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
        set(dirs ${search_dirs})
    else()
        return()
    endif()
    set(name ${CMAKE_MATCH_1})
    foreach(dir IN LISTS dirs)
        if(EXISTS ${dir}/${name} AND NOT IS_DIRECTORY ${dir}/${name})
            get_filename_component(file ${dir}/${name} ABSOLUTE)
            set(${out} ${file} PARENT_SCOPE)
            return()
        endif()
    endforeach()
endfunction()
