#pragma once

// The `zelto` program: `zelto demo` plays the demo session against the built-in local back end;
// `zelto run --resources DIR --data DIR --script FILE` plays another script against other data.

namespace zelto::app {

int RunProgram(int argc, char** argv);

}  // namespace zelto::app
