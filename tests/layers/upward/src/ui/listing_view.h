#pragma once
#include <QWidget>

#include "session/session.h"
