#pragma once

// A point of the floor plane: the scene's x and z, in metres. Small value type; `y` is another name for
// `z`, as the plane's second axis reads in 2D code.

#include <glm/glm.hpp>

#include <algorithm>

namespace zelto {

struct Vector2z {
    float x = 0;
    float z = 0;

    Vector2z() = default;
    Vector2z(float x_, float z_) : x(x_), z(z_) {}
    explicit Vector2z(glm::vec2 v) : x(v.x), z(v.y) {}
    explicit Vector2z(glm::vec3 p) : x(p.x), z(p.z) {}

    glm::vec2 vector2() const { return {x, z}; }
    void SetVector2(glm::vec2 v) {
        x = v.x;
        z = v.y;
    }
    glm::vec3 vector3() const { return {x, 0.f, z}; }
    void SetVector3(glm::vec3 v) {
        x = v.x;
        z = v.z;
    }
    float y() const { return z; }
    void SetY(float value) { z = value; }
    static Vector2z zero() { return {}; }

    friend Vector2z operator+(Vector2z a, Vector2z b) { return {a.x + b.x, a.z + b.z}; }
    friend Vector2z operator-(Vector2z a, Vector2z b) { return {a.x - b.x, a.z - b.z}; }
    friend Vector2z operator*(Vector2z a, Vector2z b) { return {a.x * b.x, a.z * b.z}; }
    friend Vector2z operator/(Vector2z a, Vector2z b) { return {a.x / b.x, a.z / b.z}; }
    friend bool operator==(Vector2z a, Vector2z b) { return a.x == b.x && a.z == b.z; }

    static Vector2z Lerp(Vector2z a, Vector2z b, float t) {
        t = std::clamp(t, 0.f, 1.f);
        return {a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t};
    }
};

}  // namespace zelto
