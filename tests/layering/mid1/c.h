#include "mid2/d.h"
