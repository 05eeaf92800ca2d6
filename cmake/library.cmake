# How the sources of a folder become a target: the folder's files, found again whenever one is
# added or removed, and one static library per folder (twk_library), with the include order
# check and the header check.
include(${CMAKE_CURRENT_LIST_DIR}/headercheck.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/includeorder.cmake)

# Sets <out> to the files the globs match, found again at every build (CONFIGURE_DEPENDS), so
# that a file added to or removed from the folder needs no configuring by hand. AUTOMOC does
# not follow on its own: with the Ninja generators its step runs again only when a file it
# scanned before or one of the project's CMake files changes, so a new header with a Q_OBJECT
# class would get no moc and fail the link. The list is therefore also written, whenever it
# changes, into a CMake file that is included here: a changed list is a changed CMake file.
function(twk_glob out)
    file(GLOB found CONFIGURE_DEPENDS ${ARGN})
    string(MD5 key "${CMAKE_CURRENT_SOURCE_DIR};${ARGN}")
    set(listing ${CMAKE_BINARY_DIR}/CMakeFiles/twk_globs/${key}.cmake)
    list(JOIN found "\n#   " listed)
    # file(CONFIGURE) leaves a file whose text is unchanged untouched.
    file(CONFIGURE OUTPUT ${listing} CONTENT "# ${ARGN}:\n#   ${listed}\n")
    include(${listing})
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# The headers most of our files include, precompiled per target (TWK_PCH); every target links
# Qt Widgets and Network through the platform library.
set(twk_pch_headers
    <QObject> <QString> <QStringList> <QByteArray> <QVariant> <QVariantMap> <QList> <QHash> <QPointer>
    <QUrl> <QTimer> <QLoggingCategory> <QJsonObject> <QJsonDocument> <QNetworkReply> <QWidget>
    <QApplication> <QPainter> <QLabel> <QImage> <QColor> <QMouseEvent>
    <functional> <memory> <algorithm> <optional>)
function(twk_precompile target)
    if(TWK_PCH)
        target_precompile_headers(${target} PRIVATE ${twk_pch_headers} ${ARGN})
    endif()
endfunction()

# One static library per source folder; the sources are whatever the folder holds.
function(twk_library name dir)
    cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
    twk_glob(sources ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
    foreach(excluded IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${excluded})
    endforeach()
    # Headers stay in the list so that AUTOMOC sees header-only Q_OBJECT classes.
    set(compiled ${sources})
    list(FILTER compiled INCLUDE REGEX "\\.(cpp|qrc)$")
    if(compiled)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
        twk_precompile(${name})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
    twk_check_headers(${sources})
    twk_record_layer(${name} ${dir} ${ARG_DEPS})
endfunction()
