// A core header including only core headers.
#pragma once
#include "lists/ItemsModel.h"
