#include <QString>
#include <cstdint>

#include "scans/find_state.h"
