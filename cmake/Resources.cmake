# The two embedded fonts become the BinaryData resource table (names, list order, hashed lookup).
# Our own generator rather than juce_add_binary_data: the framework's file-name lookup hands a null
# name to strcmp.
set(QUELLMAR_RESOURCES
    ${CMAKE_SOURCE_DIR}/Resources/DMSans.ttf
    ${CMAKE_SOURCE_DIR}/Resources/InstrumentSans.ttf)
set(QUELLMAR_BINARY_DATA_DIR ${CMAKE_BINARY_DIR}/BinaryData)
string(JOIN "|" quellmar_resource_arg ${QUELLMAR_RESOURCES})

add_custom_command(
    OUTPUT ${QUELLMAR_BINARY_DATA_DIR}/BinaryData.h ${QUELLMAR_BINARY_DATA_DIR}/BinaryData.cpp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUELLMAR_BINARY_DATA_DIR}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT_DIR=${QUELLMAR_BINARY_DATA_DIR} -DRESOURCES=${quellmar_resource_arg}
            -P ${CMAKE_SOURCE_DIR}/cmake/scripts/EmbedResources.cmake
    DEPENDS ${QUELLMAR_RESOURCES} ${CMAKE_SOURCE_DIR}/cmake/scripts/EmbedResources.cmake
    COMMENT "Embedding fonts as BinaryData"
    VERBATIM)

add_library(QuellmarBinaryData STATIC
    ${QUELLMAR_BINARY_DATA_DIR}/BinaryData.cpp
    ${QUELLMAR_BINARY_DATA_DIR}/BinaryData.h)
target_include_directories(QuellmarBinaryData PUBLIC ${QUELLMAR_BINARY_DATA_DIR})
set_target_properties(QuellmarBinaryData PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The shared code publishes the header too, so whatever compiles against it (tests) sees the table.
target_include_directories(Quellmar PUBLIC ${QUELLMAR_BINARY_DATA_DIR})
