#include "app/Program.h"

int main(int argc, char** argv) {
    return zelto::app::RunProgram(argc, argv);
}
