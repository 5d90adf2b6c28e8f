#include "tools/EndEvents.h"

bool g_bRunError = false;
