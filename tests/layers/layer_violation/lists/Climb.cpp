// A file including a header of a higher folder: the check must refuse it.
#include "lists/ItemsModel.h"
#include "run/ConversionRun.h"
