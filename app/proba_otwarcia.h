#pragma once
// Measuring the opening of a plan from outside: with KELVARO_OPEN_PROBE=<plan.pdf> the program
// opens that plan from the plan list as a tap on its row does, once the list is on the screen, prints "pierwsza strona: <ms>"
// (milliseconds since the process started) once the first page is on the screen sharp at the
// width fit, then "rozdzielczość: <dpi> dpi" (the fitted zoom), and quits. A plan that cannot be opened ends the program with code 1.

class Home;

// Starts the measurement when the variable is set; false when it is not.
bool uruchomProbeOtwarcia(Home& home);

// Milliseconds since this process was started, as the system recorded its start.
double msOdStartuProcesu();
