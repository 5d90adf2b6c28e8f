// Headers of lower folders and of the file's own folder are fine.
#include "base/AppPaths.h"
#include "run/ConversionRun.h"
#include "tools/JoinRun.h"
