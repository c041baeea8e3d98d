#pragma once
// The inertia tensor of weighted points and its principal moments and axes.

#include <array>
#include <vector>

namespace inertia {

using Point = std::array<double, 3>;

// The tensor's elements; the products of inertia carry the tensor's minus sign.
struct Tensor {
    double xx = 0.0, yy = 0.0, zz = 0.0, xy = 0.0, xz = 0.0, yz = 0.0;
};

// Moves the points to their weighted centre; they stay where they are when
// the weights sum to zero or less.
void centre(std::vector<Point>& xyz, const std::vector<double>& weight);

// The tensor of the points about the origin.
Tensor tensor(const std::vector<Point>& xyz, const std::vector<double>& weight);

struct Principal {
    double moment[3];
    Point axis[3];  // the unit axis of moment[k]
};

// The principal moments and axes of t by hqrii: ascending when t has products
// of inertia (more than 1e-15 in sum); otherwise, or when hqrii fails, the
// diagonal and the coordinate axes in x, y, z order.
Principal principal(const Tensor& t);

// Each point's coordinates along axis[0], axis[1] and axis[2].
void into_frame(std::vector<Point>& xyz, const Point axis[3]);

}  // namespace inertia
