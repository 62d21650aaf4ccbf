/*
 * Lets user.cpp call alpha() without seeing its body in alpha.cpp.
 */
#pragma once

int alpha();
