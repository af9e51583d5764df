// nelkkey, the builder: one run rebuilds the index BASE.FIL in the current directory.
#include "builder/builder_main.h"

int main(int argc, char** argv) { return nelk::RunNelkkey(argc, argv); }
