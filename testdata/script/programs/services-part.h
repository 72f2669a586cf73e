/* Yields one word, with no directives of its own. */
part
