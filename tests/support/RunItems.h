#pragma once

#include "run/RunItem.h"

#include <QString>

// An item converting a whole file, named after the file's name.
RunItem WholeFileItem(const QString &source);
