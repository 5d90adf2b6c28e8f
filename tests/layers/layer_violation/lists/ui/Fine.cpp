// A window file may include other window headers.
#include "scenarios/ui/Window.h"
