// The show's pictures: effect images (film flicker, streak, flash, banner,
// text, environment map, overlay shapes) and the textures the meshes name.
// Each is painted from its own fixed seed, so builds repeat exactly.
#pragma once

#include <string>
#include <vector>

#include "picture/Picture.h"

struct NamedPicture {
    std::string name;
    Picture picture;
};

// The fonts used to set the banner and the text lines.
struct ArtFonts {
    std::string logo;  // a bold sans
    std::string text;  // a regular or bold sans
};

// Every image an effect loads, under its file name.
std::vector<NamedPicture> paintEffectImages(const ArtFonts& fonts);
// Every texture the show's meshes name (see MeshArt), under its file name.
std::vector<NamedPicture> paintMaterialImages();

// Single images, exposed for tests and for looking at one picture alone.
Picture paintFlickerFrame(int index);
Picture paintStreakProfile();
Picture paintEnvironmentMap();
// The program's icon, `size` pixels square, for the desktop's menus.
Picture paintIcon(int size);
