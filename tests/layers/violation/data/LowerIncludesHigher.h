#pragma once

// A data header that reaches up into the application: the layer check must refuse it.
#include "app/CKestrixApp.h"
