#pragma once

// The tree calls are public: the driver plug-ins build their own lists with them.
#include "driverframework/propertyTreeCalls.h"
