#pragma once
// "rez-sim rez128 [options]": serves a simulated REZ 128 for a person.
int RunRez128Sim(int argc, char** argv);
