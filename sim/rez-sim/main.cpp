// rez-sim: runs a simulated logger for a person trying the program without
// hardware.

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    if (argc < 2 || (std::strcmp(argv[1], "rez500") != 0 && std::strcmp(argv[1], "rez128") != 0)) {
        std::fprintf(stderr, "usage: rez-sim rez500|rez128 [options]\n");
        return 2;
    }
    std::fprintf(stderr, "rez-sim: the %s simulator is not available in this build yet\n", argv[1]);
    return 1;
}
