#pragma once
// "rez-sim rez128": tells a person how to use the simulated REZ 128, which
// runs inside the program (REZ_SIMULATE=rez128).
int RunRez128Sim(int argc, char** argv);
