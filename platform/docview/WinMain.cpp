// The entry point of every suite program: the application object's life cycle.
#include "platform/docview/WinApp.h"

int main(int argc, char** argv) {
    return AfxWinMain(argc, argv);
}
