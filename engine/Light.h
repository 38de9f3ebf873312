// Engine-owned lights, each bound for life to one fixed-function GL light.
#pragma once

struct LightDesc {
    int type;  // a LightType: directional, spot or point
    float position[3];
    float direction[3];
    float colour[3];
    float extent;  // stored, not read by the device
    int reserved[3];
    float constantAttenuation;
    float linearAttenuation;
    int reserved2;
};
static_assert(sizeof(LightDesc) == 68, "LightDesc is seventeen 32-bit words");

class Light {
public:
    explicit Light(int glIndex);
    virtual ~Light();
    virtual void setDesc(const LightDesc* desc);
    virtual LightDesc* getDesc();
    int getIndex() const { return glIndex; }

private:
    LightDesc desc;
    int glIndex;
};

// Creates a light through the current engine and gives it the description.
Light* createLight(const LightDesc* desc);
