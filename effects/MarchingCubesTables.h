// The standard marching-cubes tables. Corners 0 to 3 form one face of the
// cell and 4 to 7 the opposite one (corner k + 4 beside corner k); edges 0 to 3
// run around the first face, 4 to 7 around the second, 8 to 11 join them.
#pragma once

#include <cstdint>

// The two corners each edge joins.
extern const int marchingCubesEdgeCorners[12][2];

// Per case, bit e set when edge e joins an inside corner to an outside one.
extern const uint16_t marchingCubesEdgeTable[256];

// Per case, up to five triangles as edge indices, three at a time, ended by -1.
extern const int8_t marchingCubesTriangleTable[256][16];
