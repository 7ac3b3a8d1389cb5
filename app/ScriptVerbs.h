#pragma once

// The verb table: every form of a session script's line, with what it does. The help lists it and the
// script check holds every line to it before anything plays, so a verb is added here, beside its
// registration, or the program refuses to start.

#include "sim/ScriptForms.h"

#include <string>
#include <vector>

namespace zelto::app {

const std::vector<sim::VerbForm>& ScriptVerbForms();
// The table as the help prints it, one form a line.
std::string ScriptVerbsHelp();

}  // namespace zelto::app
