// A folder the order does not name: the check asks for its place.
#include "base/AppPaths.h"
