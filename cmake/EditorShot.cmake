# `quellmar-editor-shot`: renders the editor in process into image files, for the screenshots
# in docs/ and as the reference the real-window test compares a screen grab against.
add_executable(quellmar-editor-shot ${CMAKE_SOURCE_DIR}/tools/editor-shot/Main.cpp)
target_link_libraries(quellmar-editor-shot PRIVATE Quellmar)
target_include_directories(quellmar-editor-shot PRIVATE $<TARGET_PROPERTY:Quellmar,INCLUDE_DIRECTORIES>)
target_compile_definitions(quellmar-editor-shot PRIVATE $<TARGET_PROPERTY:Quellmar,COMPILE_DEFINITIONS>)
set_source_files_properties(${CMAKE_SOURCE_DIR}/tools/editor-shot/Main.cpp PROPERTIES
    COMPILE_OPTIONS "-Wall;-Wextra;-Wshadow;-Wconversion;-Wno-sign-conversion")
