// Peers do not include each other: the check must refuse it.
#include "scenarios/Good.h"
