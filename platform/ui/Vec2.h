#pragma once

#include <cmath>

namespace platform {

// A 2D vector or point in layout units. The UI's world space has y pointing up.
struct Vec2 {
    float X = 0, Y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x, float y) : X(x), Y(y) {}

    constexpr Vec2 operator+(Vec2 o) const { return {X + o.X, Y + o.Y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {X - o.X, Y - o.Y}; }
    constexpr Vec2 operator-() const { return {-X, -Y}; }
    constexpr Vec2 operator*(float s) const { return {X * s, Y * s}; }
    constexpr Vec2 operator/(float s) const { return {X / s, Y / s}; }
    Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    Vec2& operator*=(float s) { return *this = *this * s; }
    bool operator==(const Vec2&) const = default;

    // Component-wise product and quotient.
    static constexpr Vec2 Scale(Vec2 a, Vec2 b) { return {a.X * b.X, a.Y * b.Y}; }
    static constexpr Vec2 Divide(Vec2 a, Vec2 b) { return {a.X / b.X, a.Y / b.Y}; }
    float Length() const { return std::sqrt(X * X + Y * Y); }
    float operator[](int axis) const { return axis == 0 ? X : Y; }
    float& operator[](int axis) { return axis == 0 ? X : Y; }
};

constexpr Vec2 operator*(float s, Vec2 v) {
    return v * s;
}

// An axis-aligned rectangle in layout units with y up: (X, Y) is the bottom-left corner.
struct Rect {
    float X = 0, Y = 0, Width = 0, Height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height) : X(x), Y(y), Width(width), Height(height) {}
    static constexpr Rect FromMinMax(Vec2 min, Vec2 max) {
        return {min.X, min.Y, max.X - min.X, max.Y - min.Y};
    }

    constexpr Vec2 Min() const { return {X, Y}; }
    constexpr Vec2 Max() const { return {X + Width, Y + Height}; }
    constexpr Vec2 Size() const { return {Width, Height}; }
    constexpr Vec2 Center() const { return {X + Width / 2, Y + Height / 2}; }
    constexpr float XMax() const { return X + Width; }
    constexpr float YMax() const { return Y + Height; }
    // Edges count as inside.
    constexpr bool Contains(Vec2 p) const {
        return p.X >= X && p.X <= X + Width && p.Y >= Y && p.Y <= Y + Height;
    }
    constexpr bool Overlaps(const Rect& o) const {
        return o.X < X + Width && o.X + o.Width > X && o.Y < Y + Height && o.Y + o.Height > Y;
    }
    // The common part; empty (zero size) when they do not overlap.
    Rect Intersect(const Rect& o) const;
    bool operator==(const Rect&) const = default;
};

} // namespace platform
