#pragma once
// "rez-sim rez500 [options]": serves a simulated REZ 500 for a person.
int RunRez500Sim(int argc, char** argv);
