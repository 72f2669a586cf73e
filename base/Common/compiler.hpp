#pragma once

// Lets the compiler check the arguments of printf-like functions against their format.
#define VX_PRINTF_FORMAT(formatIndex, firstArg) __attribute__((format(gnu_printf, formatIndex, firstArg)))
