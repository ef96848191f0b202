#pragma once
#include "platform/lock.h"
