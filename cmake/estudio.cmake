# The string engine (cadena), the readers and writers of cases around it (adaptadores) and the
# command plovek-estudio, with their tests. The legacy plovek links none of them.

plovek_library(cadena cadena)

if(TARGET GTest::gtest_main)
  plovek_tests(cadena cadena)
endif()
