// The benchmark cases of fortify_cases.h, compiled in the fortified mode.
#define CHECKED_MEM_FORTIFY 1
#include "fortify_cases.h"
