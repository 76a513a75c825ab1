# GoogleTest for a cross build: there is no packaged library for the target,
# so build it with the cross toolchain from the sources of Debian's googletest
# package. Provides the same targets as find_package(GTest).
set(VELKIN_GTEST_SOURCE_DIR /usr/src/googletest/googletest
    CACHE PATH "GoogleTest's sources (Debian package googletest)")
if(NOT EXISTS ${VELKIN_GTEST_SOURCE_DIR}/src/gtest-all.cc)
  message(FATAL_ERROR "GoogleTest sources not found in ${VELKIN_GTEST_SOURCE_DIR}; install the package googletest")
endif()

find_package(Threads REQUIRED)

add_library(velkin_gtest STATIC ${VELKIN_GTEST_SOURCE_DIR}/src/gtest-all.cc)
target_include_directories(velkin_gtest SYSTEM PUBLIC ${VELKIN_GTEST_SOURCE_DIR}/include)
target_include_directories(velkin_gtest PRIVATE ${VELKIN_GTEST_SOURCE_DIR})
target_link_libraries(velkin_gtest PUBLIC Threads::Threads)
target_compile_features(velkin_gtest PUBLIC cxx_std_14)

add_library(velkin_gtest_main STATIC ${VELKIN_GTEST_SOURCE_DIR}/src/gtest_main.cc)
target_link_libraries(velkin_gtest_main PUBLIC velkin_gtest)

add_library(GTest::gtest ALIAS velkin_gtest)
add_library(GTest::gtest_main ALIAS velkin_gtest_main)
