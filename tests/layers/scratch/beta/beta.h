/*
 * Lets user.cpp call beta() without seeing its body in beta.cpp.
 */
#pragma once

int beta();
