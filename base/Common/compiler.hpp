#pragma once

// Lets the compiler check the arguments of printf-like functions against their format.
// MinGW needs gnu_printf for the C99 formats; clang knows only printf.
#if defined(__clang__)
#define VX_PRINTF_FORMAT(formatIndex, firstArg) __attribute__((format(printf, formatIndex, firstArg)))
#else
#define VX_PRINTF_FORMAT(formatIndex, firstArg) __attribute__((format(gnu_printf, formatIndex, firstArg)))
#endif
