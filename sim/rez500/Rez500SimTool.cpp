#include "sim/rez500/Rez500SimTool.h"

#include <cstdio>

int RunRez500Sim(int, char**)
{
    std::fprintf(stderr, "rez-sim: the REZ 500 simulator is not available in this build yet\n");
    return 1;
}
