# The Standalone gets an entry point of our own that checks for a display before the framework's
# application starts (Source/Standalone/StandaloneMain.cpp).
if(TARGET Quellmar_Standalone)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(QUELLMAR_X11 REQUIRED IMPORTED_TARGET x11)
    target_sources(Quellmar_Standalone PRIVATE ${CMAKE_SOURCE_DIR}/Source/Standalone/StandaloneMain.cpp)
    target_compile_definitions(Quellmar_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_ENTRYPOINT=1)
    target_link_libraries(Quellmar_Standalone PRIVATE PkgConfig::QUELLMAR_X11)
endif()
