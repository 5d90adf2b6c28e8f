/*
 * Defines the global options record, with every field at its default value.
 */
#include "options/OptionsRecord.h"

OptionsRecord g_Options;
