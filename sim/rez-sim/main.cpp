// rez-sim: runs a simulated logger for a person trying the program without
// hardware.

#include <cstdio>
#include <string_view>

#include "sim/rez128/Rez128SimTool.h"
#include "sim/rez500/Rez500SimTool.h"

int main(int argc, char* argv[])
{
    const std::string_view which = argc >= 2 ? argv[1] : "";
    if (which == "rez500")
        return RunRez500Sim(argc - 1, argv + 1);
    if (which == "rez128")
        return RunRez128Sim(argc - 1, argv + 1);
    std::fprintf(stderr, "usage: rez-sim rez500|rez128 [options]\n"
                         "       rez-sim rez500 --help, rez-sim rez128 --help for their options\n");
    return 2;
}
