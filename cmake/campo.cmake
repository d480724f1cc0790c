# The field-solve library campo (src/campo) and its tests, built only where gmsh's C++ API,
# Eigen and CHOLMOD are found (tools/setup campo installs them). Nothing else links it: the
# other programs and the page do not load gmsh.

find_path(PLOVEK_GMSH_INCLUDE gmsh.h)
find_library(PLOVEK_GMSH_LIBRARY NAMES gmsh)
find_package(Eigen3 3.3 QUIET NO_MODULE)
find_path(PLOVEK_CHOLMOD_INCLUDE cholmod.h PATH_SUFFIXES suitesparse)
find_library(PLOVEK_CHOLMOD_LIBRARY NAMES cholmod)
if(TARGET Eigen3::Eigen)
  get_target_property(eigen_include Eigen3::Eigen INTERFACE_INCLUDE_DIRECTORIES)
  find_path(PLOVEK_EIGEN_CHOLMOD Eigen/CholmodSupport HINTS ${eigen_include} NO_DEFAULT_PATH)
endif()

if(NOT PLOVEK_GMSH_INCLUDE OR NOT PLOVEK_GMSH_LIBRARY OR NOT PLOVEK_EIGEN_CHOLMOD
   OR NOT PLOVEK_CHOLMOD_INCLUDE OR NOT PLOVEK_CHOLMOD_LIBRARY)
  message(STATUS "campo: gmsh, Eigen or CHOLMOD not found; the field solver is not built "
                 "(bash tools/setup campo)")
  return()
endif()
message(STATUS "campo: ${PLOVEK_GMSH_LIBRARY}, ${PLOVEK_CHOLMOD_LIBRARY}")

plovek_library(campo campo)
# The libraries' headers are system headers: their warnings are not this project's.
target_include_directories(campo SYSTEM PUBLIC ${PLOVEK_GMSH_INCLUDE} ${PLOVEK_CHOLMOD_INCLUDE}
                                               ${eigen_include})
# A string's network, share and ladder are the string engine's cases and solves.
target_link_libraries(campo PUBLIC cadena ${PLOVEK_GMSH_LIBRARY} ${PLOVEK_CHOLMOD_LIBRARY} PRIVATE plovek-cabeceras)
# gmsh carries its own copy of Eigen, and memory that one copy allocates the other may free: both
# must take the host's malloc as aligned, which Eigen would otherwise not under the address
# sanitizer.
target_compile_definitions(campo PUBLIC EIGEN_MALLOC_ALREADY_ALIGNED=1)

# The reader of geometries and the writers of field solves (src/formatos-campo).
plovek_library(formatos-campo formatos-campo)
target_link_libraries(formatos-campo PUBLIC campo formatos PRIVATE plovek-cabeceras)

plovek_tests(campo LINK campo)
plovek_tests(formatos-campo LINK formatos-campo)
# The other solver of the tests, run on the same meshes; without it their test is skipped.
find_program(PLOVEK_GETDP getdp)
if(NOT PLOVEK_GETDP)
  set(PLOVEK_GETDP "")
endif()
if(TARGET campo-tests)
  target_sources(campo-tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/fugas-gmsh.cpp)
  target_compile_definitions(campo-tests PRIVATE PLOVEK_GETDP="${PLOVEK_GETDP}")
endif()
if(TARGET formatos-campo-tests)
  target_sources(formatos-campo-tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/fugas-gmsh.cpp)
  # The standard library's regular expressions, as the sanitizers' instrumentation inlines them,
  # draw a false warning of uninitialised members in std::function.
  set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/formatos-campo/salidas-test.cpp PROPERTIES
                              COMPILE_OPTIONS -Wno-maybe-uninitialized)
endif()

# The field solve's benchmark against getdp (make bench-campo), built only when asked for.
add_executable(campo-bench EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/campo.cpp)
target_include_directories(campo-bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(campo-bench PRIVATE campo)
target_compile_definitions(campo-bench PRIVATE PLOVEK_GETDP="${PLOVEK_GETDP}")

# The command plovek-campo: its reading of the command line, which gives each output its
# writer of the formats of field solves.
plovek_library(plovek-campo-orden plovek-campo)
target_link_libraries(plovek-campo-orden PUBLIC formatos-campo archivos orden PRIVATE plovek-cabeceras)
add_executable(plovek-campo ${plovek_src}/plovek-campo/main.cpp)
target_link_libraries(plovek-campo PRIVATE plovek-campo-orden)
# What gmsh keeps past its session is not the command's leak (tests/support/fugas-gmsh.cpp).
if(PLOVEK_SANITIZE)
  target_sources(plovek-campo PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/fugas-gmsh.cpp)
endif()
install(TARGETS plovek-campo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES docs/plovek-campo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
plovek_tests(plovek-campo LINK plovek-campo-orden)
if(TARGET plovek-campo-tests)
  target_sources(plovek-campo-tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/fugas-gmsh.cpp)
endif()
# The whole runs of plovek-campo, beside those of plovek-estudio that it checks against.
plovek_tests(e2e-campo RUNS plovek plovek-campo plovek-estudio)
if(TARGET e2e-campo-tests)
  target_link_libraries(e2e-campo-tests PRIVATE nlohmann_json::nlohmann_json)
endif()
