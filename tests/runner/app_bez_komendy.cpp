// An application library without the command entry, for the program tests.
extern "C" __attribute__((visibility("default"))) int kelvaro_something_else() { return 0; }
