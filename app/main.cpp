/*
 * Tunes the heap first, then returns RunProgram's result as the exit code.
 */
#include "app/Program.h"
#include "platform/HeapTuning.h"

int main(int argc, char** argv) {
    platform::TuneHeapForLargeLoads();
    return zelto::app::RunProgram(argc, argv);
}
