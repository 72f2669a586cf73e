/* Yields a single word and defines no macros. */
picked
