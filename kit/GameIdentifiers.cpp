#include "kit/GameIdentifiers.h"

// Every member is a compile-time constant; this unit only makes sure the header stands alone.
