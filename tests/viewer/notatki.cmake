# Tests of the notes on the plan (included from this folder's CMakeLists.txt).
kelvaro_test(NAME notatki_test
  SOURCES
    notatki/pomoc.h
    notatki/note_style_test.cpp
    notatki/miniatury_test.cpp
    notatki/zalaczniki_test.cpp
    notatki/lista_notatek_test.cpp
    notatki/voice_test.cpp
    notatki/geo_test.cpp
    notatki/znaczniki_test.cpp
    notatki/obraz_notatek_test.cpp
    notatki/szkic_notatki_test.cpp
    notatki/falszywe_nagrywanie.h
    notatki/plan_notatek_test.cpp
    notatki/falszywy_plan.h
    notatki/ustawienia_miniatur_test.cpp
  LIBS kelvaro_notes Qt6::Widgets)

kelvaro_test(NAME notatki_dialogi_test
  SOURCES
    notatki/dialogi_test.cpp
    notatki/pomoc.h notatki/falszywe_nagrywanie.h notatki/falszywy_plan.h
  LIBS kelvaro_notes_ui Qt6::Widgets)

kelvaro_test(NAME notatki_ekran_test
  SOURCES notatki/notatki_ekran_test.cpp notatki/warstwa_notatek_test.cpp notatki/pomoc.h
  LIBS kelvaro_viewer_ui Qt6::Widgets)
