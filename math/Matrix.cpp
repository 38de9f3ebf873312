// Matrix products, transpose and the two camera matrices. Elements are kept in
// OpenGL's column-major order: row r, column c lives at index 4c + r.
#include "math/Matrix.h"

#include <cmath>

#include "math/Vec3.h"

namespace {

void setIdentity(float* m) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

Vec3 cross(const Vec3& a, const Vec3& b) {
    return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace

Matrix::Matrix() {
    setIdentity(m);
    initialised = 1;
}

void Matrix::setIdentityIfUnset() {
    if (initialised == 1) return;
    setIdentity(m);
    initialised = 1;
}

void Matrix::multiply(const Matrix& b) {
    // Built in a temporary first, so that b may be this matrix.
    float result[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += m[4 * k + r] * b.m[4 * c + k];
            result[4 * c + r] = sum;
        }
    }
    for (int i = 0; i < 16; ++i) m[i] = result[i];
}

void Matrix::setPerspective(float zNear, float zFar, float fovDegrees, float aspect) {
    float half = fovDegrees * 0.008726646f;
    float s = std::sin(half);
    float c = std::cos(half);
    float g = zNear * s / (1 - zNear / zFar);
    for (float& element : m) element = 0;
    // Maps eye depth -near to 0 and -far to 1 (not -1 to 1), every clip
    // coordinate scaled by 1/g.
    m[0] = c / (aspect * g);
    m[5] = c / g;
    m[10] = -1 / zNear;
    m[11] = -s / g;
    m[14] = -1;
}

Matrix transpose(const Matrix& a) {
    Matrix t = a;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t.m[4 * c + r] = a.m[4 * r + c];
    return t;
}

Matrix lookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
              float upX, float upY, float upZ) {
    Vec3 f{eyeX - targetX, eyeY - targetY, eyeZ - targetZ};
    normalizeLength(f);
    Vec3 s = cross(f, Vec3{upX, upY, upZ});  // f x up: the view is mirrored left to right
    normalizeLength(s);
    Vec3 u = cross(f, s);

    Matrix rotation;
    rotation.m[0] = s.x;
    rotation.m[4] = s.y;
    rotation.m[8] = s.z;
    rotation.m[1] = -u.x;
    rotation.m[5] = -u.y;
    rotation.m[9] = -u.z;
    rotation.m[2] = f.x;
    rotation.m[6] = f.y;
    rotation.m[10] = f.z;

    Matrix translation;
    translation.m[12] = -eyeX;
    translation.m[13] = -eyeY;
    translation.m[14] = -eyeZ;

    rotation.multiply(translation);
    return rotation;
}
