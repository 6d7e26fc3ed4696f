#pragma once

// The database fixture is shared by every test executable.
#include "support/database_fixture.h"
