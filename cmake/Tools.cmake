# Command-line tools on the shared code: the editor renderer behind docs/*.png and the
# reference image of the real-window test.
add_executable(QuellmarRenderEditor ${CMAKE_SOURCE_DIR}/tools/RenderEditor.cpp)
target_link_libraries(QuellmarRenderEditor PRIVATE Quellmar)
target_include_directories(QuellmarRenderEditor PRIVATE $<TARGET_PROPERTY:Quellmar,INCLUDE_DIRECTORIES>)
target_compile_definitions(QuellmarRenderEditor PRIVATE $<TARGET_PROPERTY:Quellmar,COMPILE_DEFINITIONS>)
