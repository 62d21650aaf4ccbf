/*
 * Adds the results of both layers: 1 + 2 gives 3.
 */
#include "alpha/alpha.h"
#include "beta/beta.h"

int user()
{
    return alpha() + beta();
}
