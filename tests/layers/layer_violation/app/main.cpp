// The window program's entry point starts the windows.
#include "scenarios/ui/Window.h"
