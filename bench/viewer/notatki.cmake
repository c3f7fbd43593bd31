# Benchmarks of the notes on the plan (included from this folder's CMakeLists.txt).
kelvaro_bench(NAME bench_notatki SOURCES notatki_bench.cpp LIBS kelvaro_viewer_ui Qt6::Widgets Qt6::Test)
