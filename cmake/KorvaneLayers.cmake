# The layers of the program are enforced by the build: a library exposes only its own folder's
# headers, under their usual spelling ("jet/table.h"), in an include folder of its own in the build
# tree, and a target sees the headers of exactly the libraries it links. A header of a layer that
# a target does not link is not found, and the target fails to build.

# korvane_layer(<target> <folder>): gives <target> the include folder
# <build>/include/<target>, holding a link for every header directly in <folder> (a path from the
# project's root; sub-folders are layers of their own), and the alias korvane::<target>. A folder
# belongs to one library: a second claim stops the configuration, since the second library would
# expose the first one's headers as its own.
function(korvane_layer target folder)
    get_property(owner GLOBAL PROPERTY KORVANE_LAYER_OF_${folder})
    if(owner)
        message(FATAL_ERROR "korvane_layer: ${target} claims the folder ${folder}, which is ${owner}'s")
    endif()
    set_property(GLOBAL PROPERTY KORVANE_LAYER_OF_${folder} ${target})
    set(root ${CMAKE_BINARY_DIR}/include/${target})
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root}/${folder})
    # CONFIGURE_DEPENDS: a header added to the folder is linked at the next build.
    file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    foreach(header IN LISTS headers)
        get_filename_component(name ${header} NAME)
        file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
    endforeach()
    target_include_directories(${target} PUBLIC ${root})
    add_library(korvane::${target} ALIAS ${target})
endfunction()
