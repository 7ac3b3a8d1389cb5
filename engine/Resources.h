#pragma once

#include "engine/Application.h"
