/*
 * Supplies the constant 1 that user() adds to beta()'s result.
 */
#include "alpha/alpha.h"

int alpha()
{
    return 1;
}
