// The program's entry. Later the stand-in's main builds the command line and calls WinMain.
#include "ccore/clog.h"

int main(int, char**) {
    cLogInfo("Kelgrin starting");
    cLogInfo("Kelgrin exiting");
    return 0;
}
