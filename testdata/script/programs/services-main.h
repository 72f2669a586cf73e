/* Yields main through the MAIN macro, then the text of services-part.h. */
#define MAIN main
MAIN
#include "services-part.h"
