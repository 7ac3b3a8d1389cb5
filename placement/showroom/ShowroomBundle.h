#pragma once

// The showroom template's components as its bundle describes them. Each entry of a node's
// "extras"."components" names a known type and its settings; references to other nodes of the template
// are by node name ("refs" for one, "lists" for several, "materials" for the first material of a node's
// renderer) and are resolved once the whole model is built, by Bind. Animators carry their states,
// transitions and timed method calls; audio sources a clip name and length (a silent stand-in clip).
// Nothing in a bundle runs as code: only the types below are made. Main thread.

namespace engine {
class GameObject;
}

namespace zelto::showroom {

// Adds the showroom's component types to the bundle loader's table; once at start (again is harmless).
void RegisterBundleComponents();
// Resolves the node references of the components made while `root`'s model was built.
void Bind(engine::GameObject& root);

}  // namespace zelto::showroom
