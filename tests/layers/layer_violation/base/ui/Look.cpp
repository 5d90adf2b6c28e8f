// A window file of a low folder including a window header of a higher one:
// the check must refuse it.
#include "options/ui/WindowLook.h"
