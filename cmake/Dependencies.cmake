# Third-party code comes from Debian's packages, or is built by scripts/setup
# into PELLUCORE_DEPS_DIR; none of it is in the repository.

# Boost headers: the cross compiler must see boost/ and nothing else of
# /usr/include, so it gets a folder holding only a link to it.
set(PELLUCORE_BOOST_INCLUDE ${CMAKE_BINARY_DIR}/boost-include)
if(NOT EXISTS ${PELLUCORE_BOOST_INCLUDE}/boost)
  file(MAKE_DIRECTORY ${PELLUCORE_BOOST_INCLUDE})
  file(CREATE_LINK /usr/include/boost ${PELLUCORE_BOOST_INCLUDE}/boost SYMBOLIC)
endif()
add_library(pellucore_boost INTERFACE)
target_include_directories(pellucore_boost SYSTEM INTERFACE ${PELLUCORE_BOOST_INCLUDE})
target_compile_definitions(pellucore_boost INTERFACE BOOST_ALL_NO_LIB BOOST_ERROR_CODE_HEADER_ONLY)
if(PELLUCORE_WINDOWS)
  target_link_libraries(pellucore_boost INTERFACE ws2_32 mswsock)
endif()

# JsonCpp 1.9.5 in every build.
if(PELLUCORE_WINDOWS)
  set(_jsoncpp ${PELLUCORE_DEPS_DIR}/jsoncpp-${CMAKE_SYSTEM_PROCESSOR})
  if(NOT EXISTS ${_jsoncpp}/lib/libjsoncpp.a)
    message(FATAL_ERROR "JsonCpp for ${CMAKE_SYSTEM_PROCESSOR} is missing in ${_jsoncpp}: run scripts/setup")
  endif()
  add_library(pellucore_jsoncpp STATIC IMPORTED GLOBAL)
  set_target_properties(pellucore_jsoncpp PROPERTIES
    IMPORTED_LOCATION ${_jsoncpp}/lib/libjsoncpp.a
    INTERFACE_INCLUDE_DIRECTORIES ${_jsoncpp}/include)
else()
  find_library(_jsoncpp_lib jsoncpp REQUIRED)
  find_path(_jsoncpp_inc json/json.h PATH_SUFFIXES jsoncpp REQUIRED)
  add_library(pellucore_jsoncpp UNKNOWN IMPORTED GLOBAL)
  set_target_properties(pellucore_jsoncpp PROPERTIES
    IMPORTED_LOCATION ${_jsoncpp_lib}
    INTERFACE_INCLUDE_DIRECTORIES ${_jsoncpp_inc})
endif()
