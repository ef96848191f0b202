#pragma once
#include "document/file_document.h"
