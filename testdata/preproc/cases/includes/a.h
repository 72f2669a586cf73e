/* Yields a text line, then defines A_VALUE for whatever follows. */
from a
#define A_VALUE 42
