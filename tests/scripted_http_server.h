#pragma once

// The scripted server lives with the other shared test helpers.
#include "support/scripted_http_server.h"
