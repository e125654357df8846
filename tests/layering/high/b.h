#include "low/a.h"
#include "tests/x.h"
