// nelkdrop, the drop-file launcher: starts the door for the caller a BBS's drop file describes.
#include "launcher/launcher_main.h"

int main(int argc, char** argv) { return nelk::RunLauncher(argc, argv); }
