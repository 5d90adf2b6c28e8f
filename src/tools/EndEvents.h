#pragma once

#include <QString>

class QWidget;

// Set by any engine error or failed item of a run; cleared when a run
// starts. An error keeps the end of the run from turning the machine off.
extern bool g_bRunError;
