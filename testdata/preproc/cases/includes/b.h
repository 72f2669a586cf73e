/* Uses A_VALUE, which the includer must define, and nests c.h between two text lines. */
from b, A_VALUE
#include "c.h"
back in b
