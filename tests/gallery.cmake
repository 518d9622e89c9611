# The gallery renders itself with every service on and with every service off; the test compares
# the tiles of the two pictures. It needs the example programs.
if(EASEL_BUILD_EXAMPLES)
    easel_add_test(tst_gallery tst_gallery.cpp)
    target_compile_definitions(tst_gallery PRIVATE
        EASEL_GALLERY_EXECUTABLE="$<TARGET_FILE:easel-gallery>")
    add_dependencies(tst_gallery easel-gallery)
endif()
