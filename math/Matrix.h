// A 4x4 float matrix stored in OpenGL's column-major array order: the element in
// row r, column c is at index 4c + r.
#pragma once

class Matrix {
public:
    Matrix();
    virtual ~Matrix() = default;
    Matrix(const Matrix&) = default;
    Matrix& operator=(const Matrix&) = default;

    void setIdentityIfUnset();
    void multiply(const Matrix& b);  // this = this x b; b may be this
    void setPerspective(float zNear, float zFar, float fovDegrees, float aspect);

    float m[16];
    int initialised = 0;
};

Matrix transpose(const Matrix& a);
Matrix lookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
              float upX, float upY, float upZ);
