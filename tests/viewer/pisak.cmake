# Tests of the pen (included from this folder's CMakeLists.txt).
kelvaro_test(NAME pisak_test
  SOURCES pisak/kreska_pomiar_test.cpp pisak/pisak_test.cpp pisak/falszywy_plan_pisaka.h
  LIBS kelvaro_pisak Qt6::Gui)

kelvaro_test(NAME pisak_ekran_test
  SOURCES pisak/pisak_ekran_test.cpp pisarz_testowy.h
  LIBS kelvaro_viewer_ui kelvaro_reports Qt6::Widgets)
