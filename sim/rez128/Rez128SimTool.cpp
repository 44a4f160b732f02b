#include "sim/rez128/Rez128SimTool.h"

#include <cstdio>

int RunRez128Sim(int, char**)
{
    std::fprintf(stderr, "rez-sim: the REZ 128 simulator is not available in this build yet\n");
    return 1;
}
