#pragma once

// A scene's templates, kept as prefabs are on the phone: outside the scene, in a holder scene of their own
// that is never loaded, stepped, drawn or searched, so no Find*, scene walk or frame of the scene they
// serve ever meets them and their components never wake. Instantiate copies them into the scene they
// serve (or under the parent given). A holder is made on first use and goes with its scene. Main thread.

namespace engine {

class GameObject;
class Scene;

class Assets {
public:
    // The holder of `scene`'s templates; a holder is its own.
    static Scene& Of(Scene& scene);
    // The scene that objects copied from `scene` without a parent join: the served one for a holder.
    static Scene& CopyTarget(Scene& scene);
    static bool IsHolder(const Scene& scene);
    static bool IsAsset(const GameObject& go);
    // Called as a scene goes: a served scene takes its holder with it.
    static void Release(const Scene& scene);
};

}  // namespace engine
