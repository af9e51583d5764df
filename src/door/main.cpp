// nelk, the door: one run serves one caller.
#include "door/door_main.h"

int main(int argc, char** argv) { return nelk::RunDoor(argc, argv); }
