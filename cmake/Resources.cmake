# The two embedded fonts become the BinaryData resource table (names, list order, hashed lookup).
juce_add_binary_data(QuellmarBinaryData
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES
        ${CMAKE_SOURCE_DIR}/Resources/DMSans.ttf
        ${CMAKE_SOURCE_DIR}/Resources/InstrumentSans.ttf)
set_target_properties(QuellmarBinaryData PROPERTIES POSITION_INDEPENDENT_CODE ON)
