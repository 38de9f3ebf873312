// Names for the small integers the engine's slots take (render states, stencil
// operations, matrix modes, clear flags, action codes, light types) and Curve's modes.
#pragma once

// setRenderState and getRenderState. Types come first; the values of all types
// form one sequence, 0 to 42, so a value also tells its type. Values 16 to 21
// belong to type stencilOperation: they are the StencilOp codes below.
namespace RenderState {

constexpr int depth = 0;             // depth test
constexpr int stencil = 1;           // stencil test and comparison
constexpr int stencilOperation = 2;  // no effect; its values are setStencilOp's
constexpr int culling = 3;           // face culling
constexpr int blend = 4;             // framebuffer blending at stage 0, combining above it
constexpr int texturing = 5;         // texturing, wrapping and sphere mapping
constexpr int fill = 6;              // polygon fill
constexpr int fog = 7;               // fog
constexpr int none = 8;              // accepted, without effect

// Type depth: off, or on with the comparison that lets a fragment pass.
constexpr int depthOff = 0;
constexpr int depthLess = 1;
constexpr int depthLessEqual = 2;
constexpr int depthEqual = 3;
constexpr int depthGreaterEqual = 4;
constexpr int depthGreater = 5;
constexpr int depthNotEqual = 6;
constexpr int depthAlways = 7;

// Type stencil: off, or on comparing the reference (setStencilRef) with the
// buffer through the mask (setStencilFuncMask).
constexpr int stencilOff = 8;
constexpr int stencilLess = 9;
constexpr int stencilLessEqual = 10;
constexpr int stencilEqual = 11;
constexpr int stencilGreaterEqual = 12;
constexpr int stencilGreater = 13;
constexpr int stencilNotEqual = 14;
constexpr int stencilAlways = 15;

// Type culling: off, or back faces culled with counter-clockwise or clockwise
// front faces.
constexpr int cullOff = 22;
constexpr int cullBackCounterClockwise = 23;
constexpr int cullBackClockwise = 24;

// Type blend. At stage 0 the framebuffer blend function (with the vertex
// colour array on); at a higher stage how that stage's texture combines with
// the stage below.
constexpr int blendOff = 25;            // blending and colour array off
constexpr int blendAlphaAdditive = 26;  // source alpha, one; above stage 0: add
constexpr int blendScreen = 27;         // one, one minus source colour; above stage 0: subtract
constexpr int blendAlpha = 28;          // source alpha, one minus source alpha
constexpr int blendModulate = 29;  // colour array off, blending as it was; above stage 0: modulate
constexpr int blendColourAdditive = 30;  // source colour, one; above stage 0: add

// Type texturing. Every value first sets repeat wrapping and sphere mapping off.
constexpr int texturingOff = 31;
constexpr int texturingClamp = 32;
constexpr int texturingRepeat = 33;
constexpr int texturingSphereMap = 34;

// Type fill.
constexpr int fillSolid = 35;
constexpr int fillWireframe = 36;

// Type fog; its start, end, density and colour have slots of their own.
constexpr int fogOff = 37;
constexpr int fogLinear = 38;
constexpr int fogExponential = 39;
constexpr int fogExponentialSquared = 40;

// Type none: neither value does anything. getRenderState answers neutral for a
// type it does not track.
constexpr int neutral = 41;
constexpr int neutralAlternate = 42;

}  // namespace RenderState

// setStencilOp's three arguments: what happens to the stencil value.
namespace StencilOp {

constexpr int keep = 16;
constexpr int zero = 17;
constexpr int replace = 18;
constexpr int increment = 19;
constexpr int decrement = 20;
constexpr int invert = 21;

}  // namespace StencilOp

// setMatrixMode: any value other than projection selects the model-view stack.
namespace MatrixMode {

constexpr int projection = 0;
constexpr int modelView = 1;

}  // namespace MatrixMode

// clear: bits, combined with |.
namespace ClearFlag {

constexpr int colour = 0x2;
constexpr int depth = 0x4;
constexpr int stencil = 0x10;

}  // namespace ClearFlag

// onAction and setQuitKey: the mouse buttons, then the keys the engine binds.
// A run of keys (digits, letters, keypad digits, function keys) counts up from
// its first code. Code 86 has no key.
namespace ActionCode {

constexpr int leftButton = 0;
constexpr int rightButton = 1;
constexpr int backspace = 2;
constexpr int tab = 3;
constexpr int returnKey = 4;
constexpr int escape = 5;
constexpr int space = 6;
constexpr int digit0 = 7, digit1 = 8, digit2 = 9, digit3 = 10, digit4 = 11, digit5 = 12,
              digit6 = 13, digit7 = 14, digit8 = 15, digit9 = 16;
constexpr int letterA = 17, letterB = 18, letterC = 19, letterD = 20, letterE = 21, letterF = 22,
              letterG = 23, letterH = 24, letterI = 25, letterJ = 26, letterK = 27, letterL = 28,
              letterM = 29, letterN = 30, letterO = 31, letterP = 32, letterQ = 33, letterR = 34,
              letterS = 35, letterT = 36, letterU = 37, letterV = 38, letterW = 39, letterX = 40,
              letterY = 41, letterZ = 42;
constexpr int deleteKey = 43;
constexpr int keypadDivide = 44;
constexpr int keypadMultiply = 45;
constexpr int keypadMinus = 46;
constexpr int keypadPlus = 47;
constexpr int keypad0 = 48, keypad1 = 49, keypad2 = 50, keypad3 = 51, keypad4 = 52, keypad5 = 53,
              keypad6 = 54, keypad7 = 55, keypad8 = 56, keypad9 = 57;
constexpr int clear = 58;
constexpr int pause = 59;
constexpr int up = 60;
constexpr int down = 61;
constexpr int right = 62;
constexpr int left = 63;
constexpr int insert = 64;
constexpr int home = 65;
constexpr int end = 66;
constexpr int f1 = 67, f2 = 68, f3 = 69, f4 = 70, f5 = 71, f6 = 72, f7 = 73, f8 = 74, f9 = 75,
              f10 = 76, f11 = 77, f12 = 78, f13 = 79, f14 = 80, f15 = 81;
constexpr int rightShift = 82;
constexpr int leftShift = 83;
constexpr int rightCtrl = 84;
constexpr int leftCtrl = 85;
constexpr int help = 87;
constexpr int print = 88;
constexpr int menu = 89;
constexpr int pageDown = 90;
constexpr int pageUp = 91;

// Keys the table leaves out, which an application binds with bindKey: the
// main keyboard's plus, equals (plus with Shift on many layouts) and minus.
constexpr int plus = 92;
constexpr int equals = 93;
constexpr int minus = 94;

}  // namespace ActionCode

// LightDesc's type.
namespace LightType {

constexpr int directional = 0;
constexpr int spot = 1;
constexpr int point = 2;

}  // namespace LightType

// Curve's interpolation between keys; any other mode yields 0 between keys.
namespace CurveMode {

constexpr int linear = 0;
constexpr int cubic = 1;

}  // namespace CurveMode
