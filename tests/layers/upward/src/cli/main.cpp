#include <QtCore/QString>

#include "session/session.h"
#include "ui/listing_view.h"
