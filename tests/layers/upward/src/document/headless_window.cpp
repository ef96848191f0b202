#include "document/file_document.h"

#include "platform/lock.h"
#include "scans/find_state.h"
