// A window header.
#pragma once
#include <QDialog>
