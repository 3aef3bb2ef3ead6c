# orvanta_program: one call makes a program of the suite from its folder.
#
# orvanta_program(<program> CORE <library> APP <application class> HEADER <header of the class>
#                 [CLASS_ID <{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}>] [RESOURCES <qrc files>...]
#                 [FILES <files placed beside the program>...])
#
# Every .cpp of the calling folder becomes the core library, which links the framework and which the
# folder's tests link as well. The program itself is the one application object (APP theApp, made from
# HEADER) with the program entry, and the Qt resource files, which live in the program where the linker
# cannot drop them. CLASS_ID gives the program's OLE class id (`clsid`) to the program and to everything
# else that links the core library; a program without one registers under the null class id. FILES are
# copied beside the program, where it looks for them. orvanta_program_tests (tests/CMakeLists.txt)
# makes the folder's test program.
function(orvanta_program program)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "CORE;APP;HEADER;CLASS_ID" "RESOURCES;FILES")
    if(NOT ARG_CORE OR NOT ARG_APP OR NOT ARG_HEADER)
        message(FATAL_ERROR "orvanta_program(${program}): CORE, APP and HEADER are needed")
    endif()
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})

    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(ARG_CLASS_ID)
        # CMake's expressions know no counted repeats.
        set(x "[0-9A-Fa-f]")
        string(REPEAT ${x} 4 x4)
        if(NOT ARG_CLASS_ID MATCHES "^{(${x4}${x4})-(${x4})-(${x4})-(${x4})-(${x4}${x4}${x4})}$")
            message(FATAL_ERROR "orvanta_program(${program}): CLASS_ID ${ARG_CLASS_ID} is no class id")
        endif()
        set(fields "0x${CMAKE_MATCH_1}, 0x${CMAKE_MATCH_2}, 0x${CMAKE_MATCH_3}")
        string(REGEX REPLACE "(..)" "0x\\1, " bytes "${CMAKE_MATCH_4}${CMAKE_MATCH_5}")
        string(REGEX REPLACE ", $" "" bytes "${bytes}")
        set(initializer "{${fields}, {${bytes}}}")
        set(classid ${CMAKE_CURRENT_BINARY_DIR}/${program}ClassId.cpp)
        file(CONFIGURE OUTPUT ${classid} CONTENT "// The program's OLE class id ${ARG_CLASS_ID}.
#include \"framework/OleBase/OleBaseApp.h\"

extern const CLSID clsid = ${initializer};
")
    endif()
    if(sources)
        add_library(${ARG_CORE} STATIC ${sources})
        target_link_libraries(${ARG_CORE} PUBLIC framework)
    else()
        add_library(${ARG_CORE} INTERFACE)
        target_link_libraries(${ARG_CORE} INTERFACE framework)
    endif()
    # Compiled into everything that links the core: from inside the library the framework's null class
    # id would be taken first, and the linker would never fetch this one.
    if(ARG_CLASS_ID)
        target_sources(${ARG_CORE} INTERFACE ${classid})
    endif()
    set_property(GLOBAL PROPERTY ORVANTA_PROGRAM_${folder} ${program} ${ARG_CORE})

    # The fuzz build makes the core libraries alone.
    if(EXISTS ${CMAKE_SOURCE_DIR}/${ARG_HEADER} AND TARGET platform_winmain AND NOT ORVANTA_FUZZ)
        set(main ${CMAKE_CURRENT_BINARY_DIR}/${program}Main.cpp)
        file(CONFIGURE OUTPUT ${main} CONTENT "// The program's one application object.
#include \"${ARG_HEADER}\"

${ARG_APP} theApp;
")
        add_executable(${program} ${main} ${ARG_RESOURCES})
        set_target_properties(${program} PROPERTIES AUTORCC ON)
        target_link_libraries(${program} PRIVATE ${ARG_CORE} platform_winmain)
        if(TARGET Resources)
            add_dependencies(${program} Resources)
        endif()
        # The mail library is loaded by name at run time, so the linker does not ask for it.
        if(TARGET MAPI32)
            add_dependencies(${program} MAPI32)
        endif()
    endif()

    foreach(file IN LISTS ARG_FILES)
        get_filename_component(name ${file} NAME)
        configure_file(${file} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name} COPYONLY)
    endforeach()
endfunction()
