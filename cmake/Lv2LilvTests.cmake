# The bundle driven through lilv, as jalv and Ardour drive it: the threads its calls start, and
# instances living and dying on several threads at once. Built in the sanitizer builds too
# (tests/suites/10-sanitizers.sh runs it there), so it needs nothing from the other test targets.
pkg_check_modules(QUELLMAR_LILV REQUIRED IMPORTED_TARGET lilv-0)

add_executable(QuellmarLV2LilvTests
    ${CMAKE_SOURCE_DIR}/tests/lv2/LilvHost.cpp
    ${CMAKE_SOURCE_DIR}/tests/lv2/LilvPortsTests.cpp
    ${CMAKE_SOURCE_DIR}/tests/lv2/LilvStateTests.cpp
    ${CMAKE_SOURCE_DIR}/tests/lv2/LilvThreadsTests.cpp)
target_compile_definitions(QuellmarLV2LilvTests PRIVATE
    QUELLMAR_LV2_URI="${QUELLMAR_LV2_URI}"
    QUELLMAR_LV2_EARLIER_URI="${QUELLMAR_LV2_EARLIER_URI}"
    QUELLMAR_LV2_BUNDLE_PATH="${QUELLMAR_LV2_BUNDLE}"
    QUELLMAR_LV2_EARLIER_BUNDLE_PATH="${CMAKE_SOURCE_DIR}/tests/lv2/earlier-build/Quellmar.lv2"
    QUELLMAR_LV2_EARLIER_STATES_PATH="${CMAKE_SOURCE_DIR}/tests/lv2/earlier-build/jalv-states")
set_target_properties(QuellmarLV2LilvTests PROPERTIES CXX_STANDARD 20)
target_link_libraries(QuellmarLV2LilvTests PRIVATE
    GTest::gtest GTest::gtest_main PkgConfig::QUELLMAR_LILV PkgConfig::QUELLMAR_LV2_HEADERS pthread)
add_dependencies(QuellmarLV2LilvTests Quellmar_LV2)
gtest_discover_tests(QuellmarLV2LilvTests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "lv2;lilv")
