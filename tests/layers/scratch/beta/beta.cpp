/*
 * Supplies the constant 2, the second term of user()'s sum.
 */
#include "beta/beta.h"

int beta()
{
    return 2;
}
