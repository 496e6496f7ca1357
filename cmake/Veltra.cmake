# veltra_sources(<dir> <extension> <nested> <out>)
# The files of a folder with that extension; when nested, also those one folder down, but not
# in a subfolder with a CMakeLists.txt of its own (a target of its own).
function(veltra_sources dir extension nested out)
  file(GLOB found CONFIGURE_DEPENDS ${dir}/*.${extension})
  if(nested)
    file(GLOB below CONFIGURE_DEPENDS ${dir}/*/*.${extension})
    foreach(file IN LISTS below)
      get_filename_component(folder ${file} DIRECTORY)
      if(NOT EXISTS ${folder}/CMakeLists.txt)
        list(APPEND found ${file})
      endif()
    endforeach()
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# veltra_library(NAME <target> [DIR <dir>] [NESTED] [LINKS <targets...>])
# One static library from the .cpp/.h files of a folder (not its subfolders, unless NESTED).
# A folder without sources yet becomes an interface library, so dependents link either way.
function(veltra_library)
  cmake_parse_arguments(ARG "NESTED" "NAME;DIR" "LINKS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  veltra_sources(${ARG_DIR} cpp "${ARG_NESTED}" sources)
  veltra_sources(${ARG_DIR} h "${ARG_NESTED}" headers)
  file(GLOB qrc CONFIGURE_DEPENDS ${ARG_DIR}/*.qrc)
  if(sources)
    add_library(${ARG_NAME} STATIC ${sources} ${headers} ${qrc})
    target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_LINKS})
  else()
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${ARG_NAME} INTERFACE ${ARG_LINKS})
  endif()
endfunction()

# veltra_test_folder(<folder> [NESTED] LINKS <targets...> [SHARED <suite...>])
# One GoogleTest executable per test folder (NESTED: with the folders one down, as
# veltra_library takes them); every TEST becomes a ctest entry, but the tests
# of a SHARED suite run as one entry named after the suite, in one process, so that they
# share the heavy work they have in common; it reserves the processors their threads use.
function(veltra_test_folder folder)
  cmake_parse_arguments(ARG "NESTED" "" "LINKS;SHARED" ${ARGN})
  veltra_sources(${CMAKE_CURRENT_SOURCE_DIR}/${folder} cpp "${ARG_NESTED}" sources)
  if(NOT sources)
    return()
  endif()
  set(target test_${folder})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE veltra_test_common ${ARG_LINKS} GTest::gtest GTest::gmock)
  # ctest starts the program once per test. Under the sanitizers it holds millions of
  # relocations, which a position-independent executable applies at every start; at a fixed
  # address it starts in two thirds of the time. Its code stays -fPIC, as Qt requires.
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_link_options(${target} PRIVATE -no-pie)
  endif()
  # The shared suites' entries come from a test include file, as the discovered tests do, so
  # that the costs of the long tests, included after them, reach them too. Their tests run one
  # after another: the entry may take as long as two.
  set(apart "")
  set(shared "")
  foreach(suite IN LISTS ARG_SHARED)
    string(APPEND shared "add_test([=[${suite}]=] [=[$<TARGET_FILE:${target}>]=] [=[--gtest_filter=${suite}.*]=])\n"
      "set_tests_properties([=[${suite}]=] PROPERTIES LABELS ${folder} PROCESSORS ${VELTRA_SHARED_TEST_THREADS}"
      " TIMEOUT 600 WORKING_DIRECTORY [=[${CMAKE_CURRENT_BINARY_DIR}]=])\n")
    string(APPEND apart ":${suite}.*")
  endforeach()
  if(apart)
    string(SUBSTRING "${apart}" 1 -1 apart)
    set(apart TEST_FILTER -${apart})
    file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}_shared.cmake CONTENT "${shared}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${target}_shared.cmake)
  endif()
  # One value per property only: the discovery flattens lists.
  gtest_discover_tests(${target}
    ${apart}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${folder})
endfunction()

# veltra_targets_below(<dir> <out>)
# The targets a folder and its subfolders define that a build makes (no interface libraries).
function(veltra_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  set(built "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      list(APPEND built ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    veltra_targets_below(${sub} below)
    list(APPEND built ${below})
  endforeach()
  set(${out} ${built} PARENT_SCOPE)
endfunction()
