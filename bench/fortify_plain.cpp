// The benchmark cases of fortify_cases.h, compiled without the fortified mode.
#include "fortify_cases.h"
