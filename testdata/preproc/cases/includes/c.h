/* Yields one line of text and defines nothing. */
from c
