# Reuse compiled JUCE modules across build folders when ccache is around; optional.
find_program(QUELLMAR_CCACHE ccache)
if(QUELLMAR_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_C_COMPILER_LAUNCHER ${QUELLMAR_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${QUELLMAR_CCACHE})
endif()
