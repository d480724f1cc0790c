# The Python module plovek: the string engine and its case readers bound with pybind11, with its
# stub file beside it, and the tests of tests/python run on the module as built.

# Debian's own interpreter, whose numpy and pytest the module and its tests use: another
# python3 may come first on PATH.
if(NOT DEFINED Python_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python_EXECUTABLE /usr/bin/python3)
endif()
find_package(Python 3.9 REQUIRED COMPONENTS Interpreter Development.Module)
set(PYBIND11_FINDPYTHON ON)
find_package(pybind11 CONFIG REQUIRED)

# The module is a shared object: every library it links is built position-independent.
set_target_properties(cadena estudios formatos datos-plovek archivos recordio PROPERTIES POSITION_INDEPENDENT_CODE ON)

file(GLOB python_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/python/*.cpp)
# The maker of the stub is a program of the build, not a part of the module.
list(REMOVE_ITEM python_sources ${CMAKE_SOURCE_DIR}/src/python/tipos.cpp)
pybind11_add_module(plovek-python ${python_sources})
set_target_properties(plovek-python PROPERTIES OUTPUT_NAME plovek
                      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/python)
target_link_libraries(plovek-python PRIVATE formatos datos-plovek archivos estudios)
target_compile_definitions(plovek-python PRIVATE PLOVEK_VERSION="${PROJECT_VERSION}")
# The stub: src/python/plovek.pyi with the typed declaration of each study's function, made from
# the studies' records, in place of its marker.
add_executable(plovek-tipos ${CMAKE_SOURCE_DIR}/src/python/tipos.cpp)
target_link_libraries(plovek-tipos PRIVATE estudios)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/python/plovek.pyi
                   COMMAND plovek-tipos ${CMAKE_SOURCE_DIR}/src/python/plovek.pyi ${CMAKE_BINARY_DIR}/python/plovek.pyi
                   DEPENDS plovek-tipos ${CMAKE_SOURCE_DIR}/src/python/plovek.pyi)
add_custom_target(plovek-python-stub DEPENDS ${CMAKE_BINARY_DIR}/python/plovek.pyi)
add_dependencies(plovek-python plovek-python-stub)

if(PLOVEK_TESTS)
  add_test(NAME python-tests
           COMMAND ${Python_EXECUTABLE} -m pytest -q -p no:cacheprovider ${CMAKE_SOURCE_DIR}/tests/python)
  set_tests_properties(python-tests PROPERTIES ENVIRONMENT
    "PYTHONPATH=$<TARGET_FILE_DIR:plovek-python>;PYTHONDONTWRITEBYTECODE=1;PLOVEK_ESTUDIO_EXE=$<TARGET_FILE:plovek-estudio>;PLOVEK_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endif()
