// A window file may include window headers of its own folder and of lower folders.
#include "scenarios/ui/Window.h"
