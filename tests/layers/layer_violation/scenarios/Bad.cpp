// A core file reaching into the window layer: the layer check must refuse it.
#include "scenarios/Good.h"
#include "scenarios/ui/Window.h"
